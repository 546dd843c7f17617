#include "platform/web/browser_loop.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <utility>

// In library_ludo.js.
extern "C" void ludoFramesDone(double count);
extern "C" void ludoNotifyEnd(int status);

namespace ludo::web {

namespace {

struct Loop {
    Pace pace;
    std::function<bool()> step;
    std::function<void()> between;
    std::function<void()> end;
    bool over = false;
    double frames = 0;
};

Loop& loop() {
    static Loop l;
    return l;
}

void afterFrame(void*) {
    Loop& l = loop();
    if (!l.over && l.between) l.between();
}

void tick(void* fromBrowser) {
    Loop& l = loop();
    if (l.over) return;
    bool more = true;
    if (l.pace == Pace::AnimationFrames) {
        more = l.step();
        ++l.frames;
    } else {
        // A slice short enough that the page still answers its events and timers between two.
        // The page's clock is dear to read (a call out of WebAssembly): it is read every few
        // frames, which take microseconds each.
        const double until = emscripten_get_now() + 20.0;
        int n = 0;
        do {
            more = l.step();
            ++l.frames;
        } while (more && (++n % 16 != 0 || emscripten_get_now() < until));
    }
    // The program's output reaches the page (its log) once a frame, or a slice, not a line at a
    // time: each write out of WebAssembly costs more than the line.
    std::fflush(stdout);
    ludoFramesDone(l.frames);
    // In a task of its own, which the browser runs once it has shown the frame: not while the
    // page is hidden, never in the rendering the frame is waiting for.
    if (more && fromBrowser && l.pace == Pace::AnimationFrames && l.between)
        emscripten_async_call(&afterFrame, nullptr, 0);
    if (more) return;
    l.over = true;
    emscripten_cancel_main_loop();
    std::function<void()> end = std::move(l.end);
    l.step = nullptr;
    l.between = nullptr;
    end();
}

}  // namespace

void runLoop(Pace pace, std::function<bool()> step, std::function<void()> between,
             std::function<void()> end) {
    Loop& l = loop();
    l.pace = pace;
    l.step = std::move(step);
    l.between = std::move(between);
    l.end = std::move(end);
    l.over = false;
    l.frames = 0;
    static char fromBrowser;  // any address but null
    emscripten_set_main_loop_arg(&tick, &fromBrowser, 0, 0);
    // setImmediate-like (through postMessage): unlike timeouts, not held to 4 ms or more.
    if (pace == Pace::AsFastAsPossible) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // The first frame at once: after a long start the page's next animation frame can be
    // a frame or two away, and the picture drawn now is shown at it.
    else
        tick(nullptr);
}

void reportEnd(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ludoNotifyEnd(status);
}

}  // namespace ludo::web
