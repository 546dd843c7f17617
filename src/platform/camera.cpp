#include "platform/camera.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.hpp"

namespace ludo {

Rect Camera::pixelRect() const {
    // The viewport is a share of the scene's part of the screen, above any overlay's strip.
    const Rect a = engine().sceneArea();
    return {a.x + viewport->x * a.w, a.y + viewport->y * a.h, viewport->w * a.w, viewport->h * a.h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.h > 0 ? r.w / r.h : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    // Relative to the camera first: the scene lies far from the origin.
    const Transform& t = transform();
    const Vec3 v = glm::inverse(t.rotation()) * (world - t.position());
    const Rect r = pixelRect();
    const float th = std::tan(glm::radians(fieldOfView.get()) * 0.5f);
    const float nx = v.x / (v.z * th * aspect());
    const float ny = v.y / (v.z * th);
    return {r.x + (nx + 1) * 0.5f * r.w, r.y + (ny + 1) * 0.5f * r.h, v.z};
}

Ray Camera::screenPointToRay(Vec2 p) const {
    const Rect r = pixelRect();
    const float th = std::tan(glm::radians(fieldOfView.get()) * 0.5f);
    const float nx = ((p.x - r.x) / r.w) * 2 - 1;
    const float ny = ((p.y - r.y) / r.h) * 2 - 1;
    const Vec3 dv(nx * th * aspect(), ny * th, 1);
    const Transform& t = transform();
    const Quat q = t.rotation();
    return {t.position() + q * (dv * nearClip.get()), glm::normalize(q * dv)};
}

}  // namespace ludo
