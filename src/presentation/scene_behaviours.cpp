/*
 * Small behaviours that set their object up once at the start or turn it a little each frame. The
 * circling cameras read their target's place in onBegin and keep that point, so a target that
 * moves later is not followed.
 */
#include "presentation/scene_behaviours.hpp"

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace ludo {

void CameraResolution::onBegin() {
    Camera* cam = object().getComponent<Camera>();
    if (!cam) return;
    const Screen s = engine().screen();
    // The screen's aspect relative to 16:9. A 1024 x 768 screen gives 0.75, so the picture takes
    // the middle 0.75 of the height from 0.125 up; a 2400 x 1080 one gives 1.25, so it takes 0.8
    // of the width from 0.1.
    const float a = (static_cast<float>(s.width) / static_cast<float>(s.height)) / 1.7777778f;
    if (a < 1)
        cam->viewport = {0, (1 - a) * 0.5f, 1, a};
    else
        cam->viewport = {(1 - 1 / a) * 0.5f, 0, 1 / a, 1};
}

void RotateCam_Game::onBegin() {
    if (!target) return;
    point = target->transform().position();
    transform().lookAt(point);
}

void RotateCam_Game::onFrame() {
    if (isRotating)
        transform().rotateAround(point, {0, 1, 0}, engine().deltaTime() * 20 * speedMod);
}

void RotateCamera::onBegin() {
    if (!target) return;
    point = target->transform().position();
    transform().lookAt(point);
}

void RotateCamera::onFrame() {
    transform().rotateAround(point, {0, 0, 1}, engine().deltaTime() * 20 * speedMod);
}

void alwaysFaceCamera::onFrame() {
    if (target) transform().lookAt(target->position());
}

void Rotate_Object::onFrame() {
    transform().rotateLocal({rotationX_speed, rotationY_speed, rotationZ_speed});
}

void particlesystem::onBegin() {
    if (auto* ps = object().getComponent<ParticleSystem>())
        ps->sortingLayerName = "particleLayerName";
}

}  // namespace ludo
