#pragma once
// The real window: SDL2 with an OpenGL context, and its events turned into the engine's input.
// Without an X server SDL's "offscreen" video driver (SDL_VIDEODRIVER=offscreen) still gives a
// Mesa GL context, so the same code runs in CI.
#include <memory>
#include <string>

#include "platform/backend.hpp"

struct SDL_Window;

namespace ludo {

struct WindowOptions {
    int width = 540, height = 960;
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false;
    std::string title = "Ludo";
    // Asks for OpenGL ES 3.0 at once, as a phone build would (on the desktop: to try the ES
    // path of the shaders).
    bool gles = false;
    // With no display SDL falls back to a driver that shows nothing (offscreen): refuse it,
    // unless SDL_VIDEODRIVER asks for it by name, with the error kNoDisplay.
    bool requireDisplay = false;
};

inline constexpr const char* kNoDisplay = "no display found";

// Window points (origin top left, y down) to drawable pixels (origin bottom left, y up); a
// point names the centre of its pixel. The window's size in points and its drawable size in
// pixels differ on high-density screens.
Vec2 windowPointToPixels(int x, int y, int windowW, int windowH, Screen drawable);
// A touch position in fractions of the window (origin top left) to drawable pixels.
Vec2 touchToPixels(float x, float y, Screen drawable);

class SdlWindow : public WindowBackend {
  public:
    // Initialises SDL's video, opens the window and makes an OpenGL 3.3 core context current
    // (OpenGL ES 3.0 when no core context can be had), with vsync where the driver allows it.
    // Null with a reason in `error` when there is no window or no context.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Pointer events are in drawable pixels with the origin at the bottom left.
    bool pumpEvents(Input& input) override;
    // Starts or stops SDL's text input (and with it a screen keyboard where there is one).
    void setTextInput(bool wanted) override;
    bool textInput() const { return textInput_; }
    // The drawable size in pixels (larger than the window's size on high-density screens).
    Screen size() const override { return drawable_; }
    // Drawable pixels per window point: a browser's device pixel ratio.
    float pixelsPerDp() const override;
    // The longest side in pixels the window can grow to: its display's, or its own if larger.
    int largestSide() const;
    // In a browser, the page's safe-area insets; none on a desktop.
    Insets safeInsets() const override;

    // Sleeps until an event arrives or the time is over; true when one is waiting. For a main
    // loop that has nothing to draw. After a wait that found none, the next pumpEvents() takes
    // nothing from SDL: the wait after it finds what came since.
    bool waitForEvent(int timeoutMs);
    void swap();
    // Makes this window's context the current one (several windows may be open, in tests).
    void makeCurrent();

    SDL_Window* handle() const { return window_; }
    bool gles() const { return gles_; }
    // True once after the window system lost the picture (exposed, resized, restored), so a
    // renderer that skips unchanged frames knows it must draw again.
    bool takeDamaged();
    bool damaged() const { return damaged_; }

  private:
    SdlWindow() = default;
    void updateSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool displayless_ = false;  // offscreen or dummy driver: nothing to wait on for events
    bool textInput_ = false;
    bool damaged_ = true;
    bool nothingSinceWait_ = false;  // in a page: the last waitForEvent() found no event
    Screen drawable_{0, 0};
    int windowW_ = 0, windowH_ = 0;
    long long finger_ = -1;  // the one touch that acts as the pointer, -1 for none
};

}  // namespace ludo
