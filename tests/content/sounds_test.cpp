#include "content/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace ludo::content {
namespace {

struct ClipCase {
    const char* name;
    ClipRef (*make)();
    float minSeconds;
    float maxSeconds;
};

const ClipCase kClips[] = {
    {"click", click, 0.01f, 0.2f},      {"dieHit", dieHit, 0.03f, 0.3f},
    {"six", six, 0.3f, 1.5f},           {"step", step, 0.03f, 0.3f},
    {"beaten", beaten, 0.15f, 1.0f},    {"goal", goal, 0.3f, 1.5f},
    {"homeward", homeward, 0.3f, 1.0f}, {"allHome", allHome, 0.8f, 2.5f},
    {"pop", pop, 0.02f, 0.3f},          {"music", musicLoop, 8.0f, 16.0f},
};

std::vector<float> valuesOf(const AudioClip& c) {
    std::vector<float> v;
    for (std::size_t i = 0; i < c.pcm.size(); ++i) v.push_back(c.sample(i));
    return v;
}

float peakOf(const AudioClip& c) {
    float peak = 0;
    for (float s : valuesOf(c)) peak = std::max(peak, std::fabs(s));
    return peak;
}

TEST(SoundsTest, EveryClipIsAudibleBoundedAndCentred) {
    std::set<std::string> names;
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        const ClipRef clip = c.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, c.name);
        names.insert(clip->name);
        EXPECT_EQ(c.make(), clip) << "made again instead of shared";
        ASSERT_FALSE(clip->empty());
        ASSERT_FALSE(clip->silent());
        EXPECT_EQ(clip->pcm.size(), clip->frames);
        EXPECT_GE(clip->length(), c.minSeconds);
        EXPECT_LE(clip->length(), c.maxSeconds);

        const std::vector<float> samples = valuesOf(*clip);
        const float peak = peakOf(*clip);
        EXPECT_GT(peak, 0.3f);
        // Headroom, so that a few sounds at once stay below the mixer's clipping knee.
        EXPECT_LE(peak, 0.7f);
        const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) /
                            static_cast<double>(samples.size());
        EXPECT_LT(std::fabs(mean), 0.002);
    }
    EXPECT_EQ(names.size(), std::size(kClips));
}

TEST(SoundsTest, ShortSoundsStartAndEndWithoutAClick) {
    for (const ClipCase& c : kClips) {
        if (std::string(c.name) == "music") continue;
        SCOPED_TRACE(c.name);
        const ClipRef clip = c.make();
        const float peak = peakOf(*clip);
        EXPECT_LT(std::fabs(clip->sample(0)), 0.02f * peak);
        EXPECT_LT(std::fabs(clip->sample(clip->frames - 1)), 0.02f * peak);
    }
}

TEST(SoundsTest, MusicRunsOnThroughTheWrapWithoutASeam) {
    const std::vector<float> s = valuesOf(*musicLoop());
    const auto n = static_cast<long>(s.size());
    auto at = [&](long i) { return s[static_cast<std::size_t>((i % n + n) % n)]; };
    // The wave's bend: a note cut off at the end, or one starting from nowhere, shows as a kink.
    auto bend = [&](long i) { return std::fabs(at(i) - 2 * at(i - 1) + at(i - 2)); };
    // Across the wrap the music bends no more than anywhere within 10 ms of it, and the step
    // from the last sample to the first is no bigger than the steps around it.
    float localBend = 0, localStep = 0;
    for (long i = -441; i < 441; ++i) {
        if (i != 0) localStep = std::max(localStep, std::fabs(at(i) - at(i - 1)));
        if (i != 0 && i != 1) localBend = std::max(localBend, bend(i));
    }
    EXPECT_LE(std::fabs(at(0) - at(-1)), localStep);
    EXPECT_LE(bend(0), localBend);
    EXPECT_LE(bend(1), localBend);

    // The music never drops out: every half second carries sound.
    const std::size_t window = kAudioRate / 2;
    for (std::size_t start = 0; start + window <= s.size(); start += window) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) energy += double(s[i]) * s[i];
        EXPECT_GT(std::sqrt(energy / window), 0.03) << "at " << double(start) / kAudioRate << " s";
    }
}

}  // namespace
}  // namespace ludo::content
