#pragma once
// Places the game's interface around the board as the overview camera shows it from where it
// plays, so that nothing covers the board or another label on any screen: the name tags just
// outside the board's corners by their yards, the thrown die's tray under the bottom tags (or
// beside the board where the screen is wide), all clear of the banner strip at the bottom.
#include <array>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class Camera;
class Engine;
class SceneObject;

// Height of the strip at the bottom of the screen kept free for a banner advert, in points
// (see pointScale; a standard banner is 320 x 50). Where a banner is shown the platform lays
// the cameras and the interface out above it; until then the layout keeps the strip free.
inline constexpr float kBannerStripPoints = 50;
// The same strip in units of the interface's reference canvas (three units a point).
inline constexpr float kBannerStripUnits = 3 * kBannerStripPoints;

// Where the perspective camera `camera` (its field of view and viewport) would show a world
// point if it stood at `position` with `rotation`: screen pixels, origin bottom left; z is the
// distance along the view axis.
Vec3 projectFromPose(const Camera& camera, Vec3 position, Quat rotation, Vec3 world);

// Pixels per unit of the interface's reference canvas, and the canvas position (anchored at its
// middle) of a screen point: the canvas covers the scene's part of the screen.
float canvasUnitPixels(const Engine& engine);
Vec2 canvasPointOf(const Engine& engine, Vec2 screenPx);

class BoardLayout : public ComponentOf<BoardLayout> {
  public:
    Camera* camera = nullptr;              // the overview camera
    Vec3 playPosition{103, 172.65f, 209};  // where it stands and looks during play
    Vec3 playEuler{90, 0, 180};
    SceneObject* namesPanel = nullptr;         // holds the tags; it may be scaled as a whole
    std::array<SceneObject*, 4> tags{};        // by turn number - 1: blue, red, yellow, green
    std::array<SceneObject*, 4> yardFrames{};  // in the names panel, sized to cover each yard
    SceneObject* tray = nullptr;               // the die's picture with what is said beside it
    SceneObject* trayNoMove = nullptr;         // children of the tray, arranged by the layout
    SceneObject* trayBonus = nullptr;
    SceneObject* trayDie = nullptr;
    SceneObject* message = nullptr;  // the turn message, between the top bar and the tags
    float topBarUnits = 140;         // height of the bar along the screen's top
    float gap = 14;                  // canvas units between the board and what stands beside it

    void onFrame() override;
    // Lays everything out now for the current screen.
    void place();
    // The board's rectangle on screen from the playing position, in pixels.
    Rect boardOnScreen() const;

  private:
    Rect key_{-1, -1, -1, -1};  // the camera's pixels at the last layout
    float keyFov_ = -1;
};

// Keeps the name tags (and the yards' borders) hidden until the camera stands where it plays:
// during the opening circle they, fixed on the screen, would not be by their yards.
class TagsOnceCameraInPlace : public ComponentOf<TagsOnceCameraInPlace> {
  public:
    SceneObject* camera = nullptr;
    Vec3 playPosition{103, 172.65f, 209};
    Vec3 playEuler{90, 0, 180};
    std::array<SceneObject*, 4> tags{};
    std::array<SceneObject*, 4> others{};  // what else of the names panel waits with them
    void onFrame() override;
    bool inPlace() const;

  private:
    int shown_ = -1;
    // eulerToQuat(playEuler), worked out again only when playEuler changes.
    mutable Vec3 playEulerOf_{0, 0, 0};
    mutable Quat playRotation_ = identityQuat();
    mutable bool playRotationKnown_ = false;
};

}  // namespace ludo
