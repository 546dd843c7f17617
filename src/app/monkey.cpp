#include "app/monkey.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "board/piece.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/scenes.hpp"

namespace ludo::app {

namespace {

// About one thing every eight frames: several a second, fewer than a frame each.
constexpr float kActionChance = 0.12f;

}  // namespace

Monkey::Monkey(uint64_t seed) : random_(seed ^ 0x5EEDF00Dull) {
    leavesLeft_ = random_.rangeInclusive(0, 2);
}

// A press there would not quit, and would not leave a game once the monkey's few are used.
bool Monkey::allowed(Engine& engine, Vec2 p) {
    engine.ui().layout();
    SceneObject* w = engine.ui().widgetAt(p);
    if (!w || w->name() != "Confirm_Yes") return true;
    if (leavesLeft_ == 0) return false;
    --leavesLeft_;
    return true;
}

Vec2 Monkey::anywhere(Engine& engine) {
    const Screen s = engine.screen();
    const float x = random_.range(0.0f, static_cast<float>(s.width));
    const float y = random_.range(0.0f, static_cast<float>(s.height));
    return {x, y};
}

// A point inside an active interface object: any (panels, labels, images) or a button only,
// interactable or not.
bool Monkey::onInterface(Engine& engine, bool buttonsOnly, Vec2& p) {
    engine.ui().layout();
    std::vector<RectTransform*> rects;
    if (buttonsOnly) {
        for (Button* b : engine.findComponents<Button>())
            if (auto* rt = b->object().getComponent<RectTransform>()) rects.push_back(rt);
    } else {
        rects = engine.findComponents<RectTransform>();
    }
    if (rects.empty()) return false;
    const Rect r =
        rects[static_cast<size_t>(random_.range(0, static_cast<int>(rects.size())))]->screenRect();
    const float u = random_.value01();
    const float v = random_.value01();
    p = {r.x + u * r.w, r.y + v * r.h};
    return true;
}

// On a piece of any colour, or on the middle of the board, as the main camera sees them.
bool Monkey::onPiece(Engine& engine, Vec2& p) {
    Camera* cam = engine.mainCamera();
    if (!cam) return false;
    const int pick = random_.rangeInclusive(0, 16);
    Vec3 world{scenes::kBoardX, scenes::kBoardY, scenes::kBoardZ};
    if (pick < 16) {
        const std::string name = board::pieceName(pick / 4 + 1, pick % 4 + 1);
        SceneObject* piece = engine.find(name);
        if (!piece) return false;
        world = piece->transform().position() + Vec3(0, 0.8f, 0);
    }
    const Vec3 s = cam->worldToScreenPoint(world);
    p = {s.x, s.y};
    return true;
}

// Text as fingers and paste buffers give it: letters, digits, spaces, accented and wide
// characters, emoji, control characters and bytes that are not UTF-8, short and long.
std::string Monkey::randomText() {
    static const std::array<const char*, 12> pieces = {
        "a", "Z", "7", " ", "é", "ß", "日本", "😀", "\n", "\t", "\x1b[2J", "\xff\xfe"};
    std::string text;
    const int n = random_.rangeInclusive(1, random_.value01() < 0.1f ? 40 : 6);
    for (int i = 0; i < n; ++i)
        text += pieces[static_cast<size_t>(random_.range(0, static_cast<int>(pieces.size())))];
    return text;
}

void Monkey::beforeFrame(Engine& engine) {
    Input& in = engine.input();
    if (dragFramesLeft_ > 0) {
        // Part of the way to the end each frame, released there.
        const float t = 1.0f / static_cast<float>(dragFramesLeft_);
        dragAt_ = {dragAt_.x + (dragTo_.x - dragAt_.x) * t,
                   dragAt_.y + (dragTo_.y - dragAt_.y) * t};
        in.queue({InputEvent::Kind::PointerMove, dragAt_});
        if (--dragFramesLeft_ == 0) in.queue({InputEvent::Kind::PointerUp, dragAt_});
        return;
    }
    if (random_.value01() >= kActionChance) return;
    const float what = random_.value01();
    Vec2 p = anywhere(engine);
    if (what < 0.35f) {
        // Anywhere on the screen.
    } else if (what < 0.55f) {
        if (!onInterface(engine, false, p)) return;
    } else if (what < 0.70f) {
        if (!onInterface(engine, true, p)) return;
    } else if (what < 0.82f) {
        if (!onPiece(engine, p)) return;
    } else if (what < 0.92f) {
        // A drag, over a slider, a scrollbar or the board, or from nowhere to anywhere.
        if (random_.value01() < 0.5f && !onInterface(engine, false, p)) return;
        const Vec2 to = anywhere(engine);
        if (!allowed(engine, p) || !allowed(engine, to)) return;
        in.queue({InputEvent::Kind::PointerDown, p});
        dragAt_ = p;
        dragTo_ = to;
        dragFramesLeft_ = random_.rangeInclusive(2, 30);
        ++actions_;
        return;
    } else if (what < 0.96f) {
        static constexpr std::array<Key, 6> keys = {Key::Backspace, Key::Return, Key::Left,
                                                    Key::Right,     Key::Space,  Key::Other};
        in.queueKey(keys[static_cast<size_t>(random_.range(0, static_cast<int>(keys.size())))]);
        ++actions_;
        return;
    } else {
        in.queueText(randomText());
        ++actions_;
        return;
    }
    if (!allowed(engine, p)) return;
    in.queueTap(p);
    ++actions_;
}

}  // namespace ludo::app
