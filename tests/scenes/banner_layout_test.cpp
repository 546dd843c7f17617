// The banner never covers the game: at every phone size the game scene's camera, its board and
// every panel stay above the banner's strip, and a restarted game's banner takes the old one's
// place.
#include <gtest/gtest.h>

#include <memory>

#include "content/house_ads.hpp"
#include "content/models.hpp"
#include "platform/camera.hpp"
#include "platform/house_ads.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

class BannerLayout : public testing::GameFixture, public ::testing::WithParamInterface<Screen> {
  protected:
    std::shared_ptr<HouseAds> ads;
    void SetUp() override {
        HouseAdsOptions o;
        o.make = content::houseAd;
        ads = std::make_shared<HouseAds>(*engine, o);
        engine->service<Advertising>().use(ads);
        engine->setScreen(GetParam());
    }
    // The network goes with the engine that it draws in.
    void TearDown() override {
        ads.reset();
        engine.reset();
    }
    GameController& gc() { return component<GameController>("GameController"); }
    float strip() const { return HouseAds::bannerRect(engine->screen()).h; }

    // Every item the scene draws (the overlay's have no source) lies above the strip and on
    // the screen.
    void expectSceneClearOfTheStrip(const char* what) {
        const Screen s = engine->screen();
        engine->ui().layout();
        for (const UiDrawItem& it : engine->ui().drawList()) {
            if (!it.source) continue;
            EXPECT_GE(it.rect.y, strip() - 0.5f) << what << ": " << it.source->name();
            EXPECT_LE(it.rect.y + it.rect.h, static_cast<float>(s.height) + 0.5f)
                << what << ": " << it.source->name();
        }
    }
};

TEST_P(BannerLayout, TheGameAndItsPanelsStayAboveTheBanner) {
    const Screen s = GetParam();
    load();
    frames(90);  // begun, the banner asked for and loaded
    ASSERT_TRUE(ads->bannerShowing());
    EXPECT_EQ(engine->sceneArea().y, strip());

    Camera* cam = engine->mainCamera();
    ASSERT_NE(cam, nullptr);
    const Rect view = cam->pixelRect();
    EXPECT_GE(view.y, strip());
    EXPECT_LE(view.y + view.h, static_cast<float>(s.height) + 0.01f);

    expectSceneClearOfTheStrip("instructions");
    gc().HideInstructions3D();
    frames(90);  // the camera has moved to where the game is played
    // The whole board is in the camera's picture, so nothing of it is under the strip.
    const content::BoardArea a = content::boardArea();
    for (Vec3 corner :
         {Vec3{a.x0, content::kBoardSurfaceY, a.z0}, Vec3{a.x1, content::kBoardSurfaceY, a.z0},
          Vec3{a.x0, content::kBoardSurfaceY, a.z1}, Vec3{a.x1, content::kBoardSurfaceY, a.z1}}) {
        const Vec3 p = cam->worldToScreenPoint(corner);
        EXPECT_TRUE(view.contains({p.x, p.y}))
            << "corner " << corner.x << "," << corner.z << " at " << p.x << "," << p.y;
    }
    expectSceneClearOfTheStrip("playing");
    gc().ShowSettingsPanel();
    expectSceneClearOfTheStrip("settings");
    gc().HideSettingsPanel();
    gc().ShowScoreBoard();
    expectSceneClearOfTheStrip("scoreboard");
    gc().ShowCredits();
    expectSceneClearOfTheStrip("credits");
    gc().HideCredits();
    gc().ShowConfirmPanel(1);
    expectSceneClearOfTheStrip("confirmation");

    // Restarted, the game asks for a banner again: one strip still, one banner drawn.
    gc().Confirm_Yes();
    frames(90);
    EXPECT_EQ(engine->sceneArea().y, strip());
    const Rect banner = HouseAds::bannerRect(s);
    int banners = 0;
    engine->ui().layout();
    for (const UiDrawItem& it : engine->ui().drawList())
        banners += !it.source && it.rect == banner ? 1 : 0;
    EXPECT_EQ(banners, 1);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, BannerLayout,
                         ::testing::Values(Screen{360, 640}, Screen{480, 854}, Screen{540, 960},
                                           Screen{600, 1024}, Screen{720, 1280}, Screen{1080, 1920},
                                           Screen{1080, 2220}),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                             return std::to_string(i.param.width) + "x" +
                                    std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace ludo
