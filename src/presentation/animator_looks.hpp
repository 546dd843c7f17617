#pragma once
// The looks behind animator parameters: what the player sees while a boolean is set.
#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace ludo {

class Animator;
class SceneObject;
class MeshRenderer;

// An animator's boolean as read last, looked up again only once the animator or the name
// changed, or the animator counted a change (read every frame, it was a map lookup a frame).
class BoolReading {
  public:
    bool read(const Animator& animator, const std::string& name);

  private:
    const Animator* animator_ = nullptr;
    std::string name_;
    uint64_t changes_ = 0;
    bool value_ = false;
};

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
    BoolReading reading_;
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

  private:
    BoolReading reading_;
};

}  // namespace ludo
