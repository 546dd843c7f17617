// Camera fitting, the small scene behaviours, music across loads and the screenshot key.
#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/os.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "presentation/animator_looks.hpp"
#include "presentation/music.hpp"
#include "presentation/scene_behaviours.hpp"
#include "presentation/screen_capture.hpp"
#include "scenes/scenes.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

// Builds small headless engines, puts the component under test on bare objects, steps frames by
// hand and reads the state that results. Settings and input go in before a step, and their effect
// is read after it. The music test loads the real game through the shared fixture, and the notice
// test loads both scenes. The screenshot tests share a fixture with a fake renderer and replaced
// system services, so a key press can be followed from the input to the requested path, and a
// failed save to the log and the notice on screen, without writing a picture.
TEST(CameraResolution, LetterboxesToSixteenByNine) {
    // Viewports are fractions of the screen. 1600x1200 is 4:3, and 4/3 divided by 16/9 is 0.75, so
    // the picture takes 0.75 of the height with bars of 0.125. 2000x1000 is too wide: 16/9 divided
    // by 2 is 8/9 of the width, with 1/18 left on each side.
    struct Case {
        int w, h;
        Rect viewport;
    } cases[] = {
        {1920, 1080, {0, 0, 1, 1}},
        {1600, 1200, {0, 0.125f, 1, 0.75f}},
        {2000, 1000, {1.0f / 18, 0, 8.0f / 9, 1}},
        {1080, 1920, {0, (1 - 0.31640625f) / 2, 1, 0.31640625f}},
    };
    for (const Case& c : cases) {
        EngineOptions o = testing::headlessOptions();
        o.screen = {c.w, c.h};
        Engine e(o);
        SceneObject& cam = e.createObject("cam");
        auto& camera = cam.addComponent<Camera>();
        cam.addComponent<CameraResolution>();
        // The component works during a step, and the viewport is dereferenced below, so it has to
        // be set by then.
        e.step();
        EXPECT_NEAR(camera.viewport->x, c.viewport.x, 1e-6f) << c.w << "x" << c.h;
        EXPECT_NEAR(camera.viewport->y, c.viewport.y, 1e-6f);
        EXPECT_NEAR(camera.viewport->w, c.viewport.w, 1e-6f);
        EXPECT_NEAR(camera.viewport->h, c.viewport.h, 1e-6f);
    }
}

// The looks behind an animator's booleans follow every change of them, also after frames in
// which nothing changed and they rested: each row is a change, then what a few frames show.
TEST(AnimatorLooks, FollowEachChangeOfTheirBoolean) {
    Engine e(testing::headlessOptions());
    SceneObject& holder = e.createObject("Animated");
    auto& first = holder.addComponent<Animator>();
    SceneObject& other = e.createObject("Other");
    auto& second = other.addComponent<Animator>();
    // As many changes as the first will have had when the looks turn to this one.
    for (int i = 0; i < 3; ++i) second.setBool("other", false);
    SceneObject& banner = e.createObject("Banner");
    banner.setActive(false);
    // The component sits on the holder, which stays active, and not on the banner that it switches
    // on and off.
    auto& show = holder.addComponent<ShowWhileSet>();
    show.animator = &first;
    show.target = &banner;
    SceneObject& board = e.createObject("Board");
    auto& mesh = board.addComponent<MeshRenderer>();
    auto& blink = holder.addComponent<BlinkWhileSet>();
    blink.animator = &first;
    blink.renderer = &mesh;
    struct Row {
        const char* what;
        std::function<void()> change;
        bool shown, blinking;
    };
    // The rows run in order on the same objects, so each starts from what the one before it left.
    // When the looks turn to the second animator, both animators have had three setBool calls, so
    // a look that noticed changes by their number alone would miss the switch.
    const Row rows[] = {
        {"nothing set", [] {}, false, false},
        {"both set", [&] { first.setBool("isShowing", true), first.setBool("isBlinking", true); },
         true, true},
        {"another name, not set", [&] { show.parameter = blink.parameter = "other"; }, false,
         false},
        {"that name set", [&] { first.setBool("other", true); }, true, true},
        {"another animator", [&] { show.animator = blink.animator = &second; }, false, false},
        {"set there", [&] { second.setBool("other", true); }, true, true},
        {"cleared there", [&] { second.setBool("other", false); }, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int f = 0; f < 10; ++f) e.step();  // long enough to rest
        // Changed from outside the scene's calls, as the game's own code never does: said so.
        r.change();
        e.stir();
        // A blink is bright for only part of the time, so the colour is watched over all thirty
        // frames. Red above 1.01 is brighter than the plain white of 1. Where no blinking is
        // expected, even the first frame after the change must not be lit.
        bool lit = false;
        for (int f = 0; f < 30; ++f) {
            e.step();
            lit = lit || mesh.color.get().r > 1.01f;
        }
        EXPECT_EQ(banner.activeSelf(), r.shown);
        EXPECT_EQ(lit, r.blinking);
        // The last frame of a running blink may have any brightness, so the exact colour is
        // compared only when it is off.
        if (!r.blinking) {
            EXPECT_EQ(mesh.color.get(), (Color{1, 1, 1, 1})) << "back to its own colour";
        }
    }
}

TEST(RotateCam, OrbitsOnlyWhileRotatingAndEnabled) {
    Engine e(testing::headlessOptions());
    SceneObject& centre = e.createObject("centre");
    // The camera starts 20 units from the target along z and 18.4 above it, so the angle measured
    // below starts at 0.
    centre.transform().setPosition({103, 141.6f, 208.5f});
    SceneObject& cam = e.createObject("cam");
    cam.transform().setPosition({103, 160, 228.5f});
    auto& orbit = cam.addComponent<RotateCam_Game>();
    orbit.target = &centre;
    e.step();
    EXPECT_NEAR(glm::dot(cam.transform().forward(), glm::normalize(Vec3(0, 18.4f, -20))), 0, 1.0f);
    // With the step above this makes 61 frames, 10 to 10.17 degrees depending on whether the first
    // one already turns. Both are within the tolerance of 0.2.
    for (int i = 0; i < 60; ++i) e.step();
    // 10 degrees a second about the vertical through the target, at the same radius.
    const Vec3 off = cam.transform().position() - centre.transform().position();
    // Only x and z are measured, because turning about the vertical leaves the height alone.
    EXPECT_NEAR(glm::length(Vec2(off.x, off.z)), 20, 1e-3f);
    EXPECT_NEAR(glm::degrees(std::atan2(off.x, off.z)), 10, 0.2f);
    const Vec3 before = cam.transform().position();
    orbit.isRotating = false;
    e.step();
    EXPECT_EQ(cam.transform().position(), before);
    // Rotating is switched on again so that the disabled component alone accounts for the camera
    // standing still.
    orbit.isRotating = true;
    orbit.setEnabled(false);
    e.step();
    EXPECT_EQ(cam.transform().position(), before);
}

// The same second is run at two frame rates: 60 frames must give 60 degrees and 30 frames 30. A
// speed in degrees per second would give the same angle for both.
TEST(RotateObject, TurnsPerFrameNotPerSecond) {
    for (float step : {1.0f / 60, 1.0f / 30}) {
        EngineOptions o = testing::headlessOptions();
        o.step = step;
        Engine e(o);
        SceneObject& s = e.createObject("spinner");
        auto& r = s.addComponent<Rotate_Object>();
        r.rotationY_speed = 1;
        // Rounded, because 1 divided by a float step can come out just under the whole number and
        // would be cut to one frame less.
        const int framesInASecond = static_cast<int>(std::round(1 / step));
        for (int i = 0; i < framesInASecond; ++i) e.step();
        EXPECT_NEAR(s.transform().localEulerAngles().y, framesInASecond, 0.05f)
            << "one degree a frame";
    }
}

class MusicTest : public testing::GameFixture {};

TEST_F(MusicTest, OneMusicObjectSurvivesLoadsAndPlaysOn) {
    load();
    frames(30);
    SceneObject* music = engine->find("Music");
    ASSERT_NE(music, nullptr);
    auto* src = music->getComponent<AudioSource>();
    ASSERT_TRUE(src->isPlaying());
    // Muting marks this source: one created anew by a load would not carry the setting, which is
    // checked at the end.
    src->setMute(true);
    for (int i = 0; i < 3; ++i) {
        engine->loadScene("LudoGame");
        frames(10);
    }
    // The same address means the same object, not a new one of that name. The roots are counted as
    // well, because find returns just one object and would not reveal a second.
    EXPECT_EQ(engine->find("Music"), music);
    int count = 0;
    for (SceneObject* r : engine->roots()) count += r->name() == "Music" ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(src->mute());
    // 30 frames before the loads and 3 times 10 after them make 60 frames, or one second of
    // playing. A restart at any of the loads would leave at most half of that.
    EXPECT_NEAR(src->time(), 60.0f / 60, 0.05f) << "the music never restarted";
    EXPECT_EQ(engine->audio().playCount(src->clip->name), 1);
}

// The number of samples sets how long the clip plays. Their constant value plays no part in the
// tests.
std::shared_ptr<AudioClip> toneClip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->setSamples(std::vector<float>(static_cast<size_t>(seconds * kAudioRate), 0.1f));
    return c;
}

TEST(PlayMultipleAudioClips, CyclesThroughTheClipsEachToItsEnd) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("jingles");
    o.addComponent<AudioSource>();
    auto& seq = o.addComponent<PlayMultipleAudioClips>();
    // One round lasts 0.4 seconds, so the clips start at about 0, 0.1, 0.3, 0.4 and 0.5. One
    // second is ample for the five starts compared, and the last two show the return to the first
    // clip.
    seq.adClips = {toneClip("a", 0.1f), toneClip("b", 0.2f), toneClip("c", 0.1f)};
    seq.playOnBegin = true;
    for (int i = 0; i < 60 * 1; ++i) e.step();
    std::vector<std::string> order;
    for (auto& p : e.audio().plays()) order.push_back(p.clip);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
              (std::vector<std::string>{"a", "b", "c", "a", "b"}));
    // A clip can start only on a frame, so the gap may be longer than the clip; 0.04 seconds is a
    // little more than two frames.
    EXPECT_NEAR(e.audio().plays()[1].time - e.audio().plays()[0].time, 0.1f, 0.04f);
}

TEST(PlayMultipleAudioClips, NothingToPlayStillWaits) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("jingles");
    o.addComponent<AudioSource>();
    auto& seq = o.addComponent<PlayMultipleAudioClips>();  // three empty clips
    seq.playOnBegin = true;
    for (int i = 0; i < 10; ++i) e.step();  // would hang if it looped without waiting
    EXPECT_TRUE(e.audio().plays().empty());
}

// Keeps the path and size factor of each request and answers with the result the test has chosen,
// without drawing or writing.
class FakeRenderer : public RenderBackend {
  public:
    std::vector<std::string> captured;
    std::vector<int> factors;
    bool ok = true;
    void render(const FrameData&, Log&) override {}
    bool capture(const std::string& p, int sizeFactor) override {
        captured.push_back(p);
        factors.push_back(sizeFactor);
        // Set on each call, so a successful capture clears the text of an earlier failure. The
        // notice on screen shows this text as its second line.
        captureError_ = ok ? "" : "No space left on device";
        return ok;
    }
};

struct CaptureFixture : ::testing::Test {
    // Members are initialised in the order they are declared, and the camera's object and
    // component below are made from this engine, so it has to come first.
    Engine e{testing::headlessOptions()};
    FakeRenderer renderer;
    std::vector<std::string> created;
    LocalTime clock{12, 18, 9, 5, 7};
    SceneObject& camObj = e.createObject("cam");
    Camera& cam = camObj.addComponent<Camera>();
    // The services are replaced before a test adds its ScreenCapture, because that component asks
    // for its folder in its first step. The clock is read through the fixture when it is called,
    // so a test could change it in between.
    void SetUp() override {
        OsServices& os = e.service<OsServices>();
        os.dataPath = "/data/ludo";
        os.localTime = [this] { return clock; };
        os.folderExists = [](const std::string&) { return false; };
        os.createFolder = [this](const std::string& p) {
            created.push_back(p);
            return true;
        };
        e.setRenderer(&renderer);
    }
};

TEST_F(CaptureFixture, KeyPressWritesTheFinishedFrameWithTheDateInItsName) {
    auto& sc = camObj.addComponent<ScreenCapture>();
    e.step();
    EXPECT_EQ(created, (std::vector<std::string>{"/data/ludo/../Screenshots"}));
    e.input().queueKey(Key::K);
    e.step();
    ASSERT_EQ(renderer.captured.size(), 1u);
    // The clock's five numbers appear in their order and without leading zeros, so 9, 5, 7 gives
    // 9-5-7.
    EXPECT_EQ(renderer.captured[0], "/data/ludo/../Screenshots/ss_12-18_9-5-7.png");
    EXPECT_EQ(renderer.factors[0], 1);
    e.step();
    EXPECT_EQ(renderer.captured.size(), 1u) << "one press, one picture";
    // A press while the camera draws nothing waits for its next frame.
    cam.setEnabled(false);
    e.input().queueKey(Key::K);
    e.step();
    EXPECT_TRUE(sc.pending());
    EXPECT_EQ(renderer.captured.size(), 1u);
    cam.setEnabled(true);
    e.step();
    EXPECT_EQ(renderer.captured.size(), 2u);
    EXPECT_FALSE(sc.pending());
}

// The picture is asked for at the component's size factor; one below 1 means the screen's.
TEST_F(CaptureFixture, TheSizeFactorReachesTheRenderer) {
    auto& sc = camObj.addComponent<ScreenCapture>();
    const std::pair<int, int> cases[] = {{2, 2}, {4, 4}, {0, 1}, {-3, 1}};
    for (auto [modifier, asked] : cases) {
        sc.resolutionModifier = modifier;
        e.input().queueKey(Key::K);
        e.step();
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(renderer.factors.empty());
        EXPECT_EQ(renderer.factors.back(), asked) << modifier;
    }
    EXPECT_EQ(renderer.factors.size(), 4u);
}

TEST_F(CaptureFixture, AFolderThatCannotBeMadeOrWrittenIsOneLogLineAndNoCrash) {
    e.service<OsServices>().createFolder = [](const std::string&) { return false; };
    renderer.ok = false;
    camObj.addComponent<ScreenCapture>();
    e.step();
    e.input().queueKey(Key::K);
    e.step();
    e.step();
    // One line is for the folder and one for the picture, which is tried although the folder
    // failed. The extra step above would add a third line if either were tried again.
    EXPECT_EQ(e.log().lines().size(), 2u);
    EXPECT_TRUE(e.log().contains("Cannot create the screenshot folder"));
    EXPECT_TRUE(e.log().contains("Cannot write the screenshot"));
}

// A key press that cannot save says so on screen, in both scenes, for a few seconds; one that
// saves shows nothing.
TEST_F(CaptureFixture, AScreenshotNotSavedSaysSoOnScreen) {
    // Both scenes run on one engine, so the renderer's answer is set again before each press and
    // its list is emptied at the end of the round. That keeps the count of two, one saved and one
    // failed, true for each scene.
    for (const char* scene : {"Menu_Ludo", "LudoGame"}) {
        scenes::registerAll(e);
        e.loadSceneNow(scene);
        e.step();
        SceneObject* panel = e.find("ScreenshotNotice");
        ASSERT_NE(panel, nullptr) << scene;
        SceneObject* back = panel->findChild("Back");
        ASSERT_NE(back, nullptr);
        Label* text = back->findChild("Text")->getComponent<Label>();
        renderer.ok = true;
        e.input().queueKey(Key::K);
        e.step();
        EXPECT_FALSE(back->activeInHierarchy()) << scene << ": saved";
        renderer.ok = false;
        e.input().queueKey(Key::K);
        e.step();
        EXPECT_TRUE(back->activeInHierarchy()) << scene;
        EXPECT_EQ(text->text, "Screenshot not saved\nNo space left on device");
        EXPECT_EQ(renderer.captured.size(), 2u) << scene;
        // 180 frames are three seconds and the next 120 make five, so the notice has to disappear
        // somewhere between the two checks.
        for (int f = 0; f < 60 * 3; ++f) e.step();
        EXPECT_TRUE(back->activeInHierarchy()) << scene << ": still there after 3 s";
        for (int f = 0; f < 60 * 2; ++f) e.step();
        EXPECT_FALSE(back->activeInHierarchy()) << scene << ": gone after 5 s";
        renderer.captured.clear();
    }
}

}  // namespace
}  // namespace ludo
