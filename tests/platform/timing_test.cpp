// Timed sequences and tweens: when they resume, where they end.
#include <gtest/gtest.h>

#include <map>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

// One resumption of a sequence: the frame and engine time in which it happened, and a label for
// the step that was reached.
struct Mark {
    uint64_t frame;
    float now;
    std::string what;
};

class Runner : public ComponentOf<Runner> {
  public:
    // Must be set before a sequence that calls note() starts, since note() uses it unchecked;
    // order may stay null.
    std::vector<Mark>* marks = nullptr;
    std::vector<std::string>* order = nullptr;
    void note(const std::string& w) {
        marks->push_back({engine().frameCount(), engine().now(), w});
    }
    void onFrame() override {
        if (order) order->push_back("frame");
    }
};

// Leaves one mark after each kind of wait, so the gap between two neighbouring marks is the length
// of the wait between them.
Sequence waits(Runner& r) {
    r.note("start");
    co_await nextFrame();
    r.note("next");
    co_await waitSeconds(0.1f);
    r.note("seconds");
    co_await endOfFrame();
    r.note("eof");
    co_await waitSeconds(0);
    r.note("zero");
}

TEST(Sequences, ResumeInTheRightFrames) {
    Engine e(testing::headlessOptions());  // 1/60 s per frame
    std::vector<Mark> marks;
    auto& r = e.createObject("r").addComponent<Runner>();
    r.marks = &marks;
    e.step();  // frame 1
    // Started between steps, so the first mark is made inside this call, while the frame count is
    // still 1.
    r.startSequence(waits(r));
    ASSERT_EQ(marks.size(), 1u) << "runs at once up to its first wait";
    // Twelve steps reach frame 13, well past frame 9 where the last mark is due, so a sixth mark
    // would show up too.
    for (int i = 0; i < 12; ++i) e.step();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[1].frame, 2u);
    // 0.1 s after frame 2 (t = 2/60) is t = 8/60: frame 8 is the first with now >= that.
    EXPECT_EQ(marks[2].frame, 8u);
    EXPECT_GE(marks[2].now, marks[1].now + 0.1f);
    EXPECT_EQ(marks[3].frame, 8u) << "end of frame is the same frame";
    EXPECT_EQ(marks[4].frame, 9u) << "a zero wait still yields one frame";
}

// Never finishes by itself, so the scheduler can drop it only because its object goes.
Sequence forever(Runner& r) {
    while (true) {
        co_await nextFrame();
        r.note("tick");
    }
}

TEST(Sequences, DieWithTheirObjectAndResumeAfterFrameUpdates) {
    Engine e(testing::headlessOptions());
    std::vector<Mark> marks;
    std::vector<std::string> order;
    SceneObject& o = e.createObject("r");
    auto& r = o.addComponent<Runner>();
    r.marks = &marks;
    e.step();
    r.startSequence(forever(r));
    e.step();
    e.step();
    // The call that starts the sequence only reaches the first wait; each of the two steps then
    // adds one tick.
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_EQ(e.scheduler().count(), 1);
    e.destroy(o);
    e.step();
    EXPECT_EQ(e.scheduler().count(), 0);
    e.step();
    // Allows one last tick in the step that removes the object, but none in the step after it.
    EXPECT_LE(marks.size(), 3u);
}

class Probe : public ComponentOf<Probe> {
  public:
    // Used without a null check on each frame, so it has to be set before the first step.
    std::vector<std::string>* log = nullptr;
    void onFrame() override { log->push_back("frame"); }
};

Sequence noteAfterFrame(std::vector<std::string>& log) {
    co_await nextFrame();
    log.push_back("resumed");
}

TEST(Sequences, ResumeAfterTheFrameUpdatesOfTheirFrame) {
    Engine e(testing::headlessOptions());
    std::vector<std::string> log;
    auto& p = e.createObject("p").addComponent<Probe>();
    p.log = &log;
    e.step();
    // Drops the "frame" entry of the step above, so that the log holds a single frame's order.
    log.clear();
    p.startSequence(noteAfterFrame(log));
    e.step();
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "resumed"}));
}

// The comparisons at the end are exact, so a tween has to land on its end value itself; a sum of
// small steps that is only close to it would fail.
TEST(Tweens, ReachEndValuesExactly) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("o");
    o.transform().setLocalPosition({0.1f, 0.2f, 0.3f});
    o.transform().setLocalScale({6, 6, 6});
    const Vec3 target{103.03f, 141.6f, 208.55f};
    bool played = false;
    e.tweens().moveLocal(o.transform(), target, 0.25f).onPlay([&] { played = true; });
    e.tweens().scale(o.transform(), {7.2f, 7.2f, 7.2f}, 0.3f);
    e.tweens().rotateLocal(o.transform(), {90, 0, 180}, 0.3f);
    EXPECT_FALSE(played) << "starts playing on the next tween update";
    e.step();
    EXPECT_TRUE(played);
    // With the step above this makes 31 updates, a little over 0.5 s, which outlasts the longest
    // tween of 0.3 s.
    for (int i = 0; i < 30; ++i) e.step();
    EXPECT_EQ(o.transform().localPosition(), target);
    EXPECT_EQ(o.transform().localScale(), Vec3(7.2f));
    EXPECT_EQ(o.transform().localRotation(), eulerToQuat({90, 0, 180}));
    EXPECT_EQ(e.tweens().count(), 0);
}

TEST(Tweens, EndlessYoyoGoesBackAndForthAndPauses) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("hand cursor");
    o.transform().setLocalPosition({0, 0.45f, 0});
    e.tweens()
        .moveLocalZ(o.transform(), -0.32f, 0.3f)
        .setLoops(-1, LoopType::Yoyo)
        .setEase(Ease::Linear);
    // The object starts at z = 0. The maximum starts below the whole swing, so the first sample
    // replaces it and a bob that never came back near 0 would be noticed.
    float minZ = 0, maxZ = -1;
    std::vector<float> zs;
    for (int i = 0; i < 120; ++i) {
        e.step();
        const float z = o.transform().localPosition().z;
        zs.push_back(z);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
        EXPECT_FLOAT_EQ(o.transform().localPosition().y, 0.45f) << "only one axis moves";
    }
    // A linear swing of 0.32 in 0.3 s moves about 0.018 in each of its 18 frames, so the tolerance
    // is roughly one frame's movement.
    EXPECT_NEAR(minZ, -0.32f, 0.02f);
    EXPECT_NEAR(maxZ, 0.0f, 0.02f);
    // After 0.6 s (one there and back) it is where it started, give or take a frame.
    EXPECT_NEAR(zs[35], 0.0f, 0.03f);
    // Index 17 is the 18th update, 0.3 s in, at the far end of the swing; index 35 is the 36th,
    // back at the start.
    EXPECT_NEAR(zs[17], -0.32f, 0.03f);
    EXPECT_EQ(e.tweens().count(), 1) << "an endless loop stays";
    // Returns how many tweens it paused, here the one on this transform. The position must then
    // hold exactly over ten further steps.
    EXPECT_EQ(e.tweens().pauseAll(&o.transform()), 1);
    const float held = o.transform().localPosition().z;
    for (int i = 0; i < 10; ++i) e.step();
    EXPECT_EQ(o.transform().localPosition().z, held);
    e.destroy(o);
    e.step();
    EXPECT_EQ(e.tweens().count(), 0) << "tweens go with their object";
}

TEST(Tweens, RotationTakesTheShortWayAndColoursFade) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("cam");
    o.transform().setLocalEulerAngles({0, 350, 0});
    // From 350 to 10 degrees is 20 the short way and 340 the long way. Thirty steps are half of
    // the one second, so the angle should be near 0, and rounding may put it just under 360.
    e.tweens().rotateLocal(o.transform(), {0, 10, 0}, 1).setEase(Ease::Linear);
    for (int i = 0; i < 30; ++i) e.step();
    // Halfway the short way round passes through 0, not 180.
    const Vec3 mid = o.transform().localEulerAngles();
    EXPECT_TRUE(mid.y < 1.0f || mid.y > 359.0f) << mid.y;

    SceneObject& l = e.createObject("label");
    auto& label = l.addComponent<Label>();
    label.color = {1, 1, 1, 1};
    // Both tweens write the same label colour at once. The fade takes two loops of 0.5 s, 60
    // frames, and goes on long after the 0.2 s colour tween has ended; green staying 0 shows that
    // it leaves the other channels alone.
    e.tweens().fade(label, 0, 0.5f).setLoops(2, LoopType::Yoyo);
    e.tweens().labelColor(label, {1, 0, 0, 1}, 0.2f);
    for (int i = 0; i < 70; ++i) e.step();
    EXPECT_EQ(label.color->a, 1.0f) << "two yoyo loops end where they began";
    EXPECT_EQ(label.color->g, 0.0f);
}

// What a component sees of its object's transform when the object is shown.
class ShownProbe : public ComponentOf<ShownProbe> {
  public:
    // Null while the component is being added, and set only afterwards, so that just the later
    // showing is recorded.
    std::vector<float>* seen = nullptr;
    void onEnabled() override {
        if (seen) seen->push_back(transform().localPosition().z);
    }
};

TEST(Tweens, IdleWhileHiddenShowsWhatItWouldHaveWritten) {
    // An idle tween on an object hidden (itself or through its parent) from one frame to
    // another, then shown, paused or killed, against the same tween on an object never hidden.
    enum class Then { Show, Pause, Kill, KillAll };
    struct Case {
        const char* name;
        // Counts of steps since the tweens began. With 3 and 11 the object misses eight updates
        // inside the first 18-frame swing; with 2 and 40 it misses 38, more than the 36 frames of
        // a whole way there and back.
        int hideAt, endAt;
        bool throughParent;
        Then then;
    };
    const Case cases[] = {
        {"shown mid-swing", 3, 11, false, Then::Show},
        {"shown after whole loops", 2, 40, false, Then::Show},
        {"parent shown", 5, 23, true, Then::Show},
        {"paused while hidden", 4, 13, false, Then::Pause},
        {"killed while hidden", 6, 29, true, Then::Kill},
        {"killed by target", 1, 8, false, Then::KillAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(testing::headlessOptions());
        // The twin that is never hidden. Its tween has the same start, target, length and loops,
        // so its position is the expected value at each moment.
        SceneObject& seen = e.createObject("seen");
        SceneObject& root = e.createObject("piece");
        SceneObject& idle = e.createObject("hand cursor", &root);
        std::vector<float> probed;
        idle.addComponent<ShownProbe>().seen = &probed;
        for (SceneObject* o : {&seen, &idle}) o->transform().setLocalPosition({0.5f, 0.45f, 0.2f});
        e.tweens().moveLocalZ(seen.transform(), -0.32f, 0.3f).setLoops(-1, LoopType::Yoyo);
        Tween& tween = e.tweens()
                           .moveLocalZ(idle.transform(), -0.32f, 0.3f)
                           .setLoops(-1, LoopType::Yoyo)
                           .setIdleWhileHidden();
        SceneObject& hidden = c.throughParent ? root : idle;
        for (int f = 0; f < c.hideAt; ++f) e.step();
        ASSERT_EQ(idle.transform().localPosition(), seen.transform().localPosition());
        hidden.setActive(false);
        const Vec3 atHiding = idle.transform().localPosition();
        for (int f = c.hideAt; f < c.endAt; ++f) e.step();
        EXPECT_EQ(idle.transform().localPosition(), atHiding) << "nothing is written while hidden";
        // Each of these ways must bring the position up to date by itself, since no step runs
        // between here and the comparison below. Pausing and killing do so while the object is
        // still hidden.
        switch (c.then) {
            case Then::Show:
                hidden.setActive(true);
                ASSERT_EQ(probed.size(), 1u);
                EXPECT_EQ(probed[0], seen.transform().localPosition().z)
                    << "a component shown with it sees the value already";
                break;
            case Then::Pause:
                tween.pause();
                break;
            case Then::Kill:
                tween.kill();
                break;
            case Then::KillAll:
                // Returns the number of tweens killed on that target; the twin's tween has another
                // target and must not be counted.
                EXPECT_EQ(e.tweens().killAll(&idle.transform()), 1);
                break;
        }
        EXPECT_EQ(idle.transform().localPosition(), seen.transform().localPosition());
        hidden.setActive(true);
        for (int f = 0; f < 7; ++f) {
            e.step();
            // A paused or killed tween stays where it is while the twin goes on swinging, so only
            // the shown one can be compared further.
            if (c.then == Then::Show) {
                EXPECT_EQ(idle.transform().localPosition(), seen.transform().localPosition());
            }
        }
    }
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// Steps of uneven length, as a window's clock gives them, repeatable.
std::vector<float> unevenSteps(size_t n) {
    std::vector<float> steps;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // A fixed seed makes each run use the same steps, and unsigned arithmetic wraps on
        // overflow by definition, so the sequence is the same everywhere.
        x = x * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a fraction from 0 to just under 1, so steps run
        // from 0.004 s to about 0.034 s.
        steps.push_back(0.004f + static_cast<float>(x >> 8) / 16777216.0f * 0.03f);
    }
    return steps;
}

TEST(Tweens, AHiddenEndlessTweenLeftAloneForLongShowsWhatAnUpdatedOneShows) {
    // A bob hidden for many uneven updates, against the same bob on an object always shown,
    // and shown again in each of the ways there are: by a show between updates, by a callback
    // of a tween updated before it or after it, or through its parent.
    enum class Show { Between, CallbackBefore, CallbackAfter, Parent };
    struct Case {
        const char* name;
        // Updates missed while hidden. The cases lie on both sides of Tweens::kOwedKept, one below
        // it, three above it and more than twice as many, so that catching up is tried with and
        // without all the missed times at hand.
        size_t hiddenFor;
        Show show;
    };
    const Case cases[] = {
        {"a few updates", 7, Show::Between},
        {"longer than the times kept", Tweens::kOwedKept * 2 + 37, Show::Between},
        {"by a callback before it", Tweens::kOwedKept + 3, Show::CallbackBefore},
        {"by a callback after it", 300, Show::CallbackAfter},
        {"through the parent", Tweens::kOwedKept - 1, Show::Parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(testing::headlessOptions());
        SceneObject& seen = e.createObject("seen");
        SceneObject& piece = e.createObject("piece");
        SceneObject& idle = e.createObject("hand cursor", &piece);
        // A case uses 5 steps before hiding, hiddenFor while hidden, at most 1 for the callback
        // and 20 afterwards, so 40 spare ones are enough.
        const std::vector<float> steps = unevenSteps(c.hiddenFor + 40);
        bool showNow = false;
        SceneObject& hidden = c.show == Show::Parent ? piece : idle;
        // Called on the updates of the long value tween, but acts only once after showNow is set,
        // because the exchange clears the flag as it reads it.
        auto trigger = [&](float) {
            if (std::exchange(showNow, false)) hidden.setActive(true);
        };
        // Created before the bob here, or after it further down, to have the callback run on
        // either side of the bob's own turn in an update. Its length of a million seconds keeps it
        // from ending during the test.
        if (c.show == Show::CallbackBefore) e.tweens().value(nullptr, &e, 0, 1, 1e6f, trigger);
        for (SceneObject* o : {&seen, &idle}) o->transform().setLocalPosition({0.5f, 0.45f, 0.2f});
        e.tweens().moveLocalZ(seen.transform(), -0.32f, 0.3f).setLoops(-1, LoopType::Yoyo);
        e.tweens()
            .moveLocalZ(idle.transform(), -0.32f, 0.3f)
            .setLoops(-1, LoopType::Yoyo)
            .setIdleWhileHidden();
        if (c.show == Show::CallbackAfter) e.tweens().value(nullptr, &e, 0, 1, 1e6f, trigger);
        size_t k = 0;
        // Updates the tweens directly instead of stepping the engine, so that the uneven times
        // reach them.
        for (; k < 5; ++k) e.tweens().update(steps[k]);
        ASSERT_EQ(idle.transform().localPosition(), seen.transform().localPosition());
        hidden.setActive(false);
        const Vec3 atHiding = idle.transform().localPosition();
        for (size_t end = k + c.hiddenFor; k < end; ++k) e.tweens().update(steps[k]);
        EXPECT_EQ(idle.transform().localPosition(), atHiding) << "nothing is written while hidden";
        if (c.show == Show::Between || c.show == Show::Parent) {
            hidden.setActive(true);
        } else {
            showNow = true;
            // The object is shown in the middle of this update, which the twin also receives, so
            // the bob must count this step once, neither missing it nor adding it twice.
            e.tweens().update(steps[k++]);
            // A cleared flag proves that the callback ran; otherwise the comparison below would be
            // about an object still hidden.
            ASSERT_FALSE(showNow);
        }
        EXPECT_EQ(idle.transform().localPosition(), seen.transform().localPosition());
        // Goes on after the showing, since a wrong phase or direction could match at one moment
        // and part from the twin later.
        for (size_t end = k + 20; k < end; ++k) {
            e.tweens().update(steps[k]);
            ASSERT_EQ(idle.transform().localPosition(), seen.transform().localPosition()) << k;
        }
    }
}

TEST(Tweens, OnlyHiddenEndlessIdleTweensAreLeftAlone) {
    // Beside a hidden idle bob: one that ends while hidden completes in its frame, and a plain
    // tween of a hidden object goes on writing.
    Engine e(testing::headlessOptions());
    SceneObject& root = e.createObject("root");
    SceneObject& a = e.createObject("a", &root);
    SceneObject& b = e.createObject("b", &root);
    SceneObject& c = e.createObject("c", &root);
    e.tweens().moveLocalZ(a.transform(), 1, 0.3f).setLoops(-1, LoopType::Yoyo).setIdleWhileHidden();
    int completed = 0;
    // Three yoyo loops go there, back and there again, so this one ends at its target of 1 and not
    // at its start.
    e.tweens()
        .moveLocalZ(b.transform(), 1, 0.2f)
        .setLoops(3, LoopType::Yoyo)
        .setIdleWhileHidden()
        .onComplete([&] { ++completed; });
    // Ten seconds is far longer than the 100 frames the loop below may take, so x has to grow on
    // each of them.
    e.tweens().moveLocalX(c.transform(), 1, 10);
    e.step();
    root.setActive(false);
    // Starts at 1 for the step already made before hiding, so it counts all updates since the
    // tweens began.
    uint64_t frames = 1;
    // The limit ends the test with a failure, not an endless loop, if the completion never comes.
    while (completed == 0 && frames < 100) {
        const float x = c.transform().localPosition().x;
        e.step();
        ++frames;
        EXPECT_GT(c.transform().localPosition().x, x) << "written while hidden";
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(frames, 36u) << "three loops of 0.2 s: the 36th update at 60 a second";
    EXPECT_EQ(b.transform().localPosition().z, 1) << "its end written when it ends";
    // The endless bob and the ten-second move remain; the one that completed is gone.
    EXPECT_EQ(e.tweens().count(), 2);
}

// Records the frames in which its sequences resume.
class Waiter : public ComponentOf<Waiter> {
  public:
    std::vector<std::pair<std::string, uint64_t>>* resumed = nullptr;
    // The label is taken by value because the coroutine goes on using it after the caller's
    // argument is gone; a reference could dangle across the wait.
    Sequence after(std::string what, float seconds) {
        co_await waitSeconds(seconds);
        resumed->emplace_back(what, engine().frameCount());
    }
    Sequence nextFrames(std::string what, int n) {
        for (int i = 0; i < n; ++i) co_await nextFrame();
        resumed->emplace_back(what, engine().frameCount());
    }
    Sequence atEnd(std::string what) {
        co_await endOfFrame();
        resumed->emplace_back(what, engine().frameCount());
    }
    // Starts another sequence while being resumed itself. Both waits begin in the same frame, so
    // with 0.25 the inner one ends after 0.25 s and this one after 0.75 s.
    Sequence chain(std::string what, float first, float second) {
        co_await waitSeconds(first);
        engine().scheduler().start(*this, after(what + " inner", second));
        co_await waitSeconds(second * 3);
        resumed->emplace_back(what, engine().frameCount());
    }
};

TEST(Sequences, WaitsResumeOnTimeAfterLongStillTimesAndAfterOthersGo) {
    // Frames come every 1/60 s: a wait of s seconds begun in frame f resumes in the first frame
    // whose time is at least f/60 + s.
    Engine e(testing::headlessOptions());
    std::vector<std::pair<std::string, uint64_t>> resumed;
    Waiter& w = e.createObject("w").addComponent<Waiter>();
    SceneObject& doomedObject = e.createObject("doomed");
    Waiter& doomed = doomedObject.addComponent<Waiter>();
    // Both components write to one list, so a resumption of the destroyed one would raise the
    // count checked below.
    w.resumed = doomed.resumed = &resumed;
    e.step();  // frame 1
    auto& s = e.scheduler();
    // Due around frame 31, but its object is destroyed after ten more steps, in frame 11, while
    // the wait is still pending.
    s.start(doomed, doomed.after("doomed", 0.5f));
    s.start(w, w.after("long", 20));
    s.start(w, w.after("short", 1));
    s.start(w, w.nextFrames("frames", 3));
    s.start(w, w.chain("chain", 2, 0.25f));
    // As the clock counts: frame f is at f times the step, and a wait ends at the float sum.
    auto resumesAt = [](uint64_t begun, float seconds) {
        // The step is rounded to float first and then multiplied as a double. Rounding can move a
        // resumption by a frame, so the expected frames are computed this way and not written as
        // plain numbers.
        const double step = static_cast<float>(1.0 / 60.0);
        const float until = static_cast<float>(static_cast<double>(begun) * step) + seconds;
        // Starts one frame on, because even a wait of zero seconds yields a frame.
        uint64_t f = begun + 1;
        while (static_cast<float>(static_cast<double>(f) * step) < until) ++f;
        return f;
    };
    for (int i = 0; i < 10; ++i) e.step();
    doomedObject.setActive(false);
    e.destroy(doomedObject);
    while (e.frameCount() < 1500) e.step();
    // Frame 1500 lies beyond the 20 s wait, which ends near frame 1201, so the scheduler has been
    // without any waiting sequence for a while when the next two start.
    const uint64_t laterStart = e.frameCount();
    s.start(w, w.atEnd("end"));
    s.start(w, w.after("late", 0.1f));
    while (e.frameCount() < laterStart + 30) e.step();
    // A map keeps only one entry for a label, so the count is checked on the list itself, where a
    // sequence resumed twice would show.
    std::map<std::string, uint64_t> at(resumed.begin(), resumed.end());
    ASSERT_EQ(resumed.size(), 7u) << "and none of the one that went";
    EXPECT_EQ(at["frames"], 4u);
    EXPECT_EQ(at["short"], resumesAt(1, 1));
    EXPECT_EQ(at["long"], resumesAt(1, 20));
    const uint64_t chained = resumesAt(1, 2);
    EXPECT_EQ(at["chain inner"], resumesAt(chained, 0.25f)) << "started by a resumed sequence";
    EXPECT_EQ(at["chain"], resumesAt(chained, 0.75f));
    // Started between two steps, so the end of frame it waits for is that of the next one.
    EXPECT_EQ(at["end"], laterStart + 1);
    EXPECT_EQ(at["late"], resumesAt(laterStart, 0.1f));
}

}  // namespace
}  // namespace ludo
