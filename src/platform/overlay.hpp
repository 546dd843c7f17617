#pragma once
// Pictures that the platform itself shows over every scene, rather than a scene's objects: an
// advert, a short message. They outlive scene loads, see presses before the interface, may keep
// a strip at the bottom of the screen for themselves (cameras and canvases are laid out above
// it), and while one of them is modal it takes every press and the scene behind it is paused.
#include <limits>
#include <vector>

#include "platform/math.hpp"
#include "platform/services.hpp"

namespace ludo {

class Engine;
struct UiDrawItem;

// Pixels per point on a screen of this size. Overlays are sized in points, a point being 1/360
// of a portrait phone's width (the narrow side of the usual 360 x 640 points and up).
inline float pointScale(Screen s) {
    const float w = static_cast<float>(s.width) / 360.0f, h = static_cast<float>(s.height) / 640.0f;
    return w < h ? w : h;
}

class ScreenOverlay {
  public:
    virtual ~ScreenOverlay() = default;
    // Right after the clock advanced, whether the scene is paused or not: in the first frame
    // after the overlay was added, then in the first frame whose time (Clock::nowPrecise) has
    // reached the one that the last update gave back, and in the first frame after anyone
    // called Engine::wakeOverlays(), which whatever gives an overlay new work calls.
    virtual double update(Engine& /*engine*/) { return std::numeric_limits<double>::infinity(); }
    // Pixels at the bottom of a screen of this size that scenes leave to this overlay.
    virtual float reservedBottom(Screen /*screen*/) const { return 0; }
    // Covers the screen: every press is its own, and no scene code runs meanwhile. Asked when
    // the overlay is added and after each Engine::wakeOverlays(), which an overlay calls when
    // its answer changes.
    virtual bool modal() const { return false; }
    // A press at a screen point; true when it belongs to the overlay.
    virtual bool press(Vec2 /*p*/) { return false; }
    // The release of a press that press() took.
    virtual void release(Vec2 /*p*/) {}
    // Appends what it shows, in screen pixels, to be drawn over everything else.
    virtual void draw(Screen screen, std::vector<UiDrawItem>& out) const = 0;
};

}  // namespace ludo
