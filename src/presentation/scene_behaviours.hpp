#pragma once
// Small behaviours that scenes put on cameras and decorative objects. None of them touches the
// match or the turn engine; each acts on its own object only.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class SceneObject;
class Transform;

// Fits its camera's viewport to a 16:9 picture, with bars, once at the start.
class CameraResolution : public ComponentOf<CameraResolution> {
  public:
    void onBegin() override;
};

// Circles the target about the vertical through it while isRotating, looking at it.
class RotateCam_Game : public ComponentOf<RotateCam_Game> {
  public:
    SceneObject* target = nullptr;
    float speedMod = 0.5f;
    Vec3 point{0, 0, 0};
    bool isRotating = true;
    void onBegin() override;
    void onFrame() override;
};

// Circles the target about the world z axis through it, always.
class RotateCamera : public ComponentOf<RotateCamera> {
  public:
    SceneObject* target = nullptr;
    float speedMod = 0.2f;
    Vec3 point{0, 0, 0};
    void onBegin() override;
    void onFrame() override;
};

class alwaysFaceCamera : public ComponentOf<alwaysFaceCamera> {
  public:
    Transform* target = nullptr;
    void onFrame() override;
};

// Turns by fixed degrees per frame (not per second) about the local axes.
class Rotate_Object : public ComponentOf<Rotate_Object> {
  public:
    float rotationX_speed = 0, rotationY_speed = 0, rotationZ_speed = 0;
    void onFrame() override;
};

class particlesystem : public ComponentOf<particlesystem> {
  public:
    void onBegin() override;
};

}  // namespace ludo
