#pragma once
#include "platform/component.hpp"
#include "platform/look.hpp"
#include "platform/math.hpp"

namespace ludo {

// A perspective camera looking along its object's forward (+z) axis. Screen points are in
// pixels with the origin at the bottom left of the window, as the viewport rectangle is
// (normalised, origin bottom left).
class Camera : public ComponentOf<Camera> {
  public:
    Watched<float> fieldOfView = 60.0f;  // vertical, degrees
    Watched<float> nearClip = 0.3f;
    Watched<float> farClip = 1000.0f;
    Watched<Rect> viewport = Rect{0, 0, 1, 1};
    Watched<int> depth = 0;  // drawn in increasing depth
    Watched<Color> clearColor = Color{0.12f, 0.14f, 0.2f, 1};
    Watched<bool> clearsColor = true;

    // Pixel rectangle of the viewport on the current screen: the viewport is a share of the
    // engine's scene area, which leaves out any strip that an overlay keeps at the bottom.
    Rect pixelRect() const;
    float aspect() const;
    Ray screenPointToRay(Vec2 screenPx) const;
    // x, y in pixels; z the distance along the view axis (negative behind the camera).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // World to view space, left-handed: x right, y up, z forward.
    Mat4 viewMatrix() const;
};

}  // namespace ludo
