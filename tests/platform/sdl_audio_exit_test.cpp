// A device left open at exit stays with the process's sound subsystem until the end, so this
// test has a program of its own: the others in one process would find that subsystem taken.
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

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "support/disk_audio.hpp"

namespace ludo {
namespace {

namespace fs = std::filesystem;

// Left open at exit, the device mixes no more: what it plays afterwards is silence, while the
// tone it was playing would have gone on, and the frame clock has the voices again.
TEST(SdlAudioOutputTest, LeftOpenAtExitTheDeviceMixesNoMore) {
    const fs::path dir =
        fs::temp_directory_path() / ("ludo_audio_exit_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.string().c_str(), 1);
    Engine engine;
    auto out = std::make_unique<SdlAudioOutput>(engine);
    ASSERT_TRUE(out->isOpen());
    auto clip = std::make_shared<AudioClip>();
    clip->name = "long tone";
    std::vector<float> tone;
    for (int i = 0; i < kAudioRate * 3; ++i)
        tone.push_back(0.5f *
                       static_cast<float>(std::sin(2 * std::numbers::pi * 441.0 * i / kAudioRate)));
    clip->setSamples(tone);
    auto& source = engine.createObject("DiceHand").addComponent<AudioSource>();
    source.clip = clip;
    source.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    out->leaveOpenAtExit();
    EXPECT_FALSE(engine.audio().deviceDriven());
    const size_t atLeave = testing::readDiskAudio(file).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<float> samples = testing::readDiskAudio(file);
    out.reset();
    fs::remove_all(dir);
    ASSERT_GT(atLeave, 0u);
    float before = 0;
    for (size_t i = 0; i < atLeave; ++i) before = std::max(before, std::fabs(samples[i]));
    EXPECT_NEAR(before, 0.5f, 0.02f) << "the tone played before";
    // A buffer or two may have been mixed already when the device was left.
    const size_t settled = atLeave + static_cast<size_t>(kAudioRate / 10) * 2;
    ASSERT_GT(samples.size(), settled) << "the device went on writing";
    for (size_t i = settled; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0.0f) << "sample " << i;
    EXPECT_TRUE(source.isPlaying()) << "the tone had far to go";
}

}  // namespace
}  // namespace ludo
