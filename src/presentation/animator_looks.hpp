#pragma once
// The looks behind animator parameters: what the player sees while a boolean is set.
#include <string>

#include "platform/component.hpp"

namespace ludo {

class Animator;
class SceneObject;
class MeshRenderer;

// Shows `target` while the animator's boolean is set (the bonus banner's "isShowing"), with a
// little pop when it appears.
class ShowWhileSet : public ComponentOf<ShowWhileSet> {
  public:
    Animator* animator = nullptr;
    std::string parameter = "isShowing";
    SceneObject* target = nullptr;
    void onFrame() override;

  private:
    bool shown_ = false;
};

// Pulses a mesh's colour towards white while the animator's boolean is set (the board's
// "isBlinking").
class BlinkWhileSet : public ComponentOf<BlinkWhileSet> {
  public:
    Animator* animator = nullptr;
    std::string parameter = "isBlinking";
    MeshRenderer* renderer = nullptr;
    float period = 1.2f;
    void onFrame() override;
};

}  // namespace ludo
