#include "presentation/board_layout.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_geometry.hpp"
#include "content/models.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/overlay.hpp"
#include "platform/ui.hpp"

namespace ludo {

Vec3 projectFromPose(const Camera& camera, Vec3 position, Quat rotation, Vec3 world) {
    const Vec3 v = glm::inverse(rotation) * (world - position);
    const Rect r = camera.pixelRect();
    const float th = std::tan(glm::radians(camera.fieldOfView.get()) * 0.5f);
    const float nx = v.x / (v.z * th * camera.aspect());
    const float ny = v.y / (v.z * th);
    return {r.x + (nx + 1) * 0.5f * r.w, r.y + (ny + 1) * 0.5f * r.h, v.z};
}

float canvasUnitPixels(const Engine& engine) {
    const Rect area = engine.sceneArea();
    return std::min(area.w / 1080.0f, area.h / 1920.0f);
}

Vec2 canvasPointOf(const Engine& engine, Vec2 screenPx) {
    const Rect area = engine.sceneArea();
    const float px = canvasUnitPixels(engine);
    return px > 0 ? (screenPx - Vec2(area.x + area.w / 2, area.y + area.h / 2)) / px : Vec2(0);
}

namespace {

// Half the side of a yard's square round its home slots' middle, in scene units (a little
// inside its six cells).
constexpr float kYardHalf = 3.7f;

RectTransform* rectOf(SceneObject* o) {
    return o ? o->getComponent<RectTransform>() : nullptr;
}

// Puts the middle of an object anchored at its parent's middle at a screen point, the parent
// covering the screen and scaled by `parentScale` about its middle.
void centreAt(SceneObject* o, Vec2 screenPx, Vec2 screenMiddle, float unitsToPx,
              float parentScale = 1) {
    if (RectTransform* rt = rectOf(o)) {
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = (screenPx - screenMiddle) / (unitsToPx * parentScale);
    }
}

void placeLocal(SceneObject* o, Vec2 units) {
    if (RectTransform* rt = rectOf(o)) {
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->anchoredPosition = units;
    }
}

Vec2 sizeOf(SceneObject* o) {
    RectTransform* rt = rectOf(o);
    return rt ? rt->sizeDelta.get() : Vec2(0);
}

}  // namespace

Rect BoardLayout::boardOnScreen() const {
    if (!camera) return {0, 0, 0, 0};
    const content::BoardArea a = content::boardArea();
    const Quat q = eulerToQuat(playEuler);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float x : {a.x0, a.x1})
        for (float z : {a.z0, a.z1}) {
            const Vec3 s =
                projectFromPose(*camera, playPosition, q, {x, content::kBoardSurfaceY, z});
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

void BoardLayout::onFrame() {
    // The camera's part of the screen changes with the window and when a banner comes or goes.
    if (!camera) return rest();
    const Rect key = camera->pixelRect();
    if (key == key_ && camera->fieldOfView == keyFov_) return rest();
    key_ = key;
    keyFov_ = camera->fieldOfView;
    place();
}

void BoardLayout::place() {
    if (!camera) return;
    // The interface lives in the scene's part of the screen, as the canvas lays it out.
    const Screen screen = engine().screen();
    const Rect area = engine().sceneArea();
    const float px = canvasUnitPixels(engine());
    if (!(px > 0)) return;
    const Vec2 middle(area.x + area.w / 2, area.y + area.h / 2);
    const Rect b = boardOnScreen();
    const float g = gap * px;

    // The tags: by their yards, above the board for the yards at its top and below it for
    // the others, inner edges a gap from the board's edge.
    const float k = namesPanel ? namesPanel->transform().localScale().y : 1.0f;
    const Quat q = eulerToQuat(playEuler);
    float tagsTop = b.y + b.h, tagsBottom = b.y;
    for (int turn = 1; turn <= 4; ++turn) {
        SceneObject* tag = tags[static_cast<size_t>(turn - 1)];
        if (!tag) continue;
        // The middle of the yard: its home slots' middle.
        Vec3 mid(0);
        for (int n = 1; n <= 4; ++n) mid += *board::homeSlot(turn, n) / 4.0f;
        const Vec3 sm = projectFromPose(*camera, playPosition, q, mid);
        const float half = sizeOf(tag).y * px * k / 2;
        const bool top = sm.y > b.y + b.h / 2;
        const float y = top ? b.y + b.h + g + half : b.y - g - half;
        centreAt(tag, {sm.x, y}, middle, px, k);
        tagsTop = std::max(tagsTop, y + half);
        tagsBottom = std::min(tagsBottom, y - half);
    }

    // The yards' borders: over each yard's square as the camera shows it.
    for (int turn = 1; turn <= 4; ++turn) {
        SceneObject* frame = yardFrames[static_cast<size_t>(turn - 1)];
        RectTransform* rt = rectOf(frame);
        if (!rt) continue;
        Vec3 mid(0);
        for (int n = 1; n <= 4; ++n) mid += *board::homeSlot(turn, n) / 4.0f;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (float dx : {-kYardHalf, kYardHalf})
            for (float dz : {-kYardHalf, kYardHalf}) {
                const Vec3 sp = projectFromPose(*camera, playPosition, q,
                                                {mid.x + dx, content::kBoardSurfaceY, mid.z + dz});
                x0 = std::min(x0, sp.x);
                y0 = std::min(y0, sp.y);
                x1 = std::max(x1, sp.x);
                y1 = std::max(y1, sp.y);
            }
        centreAt(frame, {(x0 + x1) / 2, (y0 + y1) / 2}, middle, px, k);
        rt->sizeDelta = Vec2(x1 - x0, y1 - y0) / (px * k);
    }

    if (message) {
        const float top = area.y + area.h - topBarUnits * px;
        centreAt(message, {middle.x, (top + tagsTop) / 2}, middle, px);
    }

    if (!tray) return;
    // The tray: a row under the bottom tags while it fits above the banner strip, else a
    // column beside the board where the screen is wide, else the row made smaller.
    const Vec2 die = sizeOf(trayDie), noMove = sizeOf(trayNoMove), bonus = sizeOf(trayBonus);
    const float rowH = std::max({die.y, noMove.y, bonus.y});
    const float strip = std::max(area.y, kBannerStripPoints * pointScale(screen));
    const float band = tagsBottom - g - strip;  // pixels free under the tags
    const float colW = std::max({die.x, noMove.x, bonus.x});
    const float colH = die.y + noMove.y + bonus.y + 2 * gap;
    const float side = static_cast<float>(screen.width) - (b.x + b.w);
    float scale = 1;
    if (band >= rowH * px || side < (colW + 2 * gap) * px) {
        scale = std::clamp(band / (rowH * px), 0.5f, 1.0f);
        placeLocal(trayDie, {0, 0});
        placeLocal(trayNoMove, {-(die.x + noMove.x) / 2 - gap, 0});
        placeLocal(trayBonus, {(die.x + bonus.x) / 2 + gap, 0});
        const float y = tagsBottom - g - rowH * px * scale / 2;
        centreAt(tray, {b.x + b.w / 2, y}, middle, px);
    } else {
        placeLocal(trayDie, {0, (colH - die.y) / 2});
        placeLocal(trayNoMove, {0, (colH - die.y) / 2 - (die.y + noMove.y) / 2 - gap});
        placeLocal(trayBonus, {0, -(colH - bonus.y) / 2});
        const float x = b.x + b.w + std::min(side / 2, (colW / 2 + 3 * gap) * px);
        centreAt(tray, {x, b.y + b.h / 2}, middle, px);
    }
    tray->transform().setLocalScale(Vec3(scale, scale, 1));
}

bool TagsOnceCameraInPlace::inPlace() const {
    if (!camera) return true;
    const Transform& t = camera->transform();
    if (!playRotationKnown_ || playEulerOf_ != playEuler) {
        playRotation_ = eulerToQuat(playEuler);
        playEulerOf_ = playEuler;
        playRotationKnown_ = true;
    }
    const float turned = std::abs(glm::dot(t.rotation(), playRotation_));
    return glm::length(t.position() - playPosition) < 0.01f && turned > 0.99999f;
}

void TagsOnceCameraInPlace::onFrame() {
    const int show = inPlace() ? 1 : 0;
    if (show == shown_) return rest();
    shown_ = show;
    for (SceneObject* tag : tags)
        if (tag) tag->setActive(show == 1);
    for (SceneObject* o : others)
        if (o) o->setActive(show == 1);
}

}  // namespace ludo
