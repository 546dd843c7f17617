#pragma once
// The camera that follows a walking piece. The turn engine switches a piece's own camera on for
// its walk (and the overview off) and back 0.8 s after the last step; this component decides
// what that camera shows: the walker and every cell ahead of it up to where it lands, with
// whatever stands there, seen from above the way the overview sees the board. It glides in from
// the overview's view when switched on, follows the walk as the cells ahead run out, and glides
// back to the overview's view before the turn engine switches back, so there is never a cut.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class Camera;
class DiceController;

// A camera's place and aim.
struct CameraPose {
    Vec3 position{0, 0, 0};
    Quat rotation = identityQuat();
    float fieldOfView = 60;
};

// Where a camera turned by `rotation` (looking along its +z) must stand to show every point of
// the box [lo, hi] with `margin` units around it, for a vertical field of view and an aspect: on
// the line of sight through the box's middle, between `nearest` and `farthest` from it.
Vec3 framingPosition(Vec3 lo, Vec3 hi, Quat rotation, float margin, float fieldOfView, float aspect,
                     float nearest, float farthest);

// On each piece's camera object (below the piece). It is switched on and off with the camera
// (the turn engine switches every component of that object): with the camera off it has
// nothing to do, and sixteen pieces' calls a frame are not made.
class FollowFraming : public ComponentOf<FollowFraming> {
  public:
    float glideIn = 0.4f;   // seconds from the overview's view to the framing
    float glideOut = 0.6f;  // and back, after the last step (the overview returns at 0.8)
    float follow = 0.25f;   // time constant of following the walk
    float margin = 2.0f;    // scene units around what is framed
    float nearest = 18;     // the closest the camera comes to what it frames

    void onBegin() override;
    void onFrame() override;
    void onDisabled() override;

    // What the camera should show now, for tests: the framing of the walk.
    CameraPose target() const;

  private:
    CameraPose overview() const;
    bool walkOfMine() const;  // the walk under way is this camera's piece's
    void apply(const CameraPose& p);
    Camera* camera_ = nullptr;
    DiceController* turnEngine_ = nullptr;
    bool on_ = false;
    bool walking_ = false;
    float since_ = 0;        // when the current glide began
    CameraPose from_, now_;  // where the glide began, where the camera is
};

CameraPose lerpPose(const CameraPose& a, const CameraPose& b, float t);

}  // namespace ludo
