// Content made late, as on a page: clips first with their lengths alone and their samples
// from makeLate(), the interface's pictures when first looked up. A program of its own, since
// the content is made once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "content/icons.hpp"
#include "content/making.hpp"
#include "content/sounds.hpp"
#include "content/sprites.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/sprites.hpp"

namespace ludo::content {
namespace {

struct Late : ::testing::Environment {
    void SetUp() override { setMaking({.late = true}); }
};
const auto* const late = ::testing::AddGlobalTestEnvironment(new Late);

TEST(MakingLate, ClipsGetTheirSamplesBetweenFrames) {
    const std::vector<ClipRef (*)()> makers = {click,    dieHit, six,     step, beaten,
                                               homeward, goal,   allHome, pop,  musicLoop};
    std::vector<ClipRef> clips;
    for (auto make : makers) clips.push_back(make());
    for (const ClipRef& clip : clips) {
        SCOPED_TRACE(clip->name);
        EXPECT_FALSE(clip->empty());
        EXPECT_TRUE(clip->silent());
    }
    EXPECT_EQ(musicLoop()->frames, 640000u);
    int pieces = 0;
    while (makeLate()) ++pieces;
    // A piece a clip, but the music's eight bars and its finish.
    EXPECT_EQ(pieces, static_cast<int>(makers.size()) - 1 + 8 + 1);
    for (size_t i = 0; i < makers.size(); ++i) {
        const ClipRef& clip = clips[i];
        SCOPED_TRACE(clip->name);
        // The same clip, which whoever took it before now plays whole.
        EXPECT_EQ(makers[i](), clip);
        EXPECT_FALSE(clip->silent());
        ASSERT_EQ(clip->pcm.size(), clip->frames);
        int loudest = 0;
        for (int16_t v : clip->pcm) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        EXPECT_GT(loudest, 32767 / 4);
    }
    EXPECT_FALSE(makeLate());
}

TEST(MakingLate, InterfacePicturesArePaintedWhenFirstLookedUp) {
    Engine engine;
    registerSprites(engine);
    const SpriteRegistry& reg = engine.service<SpriteRegistry>();
    const auto all = iconMakers();
    ASSERT_GT(all.size(), 20u);
    const std::shared_ptr<const Texture> settings = reg.find("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->width, kIconSize);
    EXPECT_EQ(settings->pixels.size(), static_cast<size_t>(kIconSize * kIconSize * 4));
    // Painted once per process: a second engine's registry, and icons(), hand out the same.
    Engine other;
    registerSprites(other);
    EXPECT_EQ(other.service<SpriteRegistry>().find("settings"), settings);
    int painted = 0;
    while (engine.service<SpriteRegistry>().paintOne()) ++painted;
    EXPECT_EQ(painted, static_cast<int>(all.size()) - 1);
    for (const auto& [name, texture] : icons()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(reg.find(name), texture);
        EXPECT_FALSE(texture->pixels.empty());
    }
}

}  // namespace
}  // namespace ludo::content
