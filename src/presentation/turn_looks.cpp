#include "presentation/turn_looks.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "board/board_geometry.hpp"
#include "board/piece.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "presentation/board_layout.hpp"

namespace ludo {

namespace {

Color mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}

}  // namespace

void TurnSpotlight::light(int turn) {
    lit_ = turn;
    for (size_t i = 0; i < 4; ++i) {
        const bool on = static_cast<int>(i) + 1 == turn;
        // Switched by their graphics, not their objects: what shows changes, nothing else.
        if (SceneObject* frame = yardFrames[i])
            for (const Transform* side : frame->transform().children())
                if (auto* img = side->object().getComponent<Image>()) img->setEnabled(on);
        SceneObject* tag = tags[i];
        Image* plate = plates[i];
        if (!tag || !plate || !plate->enabled()) continue;  // a colour that takes no part
        const Color c = colours[i];
        plate->color = on ? Color{c.r, c.g, c.b, 1}
                          : mix(Color{c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 0.85f},
                                Color{0.3f, 0.3f, 0.33f, 0.85f}, 0.35f);
        if (Image* rim = tag->getComponent<Image>())
            rim->color = on ? Color{1, 0.93f, 0.6f, 1} : Color{0, 0, 0, 0};
        if (Label* text = tag->getComponentInChildren<Label>(true))
            text->color = on ? Color{1, 1, 1, 1} : Color{0.82f, 0.84f, 0.88f, 1};
        // A step in size, not a tween: text drawn at a size that changes every frame would be
        // rasterised anew at each, while a die rolls.
        tag->transform().setLocalScale(on ? Vec3(1.04f, 1.04f, 1) : Vec3(0.94f, 0.94f, 1));
    }
}

void TurnSpotlight::showSign(bool on) {
    if (auto* back = noMove->getComponent<Image>()) back->setEnabled(on);
    noMoveText->setEnabled(on);
}

bool TurnSpotlight::signShown() const {
    return noMoveText && noMoveText->enabled();
}

void TurnSpotlight::onFrame() {
    if (!turnEngine) return rest();
    const uint64_t stirs = engine().stirCount();
    const auto state = [this] {
        return std::tuple{lit_,         framedTurn_,     throwAt_,     chose_,        told_,
                          noMoveUntil_, stoppedThrowAt_, faceThrower_, noMoveThrowAt_};
    };
    const auto before = state();
    update();
    if (engine().stirCount() != stirs || state() != before) return;
    // Only the sign's time runs out by itself.
    if (noMoveUntil_ >= 0)
        restUntil(noMoveUntil_);
    else
        rest();
}

void TurnSpotlight::update() {
    DiceController* dc = turnEngine;
    const int active = dc->gameOver ? 0 : dc->whosturn;
    if (active != lit_) light(active);

    // The die's frame: shown with its picture, in the colour of whoever threw that face (the
    // next throw may be rolling already while the picture still shows the last one).
    if (dc->diceStopped && dc->startTime != stoppedThrowAt_) {
        stoppedThrowAt_ = dc->startTime;
        faceThrower_ = dc->throwerTurn;
    }
    bool picture = false;
    for (SceneObject* img : dc->img_DiceNum) picture = picture || (img && img->activeSelf());
    if (dieFrame) {
        const int thrower = picture ? faceThrower_ : 0;
        if (thrower != framedTurn_) {
            framedTurn_ = thrower;
            dieFrame->setEnabled(thrower >= 1 && thrower <= 4);
            if (thrower >= 1 && thrower <= 4)
                dieFrame->color = colours[static_cast<size_t>(thrower - 1)];
        }
    }

    // A throw that ended, its die at rest, without any piece chosen for it had no move.
    const float now = engine().now();
    if (dc->startTime != throwAt_) {
        throwAt_ = dc->startTime;
        chose_ = false;
        told_ = false;
    }
    chose_ = chose_ || dc->isPeiceSelected;
    if (noMove && noMoveText) {
        if (!told_ && !chose_ && dc->diceStopped && dc->ValidMovesChecked &&
            !dc->isMoveIncomplete && faceThrower_ >= 1 && faceThrower_ <= 4) {
            told_ = true;
            const Color c = colours[static_cast<size_t>(faceThrower_ - 1)];
            noMoveText->text = "No move";
            noMoveText->color = mix(c, Color{1, 1, 1, 1}, 0.3f);
            showSign(true);
            noMoveUntil_ = now + noMoveSeconds;
            noMoveThrowAt_ = stoppedThrowAt_;
        } else if (noMoveUntil_ >= 0 &&
                   (now >= noMoveUntil_ || stoppedThrowAt_ != noMoveThrowAt_)) {
            // Shown for its time, or until the next die comes to rest.
            showSign(false);
            noMoveUntil_ = -1;
        }
    }
}

namespace {

// A flat unlit mark lying on the board at `at`, casting no shadow.
SceneObject& boardMark(Engine& e, const char* name, Vec3 at, float lift,
                       std::shared_ptr<const Mesh> mesh, Color c, float scale) {
    SceneObject& o = e.createObject(name);
    o.transform().setPosition({at.x, content::kBoardSurfaceY + lift, at.z});
    o.transform().setLocalScale(Vec3(scale));
    auto& look = o.addComponent<MeshRenderer>();
    look.mesh = std::move(mesh);
    look.color = c;
    look.unlit = true;
    look.castShadows = false;
    look.receiveShadows = false;
    return o;
}

}  // namespace

void CaptureLook::burst(Vec3 at) {
    Engine& e = engine();
    SceneObject& ring = boardMark(e, "CaptureBurst", at, 0.02f, content::burstRingMesh(),
                                  {1, 0.25f, 0.2f, 1}, 0.4f);
    e.tweens().scale(ring.transform(), Vec3(2.2f), 0.35f).onComplete([&e, &ring] {
        e.tweens().scale(ring.transform(), Vec3(0.01f), 0.2f).onComplete([&e, &ring] {
            e.destroy(ring);
        });
    });
}

void CaptureLook::dot(Vec3 at, Color c) {
    Engine& e = engine();
    SceneObject& d = boardMark(e, "HomewardTrail", at, 0.015f, content::trailDotMesh(), c, 0.3f);
    e.tweens()
        .scale(d.transform(), Vec3(0.02f), trailSeconds)
        .setEase(Ease::InOutQuad)
        .onComplete([&e, &d] { e.destroy(d); });
}

void CaptureLook::onFrame() {
    DiceController* dc = turnEngine;
    if (!dc) return rest();
    if (walkers_.empty() && wasBeaten_ == dc->isSomePiecesBeaten) return rest();
    Engine& e = engine();
    const float now = e.now();
    if (dc->isSomePiecesBeaten && !wasBeaten_) {
        // The capture: each beaten piece once, however often it is listed.
        for (SceneObject* o : dc->BeatenPieces) {
            if (std::any_of(walkers_.begin(), walkers_.end(),
                            [o](const Walker& w) { return w.piece == o; }))
                continue;
            const PlayerPiece* pp = o->getComponent<PlayerPiece>();
            if (!pp) continue;
            Walker w;
            w.piece = o;
            w.score = pp->playerScore;
            w.from = w.to = o->transform().position();
            w.stepAt = now;
            const int turn = board::colourInPieceName(o->name()).value_or(0);
            w.colour = content::teamColor(turn);
            walkers_.push_back(w);
            burst(w.from);
        }
        if (!walkers_.empty())
            if (AudioSource* src = dc->audioSource()) src->playOneShot(content::homeward());
    }
    wasBeaten_ = dc->isSomePiecesBeaten;

    for (auto it = walkers_.begin(); it != walkers_.end();) {
        Walker& w = *it;
        const PlayerPiece* pp = w.piece->getComponent<PlayerPiece>();
        if (!pp || w.piece->isDestroyed()) {
            it = walkers_.erase(it);
            continue;
        }
        if (pp->playerScore != w.score) {
            // The rules took a step (or two, for a piece listed twice) towards the yard.
            w.from = pp->Position[static_cast<size_t>(std::clamp(w.score, 0, board::kGoalScore))];
            w.score = pp->playerScore;
            w.to = pp->Position[static_cast<size_t>(std::clamp(w.score, 0, board::kGoalScore))];
            w.stepAt = now;
            w.seconds = w.score == 0 ? 0.5f : std::max(dc->moveRateForBeatenPieces, 1.0f / 60);
            dot(w.from, w.colour);
        }
        const float u = std::clamp((now - w.stepAt) / w.seconds, 0.0f, 1.0f);
        const bool home = w.score == 0 && u >= 1;
        const float lift = (w.score == 0 ? 2 * hop : hop) * 4 * u * (1 - u);
        const Vec3 at = w.from + (w.to - w.from) * u + Vec3(0, lift, 0);
        MeshRenderer* look = w.piece->getComponent<MeshRenderer>();
        if (look) {
            const bool bright = !home && std::fmod((now - w.stepAt + 10) * flashHz, 1.0f) < 0.5f;
            look->color = bright ? Color{1.7f, 1.5f, 1.5f, 1} : Color{1, 1, 1, 1};
        }
        // Placed after the rules' own tween of this frame (see FollowFraming::apply).
        Transform& t = w.piece->transform();
        e.tweens().value(w.piece, &t, 0, 1, 0, [&t, at](float) { t.setPosition(at); });
        if (home) {
            it = walkers_.erase(it);
            continue;
        }
        ++it;
    }
}

int64_t roundHalfAway(float v) {
    const double d = v;
    return static_cast<int64_t>(d < 0 ? d - 0.5 : d + 0.5);
}

void StackBadges::onFrame() {
    DiceController* dc = turnEngine;
    if (!dc || !camera) return rest();
    const bool found = !pieces_.empty();
    // What decides the badges: every piece's cell, the camera's part of the screen and whether
    // it shows the board from its place.
    const bool view = camera->isActiveAndEnabled() && cameraObject &&
                      glm::length(cameraObject->transform().position() - playPosition) < 0.01f;
    uint64_t key = 1469598103934665603ull;
    auto mixIn = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
    mixIn(view ? 1 : 2);
    const Rect r = camera->pixelRect();
    for (float v : {r.x, r.y, r.w, r.h}) mixIn(static_cast<uint64_t>(roundHalfAway(v * 4)));
    if (pieces_.empty())
        for (const auto& row : dc->clones)
            for (SceneObject* o : row)
                if (const PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr)
                    pieces_.push_back(pp);
    for (const PlayerPiece* pp : pieces_) mixIn(static_cast<uint64_t>(pp->positionOnBoard + 1));
    if (key == key_) {
        if (found || pieces_.empty()) rest();
        return;
    }
    key_ = key;

    size_t used = 0;
    if (view) {
        for (int turn = 1; turn <= 4; ++turn) {
            // Cells holding two or more of this colour, in the order first seen.
            std::vector<std::pair<int, int>> cells;  // cell, count
            for (SceneObject* o : dc->clones[static_cast<size_t>(turn - 1)]) {
                const PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr;
                if (!pp || pp->positionOnBoard == 0) continue;
                auto it = std::find_if(cells.begin(), cells.end(), [&](const auto& c) {
                    return c.first == pp->positionOnBoard;
                });
                if (it == cells.end())
                    cells.push_back({pp->positionOnBoard, 1});
                else
                    ++it->second;
            }
            for (const auto& [cell, count] : cells) {
                const std::optional<Vec3> at = board::cellPosition(cell);
                if (count < 2 || !at || used >= badges.size()) continue;
                SceneObject* badge = badges[used++];
                const Vec3 s = camera->worldToScreenPoint(*at);
                if (auto* rt = badge->getComponent<RectTransform>())
                    rt->anchoredPosition = canvasPointOf(engine(), {s.x, s.y}) + offset;
                if (auto* rim = badge->getComponent<Image>())
                    rim->color = colours[static_cast<size_t>(turn - 1)];
                if (Label* l = badge->getComponentInChildren<Label>(true))
                    l->text = std::to_string(count);
                badge->setActive(true);
            }
        }
    }
    for (size_t i = used; i < badges.size(); ++i) badges[i]->setActive(false);
}

std::vector<std::pair<std::string, int>> StackBadges::shown() const {
    std::vector<std::pair<std::string, int>> out;
    for (SceneObject* b : badges) {
        if (!b->activeSelf()) continue;
        const Label* l = b->getComponentInChildren<Label>(true);
        const Image* rim = b->getComponent<Image>();
        int turn = 0;
        for (int t = 1; t <= 4; ++t)
            if (rim && rim->color->r == colours[static_cast<size_t>(t - 1)].r &&
                rim->color->b == colours[static_cast<size_t>(t - 1)].b)
                turn = t;
        out.push_back({l ? l->text.get() : "", turn});
    }
    return out;
}

float FireworkShow::draw() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0x1000000);
}

void FireworkShow::onFrame() {
    auto* ps = fountain ? fountain->getComponent<ParticleSystem>() : nullptr;
    Engine& e = engine();
    const float now = e.now();
    if (!ps || !ps->isPlaying() || colours.empty()) {
        // A call left out meanwhile would only have moved this on to a time that is past by
        // the next burst's first test all the same.
        next_ = now;
        return rest();
    }
    if (now < next_) return restUntil(next_);
    next_ = now + every;
    SceneObject& burst = e.createObject("FireworkBurst");
    const float x = (draw() * 2 - 1) * spread, z = (draw() * 2 - 1) * spread, y = 3 + 3 * draw();
    burst.transform().setPosition(centre + Vec3(x, y, z));
    auto& sparks = burst.addComponent<ParticleSystem>();
    const Color c =
        colours[static_cast<size_t>(draw() * static_cast<float>(colours.size())) % colours.size()];
    sparks.palette = {c, c, {1, 1, 1, 1}};
    sparks.rate = 2600;  // some forty sparks in the one frame it emits
    sparks.speed = 7;
    sparks.lifetime = 1.3f;
    sparks.gravity = 3;
    sparks.size = 0.5f;
    sparks.play();
    // One frame of sparks, then they fly and fade; the object goes when the last has faded.
    e.tweens().value(&burst, &sparks, 0, 1, 0.02f, [](float) {}).onComplete([&sparks] {
        sparks.stop();
    });
    e.tweens()
        .value(&burst, &burst, 0, 1, sparks.lifetime + 0.1f, [](float) {})
        .onComplete([&e, &burst] { e.destroy(burst); });
}

bool markerFromBelow(Vec2 at, std::span<const Vec2> others, float reach, float halfWidth, float top,
                     float bottom) {
    if (at.y - reach < top) return true;
    if (at.y + reach > bottom) return false;
    // Another piece in the marker's way, on the side `dir` (-1 above, +1 below).
    auto inTheWay = [&](float dir) {
        return std::any_of(others.begin(), others.end(), [&](Vec2 o) {
            const float along = (o.y - at.y) * dir;
            return along > 0 && along <= reach && std::fabs(o.x - at.x) < halfWidth;
        });
    };
    return inTheWay(-1) && !inTheWay(1);
}

void MarkerSides::onFrame() {
    DiceController* dc = turnEngine;
    if (!dc) return rest();
    bool changed = !found_;
    if (!found_) {
        found_ = true;
        for (const auto& row : dc->clones)
            for (SceneObject* piece : row) {
                SceneObject* cursor = piece ? piece->findChild("hand cursor") : nullptr;
                SceneObject* look = cursor ? cursor->findChild("Look") : nullptr;
                if (look) markers_.push_back({piece, cursor, look, 0});
            }
    }
    static const content::BoardArea board = content::boardArea();
    std::vector<Vec2>& others = others_;
    for (Marker& m : markers_) {
        if (!m.cursor->activeSelf()) continue;
        others.clear();
        for (const Marker& o : markers_)
            if (&o != &m && o.piece->activeInHierarchy()) {
                const Vec3 p = o.piece->transform().position();
                others.push_back({p.x, p.z});
            }
        const Vec3 at = m.piece->transform().position();
        const int side =
            markerFromBelow({at.x, at.z}, others, reach, halfWidth, board.z0, board.z1) ? 2 : 1;
        if (side == m.side) continue;
        changed = true;
        m.side = side;
        if (side == 1) {
            m.look->transform().setLocalPosition(Vec3(0));
            m.look->transform().setLocalRotation(identityQuat());
            continue;
        }
        // The same marker turned half round the piece's axis, and moved so that it bobs over
        // the same distances from the piece: the cursor's own place and turn are R and z in the
        // piece's space, the look's are R^-1 T(0, 0, 0.46) rotY(180) R after it.
        const Quat r = m.cursor->transform().localRotation();
        const Quat half = eulerToQuat({0, 180, 0});
        m.look->transform().setLocalPosition(glm::inverse(r) * Vec3(0, 0, 0.46f));
        m.look->transform().setLocalRotation(glm::inverse(r) * half * r);
    }
    if (!changed) rest();
}

}  // namespace ludo
