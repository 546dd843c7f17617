// Frames in which every component rests: no onFrame runs until a resting component's time
// comes or something else may have given one of them work, and then every one runs at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

// Acts once when the clock reaches dueAt and when `watched` differs from what it last saw;
// rests in between, as the game's components do.
class Sleeper : public ComponentOf<Sleeper> {
  public:
    const int* watched = nullptr;
    double dueAt = 1e9;
    std::vector<uint64_t> calls, fired, saw;  // frame numbers
    bool pressSeen = false;
    void onFrame() override {
        calls.push_back(engine().frameCount());
        if (engine().input().pointerPressed()) pressSeen = true;
        if (watched && *watched != seen_) {
            seen_ = *watched;
            saw.push_back(engine().frameCount());
            return;
        }
        if (static_cast<double>(engine().now()) >= dueAt && fired.empty()) {
            fired.push_back(engine().frameCount());
            return;
        }
        if (fired.empty())
            restUntil(dueAt);
        else
            rest();
    }

  private:
    int seen_ = 0;
};

// A component of the kind that never rests.
class Busy : public ComponentOf<Busy> {
  public:
    int calls = 0;
    void onFrame() override { ++calls; }
};

struct RestScene {
    Engine e{testing::headlessOptions()};
    int value = 0;
    Sleeper* sleeper = nullptr;
    SceneObject* object = nullptr;
    void build(const std::function<void(Engine&)>& more = {}) {
        e.registerScene("S", [this, more](Engine& en) {
            object = &en.createObject("sleeper");
            sleeper = &object->addComponent<Sleeper>();
            sleeper->watched = &value;
            if (more) more(en);
        });
        e.loadSceneNow("S");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.step();
    }
};

TEST(Resting, ARestingComponentIsLeftOutUntilItsTimeAndRunsInTheFrameItComes) {
    RestScene t;
    t.build();
    t.sleeper->dueAt = 1.0;
    t.frames(90);
    // At 1/60 s a frame, frame 60 is the first whose clock reads at least 1 s.
    ASSERT_EQ(t.sleeper->fired, (std::vector<uint64_t>{60}));
    EXPECT_GE(t.sleeper->calls.size(), 2u);
    EXPECT_LE(t.sleeper->calls.size(), 4u) << "called in frames it rested through";
    EXPECT_GE(t.e.restingFrames(), 85u);
}

TEST(Resting, AComponentThatDoesNotRestKeepsEveryoneCalled) {
    RestScene t;
    Busy* busy = nullptr;
    t.build([&](Engine& en) { busy = &en.createObject("busy").addComponent<Busy>(); });
    t.frames(30);
    EXPECT_EQ(busy->calls, 30);
    EXPECT_EQ(t.sleeper->calls.size(), 30u);
    EXPECT_EQ(t.e.restingFrames(), 0u);
}

// A change behind the sleeper's back is seen in the very frame of whatever comes with it; a
// change that nothing announces is not seen while everything rests.
TEST(Resting, EverythingThatMayGiveWorkEndsTheRestInItsOwnFrame) {
    struct Case {
        const char* what;
        std::function<void(RestScene&)> stir;  // made before the frame that should see it
        bool seen;
    };
    const std::vector<Case> cases{
        {"nothing", [](RestScene&) {}, false},
        {"Engine::stir", [](RestScene& t) { t.e.stir(); }, true},
        {"a tap",
         [](RestScene& t) {
             t.e.input().queueTap({5, 5});
         },
         true},
        {"a key", [](RestScene& t) { t.e.input().queueKey(Key::Space); }, true},
        {"an object made", [](RestScene& t) { t.e.createObject("other"); }, true},
        {"an object hidden",
         [](RestScene& t) {
             t.object->setActive(false);
             t.object->setActive(true);
         },
         true},
        {"an object moved",
         [](RestScene& t) {
             t.object->transform().setLocalPosition({1, 2, 3});
         },
         true},
        {"a component switched off",
         [](RestScene& t) {
             t.sleeper->setEnabled(false);
             t.sleeper->setEnabled(true);
         },
         true},
        {"a tween",
         [](RestScene& t) { t.e.tweens().value(nullptr, &t.value, 0, 1, 0.5f, [](float) {}); },
         true},
        {"a new screen size",
         [](RestScene& t) {
             t.e.setScreen({720, 1280});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestScene t;
        t.build();
        t.frames(20);
        ASSERT_GT(t.e.restingFrames(), 15u);
        t.value = 7;
        c.stir(t);
        t.frames(1);
        const uint64_t frame = t.e.frameCount();
        EXPECT_EQ(!t.sleeper->saw.empty() && t.sleeper->saw.back() == frame, c.seen);
    }
}

TEST(Resting, ASequenceThatResumesEndsTheRest) {
    struct Timer : ComponentOf<Timer> {
        int* value = nullptr;
        uint64_t resumedIn = 0;
        void onBegin() override { startSequence(run()); }
        Sequence run() {
            co_await waitSeconds(1.0f);
            resumedIn = engine().frameCount();
            *value = 3;
        }
    };
    RestScene t;
    Timer* timer = nullptr;
    t.build([&](Engine& en) {
        timer = &en.createObject("timer").addComponent<Timer>();
        timer->value = &t.value;
    });
    t.frames(90);
    ASSERT_GT(timer->resumedIn, 0u);
    ASSERT_EQ(t.sleeper->saw.size(), 1u);
    // Sequences resume after the frame's onFrame calls: the next frame sees what it did.
    EXPECT_EQ(t.sleeper->saw[0], timer->resumedIn + 1);
    EXPECT_GT(t.e.restingFrames(), 80u);
}

TEST(Resting, ATapAfterALongStillTimeIsTakenAtOnce) {
    RestScene t;
    int clicks = 0;
    SceneObject* button = nullptr;
    t.build([&](Engine& en) {
        scenes::UiBuilder ui{en};
        button = &ui.button(&ui.canvas("Canvas"), "B", scenes::at(0.5f, 0.5f, 0, 0, 400, 200),
                            "Play", [&] { ++clicks; });
    });
    t.frames(600);
    ASSERT_GT(t.e.restingFrames(), 590u);
    // On the button, then beside it.
    t.e.ui().layout();
    const Rect r = button->getComponent<RectTransform>()->screenRect();
    t.e.input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
    t.frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(t.sleeper->pressSeen) << "a press the button took is not the scene's";
    t.e.input().queueTap({10, 10});
    t.frames(1);
    EXPECT_TRUE(t.sleeper->pressSeen);
    EXPECT_EQ(t.sleeper->calls.back(), t.e.frameCount());
}

// The screenshot key's way: a request made in onFrame is served after the render of the same
// frame, however long everything rested before.
TEST(Resting, AfterRenderCallsRestUntilSomethingStirsToo) {
    struct Shooter : ComponentOf<Shooter> {
        bool pending = false;
        std::vector<uint64_t> afterCalls, served;
        void onFrame() override {
            if (engine().input().keyPressed(Key::K))
                pending = true;
            else
                rest();
        }
        void onAfterRender() override {
            afterCalls.push_back(engine().frameCount());
            if (!pending) return rest();
            pending = false;
            served.push_back(engine().frameCount());
        }
    };
    RestScene t;
    Shooter* shooter = nullptr;
    t.build([&](Engine& en) { shooter = &en.createObject("shooter").addComponent<Shooter>(); });
    t.frames(120);
    EXPECT_LE(shooter->afterCalls.size(), 3u) << "called while everything rested";
    t.e.input().queueKey(Key::K);
    t.frames(1);
    EXPECT_EQ(shooter->served, (std::vector<uint64_t>{t.e.frameCount()}));
    t.frames(60);
    EXPECT_EQ(shooter->served.size(), 1u);
    EXPECT_LE(shooter->afterCalls.size(), 7u);
}

// A window that counts what it is asked and hands over the taps given to it.
struct CountingWindow : WindowBackend {
    int pumps = 0;
    mutable int asked = 0;
    Screen screen{540, 960};
    std::vector<Vec2> taps;
    bool pumpEvents(Input& input) override {
        ++pumps;
        for (Vec2 p : taps) input.queueTap(p);
        taps.clear();
        return true;
    }
    Screen size() const override {
        ++asked;
        return screen;
    }
};

TEST(Resting, TheFrameAfterAWaitThatFoundNothingAsksTheWindowNothing) {
    RestScene t;
    t.build();
    CountingWindow w;
    t.e.setWindow(&w);
    t.frames(3);
    EXPECT_EQ(w.pumps, 3);
    EXPECT_EQ(w.asked, 3);
    w.stillSinceWait = true;
    t.frames(1);
    EXPECT_EQ(w.pumps, 3);
    EXPECT_EQ(w.asked, 3);
    EXPECT_FALSE(w.stillSinceWait) << "once only";
    // What comes after is taken in the next frame that the wait did not spare.
    w.screen = {600, 800};
    w.taps.push_back({10, 10});
    t.frames(1);
    EXPECT_EQ(w.pumps, 4);
    EXPECT_EQ(t.e.screen().width, 600);
    EXPECT_EQ(t.e.screen().height, 800);
    EXPECT_TRUE(t.sleeper->pressSeen);
    EXPECT_EQ(t.sleeper->calls.back(), t.e.frameCount());
    t.e.setWindow(nullptr);
}

}  // namespace
}  // namespace ludo
