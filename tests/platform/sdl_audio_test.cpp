#include "platform/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.hpp"
#include "support/disk_audio.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

  private:
    const char* name_;
    std::string old_;
};

// SDL's disk driver, writing the mix into a file of the test's own, removed at its end.
struct DiskDevice {
    explicit DiskDevice(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))),
          file((fs::create_directories(dir), dir / "mix.raw")),
          driver("SDL_AUDIODRIVER", "disk"),
          output("SDL_DISKAUDIOFILE", file.string()) {}
    ~DiskDevice() { fs::remove_all(dir); }
    std::vector<float> samples() const { return testing::readDiskAudio(file); }

    fs::path dir, file;
    ScopedEnv driver, output;
};

// What is mixed is heard from a device that plays it (the disk driver's file stands for one),
// not from the dummy driver, which only keeps time, nor with no device; heard() waits for a
// background opening to be over. Before any opening, the drivers asked for tell what may be.
TEST(SdlAudioOutputTest, HeardOnlyFromADeviceThatPlaysTheMix) {
    struct Case {
        const char* driver;
        bool mayBe, opens, heard;
    };
    // SDL takes the first of a list that opens.
    const Case cases[] = {{"disk", true, true, true},
                          {"DISK", true, true, true},
                          {"no_such_driver,disk", true, true, true},
                          {"dummy", false, true, false},
                          {"dummy,disk", true, true, false},
                          {"no_such_driver", false, false, false},
                          {"no_such_driver,dummy", false, true, false}};
    for (const Case& c : cases)
        for (auto opening : {SdlAudioOutput::Opening::Now, SdlAudioOutput::Opening::InBackground}) {
            SCOPED_TRACE(std::string(c.driver) +
                         (opening == SdlAudioOutput::Opening::Now ? ", now" : ", in background"));
            DiskDevice disk("ludo_heard");
            ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
            EXPECT_EQ(SdlAudioOutput::mayBeHeard(), c.mayBe);
            Engine engine;
            SdlAudioOutput out(engine, opening);
            EXPECT_EQ(out.heard(), c.heard);
            EXPECT_EQ(out.isOpen(), c.opens) << "the opening is over once heard() returns";
        }
}

TEST(SdlAudioOutputTest, UnknownDriverLeavesOneLineAndHeadlessTime) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    Engine engine;
    const auto linesBefore = engine.log().lines().size();
    {
        SdlAudioOutput out(engine);
        EXPECT_FALSE(out.isOpen());
        EXPECT_FALSE(engine.audio().deviceDriven());
        ASSERT_EQ(engine.log().lines().size(), linesBefore + 1);
        EXPECT_NE(engine.log().lines().back().find("silent"), std::string::npos)
            << engine.log().lines().back();
    }
    EXPECT_EQ(engine.log().lines().size(), linesBefore + 1);  // closing says nothing more

    // The game plays on: the frame clock still moves the voices.
    auto clip = std::make_shared<AudioClip>();
    clip->name = "bed";
    clip->setSamples(std::vector<float>(kAudioRate, 0.5f));
    auto& source = engine.createObject("Music").addComponent<AudioSource>();
    source.clip = clip;
    source.play();
    for (int i = 0; i < 6; ++i) engine.step();
    EXPECT_NEAR(source.time(), 0.1f, 1e-4);
}

TEST(SdlAudioOutputTest, DiskDriverReceivesTheMix) {
    const DiskDevice disk("ludo_audio");

    Engine engine;
    int channels = 0;
    {
        SdlAudioOutput out(engine);
        ASSERT_TRUE(out.isOpen()) << (engine.log().lines().empty() ? ""
                                                                   : engine.log().lines().back());
        EXPECT_TRUE(engine.audio().deviceDriven());
        channels = out.channels();

        auto clip = std::make_shared<AudioClip>();
        clip->name = "tone";
        std::vector<float> tone;
        for (int i = 0; i < kAudioRate / 10; ++i)  // 0.1 s of 441 Hz
            tone.push_back(
                0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 441.0 * i / kAudioRate)));
        clip->setSamples(tone);
        auto& source = engine.createObject("DiceHand").addComponent<AudioSource>();
        source.clip = clip;
        source.play();
        // The disk driver writes in real time; give up after a generous while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (source.isPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(source.isPlaying());
    }
    EXPECT_FALSE(engine.audio().deviceDriven());

    const std::vector<float> samples = disk.samples();

    ASSERT_GE(channels, 1);
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kAudioRate / 10 * channels));
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.4f, 0.01f);
    // Every channel carries the same mono mix.
    for (std::size_t i = 0; i + static_cast<std::size_t>(channels) <= samples.size();
         i += static_cast<std::size_t>(channels))
        for (int c = 1; c < channels; ++c)
            ASSERT_EQ(samples[i], samples[i + static_cast<std::size_t>(c)]);
}

TEST(SdlAudioOutputTest, BackgroundFailureIsLoggedOnceByPoll) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    Engine engine;
    const auto linesBefore = engine.log().lines().size();
    {
        SdlAudioOutput out(engine, SdlAudioOutput::Opening::InBackground);
        // The opening thread never writes the log itself: only poll() on this thread does.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!out.poll() && std::chrono::steady_clock::now() < deadline) {
            EXPECT_EQ(engine.log().lines().size(), linesBefore);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(out.poll());
        EXPECT_FALSE(out.isOpen());
        EXPECT_FALSE(engine.audio().deviceDriven());
        ASSERT_EQ(engine.log().lines().size(), linesBefore + 1);
        EXPECT_NE(engine.log().lines().back().find("silent"), std::string::npos)
            << engine.log().lines().back();
        out.poll();
        out.wait();
        EXPECT_EQ(engine.log().lines().size(), linesBefore + 1);
    }
    EXPECT_EQ(engine.log().lines().size(), linesBefore + 1);
}

// A device left for later opens when asked and not before: until then nothing is open, no
// failure is logged and the frame clock keeps the voices; asked again, it does nothing.
TEST(SdlAudioOutputTest, LaterOpensOnlyWhenAsked) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    Engine engine;
    const auto linesBefore = engine.log().lines().size();
    SdlAudioOutput out(engine, SdlAudioOutput::Opening::Later);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(out.poll());
        engine.step();
    }
    EXPECT_EQ(engine.log().lines().size(), linesBefore);
    EXPECT_FALSE(engine.audio().deviceDriven());
    ASSERT_TRUE(out.openIfLater());
    EXPECT_TRUE(out.poll());
    EXPECT_FALSE(out.isOpen());
    ASSERT_EQ(engine.log().lines().size(), linesBefore + 1);
    EXPECT_NE(engine.log().lines().back().find("silent"), std::string::npos);
    EXPECT_FALSE(out.openIfLater());
    EXPECT_EQ(engine.log().lines().size(), linesBefore + 1);
}

TEST(SdlAudioOutputTest, OnlyLaterWaitsToBeAsked) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    Engine engine;
    for (auto opening : {SdlAudioOutput::Opening::Now, SdlAudioOutput::Opening::InBackground}) {
        SdlAudioOutput out(engine, opening);
        out.wait();
        EXPECT_FALSE(out.openIfLater());
    }
    // Leaving a program before the device opened: it never opens.
    SdlAudioOutput out(engine, SdlAudioOutput::Opening::Later);
    out.leaveOpenAtExit();
    EXPECT_FALSE(out.openIfLater());
}

// A sound started before a late device is heard from where the frame clock has moved it to:
// once, neither from its start again (time counted twice would shorten it, restarting would
// lengthen it) nor dropped at the handover.
TEST(SdlAudioOutputTest, LateDeviceCarriesOnWhereFrameTimeLeftTheVoices) {
    const DiskDevice disk("ludo_late_audio");

    constexpr float kLevel = 0.25f;  // below the mixer's soft knee: passes unchanged
    constexpr int kClipFrames = kAudioRate / 2;
    Engine engine;  // a fixed step of 1/60 s
    auto clip = std::make_shared<AudioClip>();
    clip->name = "bed";
    clip->setSamples(std::vector<float>(kClipFrames, kLevel));
    auto& source = engine.createObject("Music").addComponent<AudioSource>();
    source.clip = clip;
    source.play();
    engine.step();  // at least one frame of headless time before the device can take over

    int channels = 0;
    int headlessFrames = 1;
    {
        SdlAudioOutput out(engine, SdlAudioOutput::Opening::InBackground);
        // Frames go on while the device opens, as in the game, but no more than 20 of them
        // (a third of a second), so that the clip is still playing at the handover.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!out.poll() && std::chrono::steady_clock::now() < deadline) {
            if (headlessFrames < 20) {
                engine.step();
                ++headlessFrames;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_TRUE(out.isOpen()) << (engine.log().lines().empty() ? ""
                                                                   : engine.log().lines().back());
        EXPECT_TRUE(engine.audio().deviceDriven());
        channels = out.channels();
        // Frames after the handover leave the voices to the device.
        for (int i = 0; i < 3; ++i) engine.step();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (source.isPlaying() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(source.isPlaying());
    }
    const std::vector<float> samples = disk.samples();

    ASSERT_GE(channels, 1);
    std::size_t heard = 0;
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels))
        if (std::fabs(samples[i] - kLevel) < 1.0f / 32767) ++heard;  // 16-bit samples
    // The last frame before the handover may or may not have moved the voice.
    const auto most =
        static_cast<std::size_t>(kClipFrames - (headlessFrames - 1) * kAudioRate / 60);
    const auto least = static_cast<std::size_t>(kClipFrames - headlessFrames * kAudioRate / 60);
    EXPECT_GE(heard, least);
    EXPECT_LE(heard, most);
}

}  // namespace
}  // namespace ludo
