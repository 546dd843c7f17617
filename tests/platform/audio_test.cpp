#include "platform/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace ludo {
namespace {

// What a mix of a voice or two of 16-bit samples may be off from their exact values.
constexpr float kPcm = 2.0f / 32767;

ClipRef constantClip(std::string name, float value, std::size_t frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->setSamples(std::vector<float>(frames, value));
    return c;
}

// Sample i holds (i + 1) / 1000: any output sample tells which clip sample it came from.
ClipRef rampClip(std::string name, std::size_t frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    std::vector<float> values;
    for (std::size_t i = 0; i < frames; ++i) values.push_back(static_cast<float>(i + 1) / 1000.0f);
    c->setSamples(values);
    return c;
}

class AudioTest : public ::testing::Test {
  protected:
    AudioSource& makeSource(const std::string& name) {
        return engine.createObject(name).addComponent<AudioSource>();
    }
    std::vector<float> mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames), -7.0f);  // mix must overwrite
        std::lock_guard guard(audio().lock());
        audio().mix(out.data(), frames);
        return out;
    }
    AudioSystem& audio() { return engine.audio(); }

    Engine engine;
};

struct GainCase {
    const char* what;
    float volume;
    bool mute;
    bool oneShot;
    float oneShotScale;
    float master;
    float expected;  // of a 0.4 clip; all below the clipping knee
};

TEST_F(AudioTest, OutputLevelIsClipTimesVolumeScaleAndMaster) {
    const GainCase cases[] = {
        {"full", 1, false, false, 1, 1, 0.4f},
        {"half volume", 0.5f, false, false, 1, 1, 0.2f},
        {"muted", 1, true, false, 1, 1, 0.0f},
        {"muted one-shot", 1, true, true, 1, 1, 0.0f},
        {"one-shot scale", 1, false, true, 0.25f, 1, 0.1f},
        {"all three", 0.5f, false, true, 0.5f, 0.5f, 0.05f},
        {"master", 1, false, false, 1, 0.25f, 0.1f},
        {"volume above 1 is clamped", 3, false, false, 1, 1, 0.4f},
        {"negative volume is clamped", -1, false, false, 1, 1, 0.0f},
    };
    const ClipRef clip = constantClip("tone", 0.4f, 1000);
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource& s = makeSource(c.what);
        s.setVolume(c.volume);
        s.setMute(c.mute);
        audio().masterVolume = c.master;
        if (c.oneShot) {
            s.playOneShot(clip, c.oneShotScale);
        } else {
            s.clip = clip;
            s.play();
        }
        for (float v : mix(64)) ASSERT_NEAR(v, c.expected, kPcm);
        s.stop();
        audio().detach(s);
    }
}

TEST_F(AudioTest, MutedSourceKeepsItsPlaceInTheClip) {
    AudioSource& s = makeSource("Music");
    s.clip = rampClip("ramp", 1000);
    s.setMute(true);
    s.play();
    for (float v : mix(100)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 100.0f / kAudioRate);
    s.setMute(false);
    const auto out = mix(3);
    EXPECT_NEAR(out[0], 0.101f, kPcm);
    EXPECT_NEAR(out[2], 0.103f, kPcm);
}

TEST_F(AudioTest, VoicesAreSummedAndEachEndsOnItsOwn) {
    AudioSource& music = makeSource("Music");
    AudioSource& sfx = makeSource("DiceHand");
    music.clip = constantClip("bed", 0.2f, 1000);
    music.play();
    sfx.playOneShot(constantClip("blip", 0.1f, 10));
    sfx.playOneShot(constantClip("blip2", 0.05f, 5));
    const auto out = mix(20);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], 0.35f, kPcm) << i;
    for (int i = 5; i < 10; ++i) EXPECT_NEAR(out[i], 0.3f, kPcm) << i;
    for (int i = 10; i < 20; ++i) EXPECT_NEAR(out[i], 0.2f, kPcm) << i;
    // One-shots are not "the clip playing", and stop() leaves them alone.
    sfx.playOneShot(constantClip("blip", 0.1f, 10));
    EXPECT_FALSE(sfx.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_NEAR(mix(1)[0], 0.1f, kPcm);
}

TEST_F(AudioTest, PlayRestartsTheMainClipInsteadOfLayeringIt) {
    AudioSource& s = makeSource("Music");
    s.clip = rampClip("ramp", 1000);
    s.play();
    mix(50);
    s.play();
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    EXPECT_NEAR(mix(1)[0], 0.001f, kPcm);  // one voice from the start, not two summed
}

TEST_F(AudioTest, LoopingClipWrapsAndSingleClipEnds) {
    AudioSource& looped = makeSource("Looped");
    looped.clip = rampClip("ramp", 10);
    looped.loop = true;
    looped.play();
    const auto out = mix(25);
    for (int i = 0; i < 25; ++i)
        EXPECT_NEAR(out[i], static_cast<float>(i % 10 + 1) / 1000, kPcm) << i;
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_FLOAT_EQ(looped.time(), 5.0f / kAudioRate);
    looped.stop();

    AudioSource& once = makeSource("Once");
    once.clip = rampClip("ramp", 10);
    once.play();
    const auto single = mix(25);
    EXPECT_NEAR(single[9], 0.010f, kPcm);
    for (int i = 10; i < 25; ++i) EXPECT_EQ(single[i], 0.0f) << i;
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0f);
}

TEST_F(AudioTest, LoudSumsAreBentIntoRangeKeepingOrderAndSign) {
    AudioSource& s = makeSource("Loud");
    auto peakOf = [&](float value, int copies) {
        // Different clips: the same clip started twice in one frame is heard once.
        for (int i = 0; i < copies; ++i) s.playOneShot(constantClip("loud", value, 4));
        return mix(4)[0];
    };
    const float justOver = peakOf(0.6f, 1);
    const float sum = peakOf(0.9f, 2);
    const float huge = peakOf(0.9f, 6);
    const float negative = peakOf(-0.9f, 6);
    EXPECT_GT(justOver, 0.5f);
    EXPECT_LT(justOver, 0.6f);
    EXPECT_GT(sum, justOver);
    EXPECT_LT(sum, 1.0f);
    EXPECT_GT(huge, sum);
    EXPECT_LE(huge, 1.0f);
    EXPECT_FLOAT_EQ(negative, -huge);
}

// A control that runs several operations starts the same click several times in one frame;
// it is heard once (copies in step only add up to a louder, clipped sound), while a click in
// the next frame, or another clip, is a sound of its own. Every play is recorded.
TEST_F(AudioTest, TheSameOneShotTwiceInAFrameIsHeardOnce) {
    AudioSource& s = makeSource("Menu");
    const ClipRef click = constantClip("click", 0.1f, 1000);
    s.playOneShot(click);
    s.playOneShot(click);
    EXPECT_NEAR(mix(1)[0], 0.1f, kPcm);
    EXPECT_EQ(audio().playCount("click"), 2);
    s.playOneShot(constantClip("other", 0.05f, 1000));
    EXPECT_NEAR(mix(1)[0], 0.15f, kPcm);
    engine.step();
    s.playOneShot(click);
    EXPECT_NEAR(mix(1)[0], 0.25f, kPcm) << "a click of a later frame adds up";
}

// A clip made without its samples (a run with no sound device) is played and recorded, keeps
// time for its whole length and mixes as silence, beside a voice that is heard.
TEST_F(AudioTest, AClipWithoutSamplesPlaysSilentlyForItsLength) {
    auto silentClip = std::make_shared<AudioClip>();
    silentClip->name = "unheard";
    silentClip->frames = 1000;
    ASSERT_TRUE(silentClip->silent());
    AudioSource& s = makeSource("Music");
    s.clip = silentClip;
    s.play();
    EXPECT_EQ(audio().playCount("unheard"), 1);
    EXPECT_TRUE(s.isPlaying());
    makeSource("DiceHand").playOneShot(constantClip("heard", 0.2f, 1000));
    const std::vector<float> out = mix(600);
    for (float v : out) ASSERT_NEAR(v, 0.2f, kPcm);
    EXPECT_FLOAT_EQ(s.time(), 600.0f / kAudioRate);
    mix(400);
    EXPECT_FALSE(s.isPlaying()) << "ran past its length";
}

TEST_F(AudioTest, HeadlessTimeFollowsTheFrameClock) {
    AudioSource& s = makeSource("DiceHand");
    // 0.49 s: done between the 29th and the 30th frame, with no rounding at stake.
    s.clip = constantClip("shortish", 0.1f, kAudioRate * 49 / 100);
    s.play();
    for (int i = 0; i < 29; ++i) engine.step();  // 1/60 s each
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 29.0f / 60.0f, 1e-4);
    engine.step();
    EXPECT_FALSE(s.isPlaying());

    s.loop = true;
    s.play();
    audio().advance(0.7f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.21f, 1e-4);

    // A one-shot is dropped when it has run its length.
    s.playOneShot(constantClip("blip", 0.3f, 441));  // 10 ms
    audio().advance(0.005f);
    EXPECT_NEAR(mix(1)[0], 0.4f, kPcm);
    audio().advance(0.006f);
    EXPECT_NEAR(mix(1)[0], 0.1f, kPcm);
}

TEST_F(AudioTest, WithADeviceOnlyTheMixMovesTime) {
    AudioSource& s = makeSource("Music");
    s.clip = constantClip("bed", 0.1f, kAudioRate);
    s.play();
    audio().setDeviceDriven(true);
    audio().advance(0.5f);
    EXPECT_EQ(s.time(), 0.0f);
    mix(441);
    EXPECT_FLOAT_EQ(s.time(), 0.01f);
    audio().setDeviceDriven(false);
}

TEST_F(AudioTest, PlaysAreRecordedWithClipObjectTimeAndKind) {
    AudioSource& dice = makeSource("DiceHand");
    AudioSource& music = makeSource("Music");
    const ClipRef step = constantClip("step", 0.1f, 100);
    for (int i = 0; i < 3; ++i) engine.step();
    const float t = engine.now();
    ASSERT_GT(t, 0.0f);
    dice.playOneShot(step);
    dice.setMute(true);  // a muted source still plays, silently
    dice.playOneShot(step, 0.5f);
    music.clip = constantClip("music", 0.1f, 100);
    music.play();

    const auto& plays = audio().plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "step");
    EXPECT_EQ(plays[0].object, "DiceHand");
    EXPECT_EQ(plays[0].time, t);
    EXPECT_TRUE(plays[0].oneShot);
    EXPECT_EQ(plays[2].clip, "music");
    EXPECT_EQ(plays[2].object, "Music");
    EXPECT_FALSE(plays[2].oneShot);
    EXPECT_EQ(audio().playCount("step"), 2);
    EXPECT_EQ(audio().playCount("music"), 1);
    EXPECT_EQ(audio().playCount("six"), 0);
    audio().clearPlays();
    EXPECT_EQ(audio().playCount("step"), 0);
}

TEST_F(AudioTest, NothingPlaysWithoutAClipOrFromASourceThatIsOff) {
    AudioSource& s = makeSource("Speaker");
    s.play();  // no clip
    s.playOneShot(nullptr);
    s.clip = constantClip("tone", 0.3f, 100);
    s.setEnabled(false);
    s.play();
    s.playOneShot(s.clip);
    EXPECT_TRUE(audio().plays().empty());
    EXPECT_EQ(mix(1)[0], 0.0f);

    s.setEnabled(true);
    s.play();
    ASSERT_TRUE(s.isPlaying());
    s.object().setActive(false);  // turning off stops the clip
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, DestroyedSourceFallsSilentAndLeavesOthersPlaying) {
    SceneObject& die = engine.createObject("diceClone");
    AudioSource& hit = die.addComponent<AudioSource>();
    hit.clip = constantClip("loop", 0.25f, 100);
    hit.loop = true;
    hit.play();
    hit.playOneShot(constantClip("hit", 0.125f, 1000));
    AudioSource& music = makeSource("Music");
    music.clip = constantClip("music", 0.0625f, 1000);
    music.play();
    EXPECT_NEAR(mix(1)[0], 0.4375f, kPcm);

    engine.destroy(die);
    engine.step();  // objects go at the end of the frame
    ASSERT_EQ(engine.find("diceClone"), nullptr);
    for (float v : mix(50)) ASSERT_NEAR(v, 0.0625f, kPcm);
    EXPECT_TRUE(music.isPlaying());
}

}  // namespace
}  // namespace ludo
