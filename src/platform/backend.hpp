#pragma once
// What a real platform plugs into the engine. Headless runs leave them empty.
#include <string>

#include "platform/services.hpp"

namespace ludo {

class Engine;
struct FrameData;

class WindowBackend {
  public:
    virtual ~WindowBackend() = default;
    // Moves the window system's events into the input queue; returns false when asked to quit.
    virtual bool pumpEvents(Input& input) = 0;
    virtual Screen size() const = 0;
    // Pixels per device-independent pixel (a CSS pixel in a browser, a point on a desktop's
    // high-density screen); 0 when the window cannot tell.
    virtual float pixelsPerDp() const { return 0; }
    // What of the screen a notch, rounded corners or a browser's bars cover, in pixels.
    virtual Insets safeInsets() const { return {}; }
    // Typed text is wanted (an input field has the focus): a phone shows its keyboard.
    virtual void setTextInput(bool /*wanted*/) {}
    // Set by a window whose last wait for events found none and which can tell nothing new
    // without one (its size, insets and pixel ratio come with events): the frame after it
    // neither pumps nor asks the window anything, and clears it. A pump clears it too.
    bool stillSinceWait = false;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Draws what the frame shows and presents it; what went wrong on the way (a missing font,
    // a program the driver refused) goes to the log.
    virtual void render(const FrameData& frame, Log& log) = 0;
    // Called instead of render() when nothing the frame would show has changed since the last
    // frame given: no frame is gathered.
    virtual void unchanged() {}
    // Whether the backend wants the frame although nothing in it changed (its window was
    // uncovered, a redraw was asked for, it has drawn nothing yet).
    virtual bool wantsFrame() const { return false; }
    // Writes the last drawn frame to a PNG file, `sizeFactor` times the screen's size in each
    // direction (1 or more); false when it could not, with the reason in captureError().
    virtual bool capture(const std::string& pngPath, int sizeFactor) = 0;
    // Why the last capture failed ("No space left on device"); empty after one that worked.
    const std::string& captureError() const { return captureError_; }

  protected:
    std::string captureError_;
};

}  // namespace ludo
