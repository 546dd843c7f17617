#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/every_frame.hpp"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_services.hpp"
#endif

namespace ludo {

namespace {

bool showsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Asks for a context of one kind on an existing window; null when the driver has none.
SDL_GLContext tryContext(SDL_Window* w, bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(w);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    // Mesa's software rasteriser starts a thread per core and wakes them all for every batch
    // of drawing it hands over, which costs the drawing thread more than the extra threads
    // save on a picture of this size once there are more than a few. Only that driver reads
    // this, and a value the user set stays.
    if (std::thread::hardware_concurrency() > 4) setenv("LP_NUM_THREADS", "4", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (options.requireDisplay && showsNothing(SDL_GetCurrentVideoDriver()) && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = kNoDisplay;
        return nullptr;
    }
    // Touches are read as touches; without this SDL would also report them as mouse presses
    // (and mouse presses as touches), and every tap would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    std::unique_ptr<SdlWindow> win(new SdlWindow());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    win->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!win->window_) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // A browser has WebGL 2 (OpenGL ES 3.0) and no core profile.
    const bool esOnly = true;
#else
    const bool esOnly = options.gles;
#endif
    SDL_GLContext ctx = esOnly ? nullptr : tryContext(win->window_, false);
    if (!ctx) {
        const std::string coreError = esOnly ? "not asked for" : SDL_GetError();
        ctx = tryContext(win->window_, true);
        if (!ctx) {
            error = "OpenGL 3.3 core: " + coreError + "; OpenGL ES 3.0: " + SDL_GetError();
            return nullptr;
        }
        win->gles_ = true;
    }
    win->context_ = ctx;
    SDL_GL_MakeCurrent(win->window_, ctx);
#ifndef __EMSCRIPTEN__
    // In a browser the animation frames pace the picture (and SDL's call there would retime a
    // main loop that does not exist yet).
    SDL_GL_SetSwapInterval(1);
#endif
    win->displayless_ = showsNothing(SDL_GetCurrentVideoDriver());
    // SDL starts with text input on where there is no screen keyboard; the game asks for it
    // only while an input field has the focus.
    SDL_StopTextInput();
    win->updateSize();
    return win;
}

void SdlWindow::setTextInput(bool wanted) {
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::updateSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) {
        w = windowW_;
        h = windowH_;
    }
    drawable_ = {w, h};
}

Vec2 windowPointToPixels(int x, int y, int windowW, int windowH, Screen drawable) {
    const float sx =
        windowW > 0 ? static_cast<float>(drawable.width) / static_cast<float>(windowW) : 1.0f;
    const float sy =
        windowH > 0 ? static_cast<float>(drawable.height) / static_cast<float>(windowH) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(drawable.height) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 touchToPixels(float x, float y, Screen drawable) {
    return {x * static_cast<float>(drawable.width),
            (1.0f - y) * static_cast<float>(drawable.height)};
}

float SdlWindow::pixelsPerDp() const {
    return windowW_ > 0 ? static_cast<float>(drawable_.width) / static_cast<float>(windowW_) : 0.0f;
}

int SdlWindow::largestSide() const {
    int side = std::max(drawable_.width, drawable_.height);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        const float k = pixelsPerDp() > 0 ? pixelsPerDp() : 1.0f;
        side =
            std::max(side, static_cast<int>(static_cast<float>(std::max(bounds.w, bounds.h)) * k));
    }
    return side;
}

Insets SdlWindow::safeInsets() const {
#ifdef __EMSCRIPTEN__
    const Insets css = web::safeAreaCss();
    const float k = pixelsPerDp() > 0 ? pixelsPerDp() : 1.0f;
    return {css.top * k, css.right * k, css.bottom * k, css.left * k};
#else
    return {};
#endif
}

void SdlWindow::makeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

bool SdlWindow::takeDamaged() {
    const bool d = damaged_;
    damaged_ = false;
    return d;
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

LUDO_EVERY_FRAME bool SdlWindow::waitForEvent(int timeoutMs) {
    // Drivers with no display behind them (offscreen, dummy) cannot wait for events, and SDL
    // then polls every millisecond until the timeout; with no display there is no input to
    // be quick about either, so one plain sleep does.
    bool found = false;
    if (displayless_) {
        SDL_PumpEvents();
        found = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        if (!found) SDL_Delay(static_cast<Uint32>(std::max(timeoutMs, 0)));
    } else {
        found = SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
    }
#ifdef __EMSCRIPTEN__
    nothingSinceWait_ = !found;  // a page's insets may change without an event
#else
    stillSinceWait = !found;
#endif
    return found;
}

LUDO_EVERY_FRAME bool SdlWindow::pumpEvents(Input& input) {
    // A wait that found nothing has just pumped the window system: the frame after it has
    // nothing to take, and an event that comes meanwhile is found by the next wait at once.
    if (std::exchange(nothingSinceWait_, false) | std::exchange(stillSinceWait, false)) return true;
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keepRunning = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        keepRunning = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        updateSize();
                        damaged_ = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        damaged_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                input.queue(
                    {e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                   : InputEvent::Kind::PointerUp,
                     windowPointToPixels(e.button.x, e.button.y, windowW_, windowH_, drawable_)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.queue(
                    {InputEvent::Kind::PointerMove,
                     windowPointToPixels(e.motion.x, e.motion.y, windowW_, windowH_, drawable_)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Only the first finger down is the pointer; others are ignored until it lifts.
                const long long id = static_cast<long long>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    if (finger_ != -1) break;
                    finger_ = id;
                } else if (id != finger_) {
                    break;
                }
                const Vec2 p = touchToPixels(e.tfinger.x, e.tfinger.y, drawable_);
                InputEvent::Kind kind = InputEvent::Kind::PointerMove;
                if (e.type == SDL_FINGERDOWN) kind = InputEvent::Kind::PointerDown;
                if (e.type == SDL_FINGERUP) {
                    kind = InputEvent::Kind::PointerUp;
                    finger_ = -1;
                }
                input.queue({kind, p});
                break;
            }
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                // Held keys repeat only for deleting text; a held screenshot key is one picture.
                if (e.key.repeat && k != SDLK_BACKSPACE) break;
                if (k == SDLK_F12)
                    input.queueKey(Key::Screenshot);
                else if (k == SDLK_k)
                    input.queueKey(Key::K);
                else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK)
                    input.queueKey(Key::Escape);
                else if (k == SDLK_BACKSPACE)
                    input.queueKey(Key::Backspace);
                else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
                    input.queueKey(Key::Return);
                else if (k == SDLK_LEFT)
                    input.queueKey(Key::Left);
                else if (k == SDLK_RIGHT)
                    input.queueKey(Key::Right);
                else if (k == SDLK_SPACE)
                    input.queueKey(Key::Space);
                break;
            }
            case SDL_TEXTINPUT:
                input.queueText(e.text.text);
                break;
            default:
                break;
        }
    }
    return keepRunning;
}

}  // namespace ludo
