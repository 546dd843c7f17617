// The window's events across the still loop's waits: a frame after a wait that found nothing
// takes nothing from SDL, and what comes meanwhile is found by the next wait at once, neither
// lost nor held back.
#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/services.hpp"

namespace ludo {
namespace {

class SdlWindowEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        WindowOptions wo;
        wo.hidden = true;
        window_ = SdlWindow::open(wo, error);
        if (!window_) GTEST_SKIP() << "no window: " << error;
        // What the window system says of the new window, then the frame after the wait that
        // found nothing more.
        Input opening;
        while (window_->waitForEvent(0)) window_->pumpEvents(opening);
        window_->pumpEvents(opening);
    }
    std::unique_ptr<SdlWindow> window_;
};

struct Pushed {
    const char* what;
    SDL_EventType type;
    bool quits;
};
const Pushed kPushed[] = {{"a key", SDL_KEYDOWN, false}, {"a quit request", SDL_QUIT, true}};

void push(const Pushed& p) {
    SDL_Event e{};
    e.type = p.type;
    if (p.type == SDL_KEYDOWN) {
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_k;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A pushed event is seen by the first pump that runs after it, or taken by it: the key as the
// input's, the quit request as the end of the run.
void expectTaken(SdlWindow& w, const Pushed& p) {
    Input input;
    EXPECT_EQ(w.pumpEvents(input), !p.quits);
    EXPECT_EQ(input.hasQueued(), !p.quits);
}

TEST_F(SdlWindowEvents, AnEventAfterAWaitThatFoundNoneIsFoundByTheNextWait) {
    for (const Pushed& p : kPushed) {
        SCOPED_TRACE(p.what);
        ASSERT_FALSE(window_->waitForEvent(1)) << "nothing is waiting";
        push(p);
        Input input;
        EXPECT_TRUE(window_->pumpEvents(input));
        ASSERT_FALSE(input.hasQueued()) << "the frame after a wait that found nothing polls";
        // Found at once: a wait that did not find it would sleep its whole five seconds.
        ASSERT_TRUE(window_->waitForEvent(5000));
        expectTaken(*window_, p);
    }
}

TEST_F(SdlWindowEvents, WithoutAWaitThatFoundNoneEveryPumpPolls) {
    for (const Pushed& p : kPushed) {
        SCOPED_TRACE(p.what);
        push(p);
        expectTaken(*window_, p);
        // A wait that finds an event leaves the next pump to take it.
        push(p);
        ASSERT_TRUE(window_->waitForEvent(5000));
        expectTaken(*window_, p);
        // Only the one frame after a wait that found nothing is spared the poll.
        ASSERT_FALSE(window_->waitForEvent(1));
        Input spared;
        EXPECT_TRUE(window_->pumpEvents(spared));
        push(p);
        expectTaken(*window_, p);
    }
}

}  // namespace
}  // namespace ludo
