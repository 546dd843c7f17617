// Content made for a process that has no window and no sound device: pictures with their sizes
// and no pixels, clips with their lengths and no samples, and a game that plays as before.
// A program of its own, since the content is made once per process.
#include "content/making.hpp"

#include <gtest/gtest.h>

#include "content/house_ads.hpp"
#include "content/icons.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/sprites.hpp"
#include "support/game_fixture.hpp"

namespace ludo::content {
namespace {

struct Unpainted : ::testing::Environment {
    void SetUp() override { setMaking({.pictures = false, .sound = false}); }
};
const auto* const unpainted = ::testing::AddGlobalTestEnvironment(new Unpainted);

TEST(MakingNothingToShow, PicturesKeepTheirNamesAndSizes) {
    struct Case {
        std::shared_ptr<const Texture> texture;
        const char* name;
        int width, height;
    };
    const Case cases[] = {{boardTexture(), "board", 1024, 1024},
                          {tableTexture(), "table", 512, 512},
                          {dieTexture(), "die", 384, 256},
                          {houseAd(AdFormat::Interstitial, 0).picture, "house interstitial",
                           kHouseAdPictureSize, kHouseAdPictureSize}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.texture->name, c.name);
        EXPECT_EQ(c.texture->width, c.width);
        EXPECT_EQ(c.texture->height, c.height);
        EXPECT_TRUE(c.texture->pixels.empty());
        EXPECT_TRUE(c.texture->mipLevels.empty());
    }
    const auto all = icons();
    ASSERT_GT(all.size(), 20u);
    for (const auto& [name, t] : all) {
        SCOPED_TRACE(name);
        EXPECT_EQ(t->name, name);
        EXPECT_EQ(t->width, name == "panel" ? kPanelSize : kIconSize);
        EXPECT_EQ(t->height, t->width);
        EXPECT_TRUE(t->pixels.empty());
    }
}

TEST(MakingNothingToShow, ClipsKeepTheirLengths) {
    // The music loop is exactly eight bars of 80000 samples.
    EXPECT_EQ(musicLoop()->frames, 640000u);
    for (ClipRef (*make)() :
         {click, dieHit, six, step, beaten, homeward, goal, allHome, pop, musicLoop}) {
        const ClipRef clip = make();
        SCOPED_TRACE(clip->name);
        EXPECT_FALSE(clip->empty());
        EXPECT_TRUE(clip->silent());
        EXPECT_TRUE(clip->pcm.empty());
    }
    EXPECT_NEAR(click()->length(), 0.045f, 1.0f / kAudioRate);
    EXPECT_NEAR(allHome()->length(), 1.7f, 1.0f / kAudioRate);
}

class MakingNothingToShowGame : public testing::GameFixture {};

// The game reads nothing of the pixels or samples: its scene is built, the music plays and
// keeps time, and the computers throw the die, which knocks on the board.
TEST_F(MakingNothingToShowGame, PlaysWithSizesAndLengthsAlone) {
    setPlayers(MenuPlayerType::CPU, MenuPlayerType::CPU, MenuPlayerType::None,
               MenuPlayerType::None);
    load();
    EXPECT_TRUE(engine->service<SpriteRegistry>().has("dice1"));
    SceneObject* music = engine->find("Music");
    ASSERT_NE(music, nullptr);
    auto* source = music->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    frames(60);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 1.0f, 0.05f);
    EXPECT_EQ(engine->audio().playCount("music"), 1);
    const int throwsBefore = engine->audio().playCount("dieHit");
    frames(60 * 60);
    EXPECT_GT(engine->audio().playCount("dieHit"), throwsBefore)
        << "the die never knocked on the board";
}

}  // namespace
}  // namespace ludo::content
