// Adverts over a whole run with the game's own house adverts: the menu starts a game without an
// advert, a restart shows the interstitial that loaded and the player closes it, a return to
// the menu inside the interval shows none, and the menu shows the next ones once the interval
// is over.
#include <gtest/gtest.h>

#include <memory>

#include "content/house_ads.hpp"
#include "platform/house_ads.hpp"
#include "platform/ui.hpp"
#include "scenes/scene_settings.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

class AdvertRoundTrip : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = [] {
        EngineOptions o = testing::headlessOptions();
        o.step = 0.1f;
        return std::make_unique<Engine>(o);
    }();
    HouseAds* ads = nullptr;

    void SetUp() override {
        HouseAdsOptions o;
        o.make = content::houseAd;
        auto net = std::make_shared<HouseAds>(*engine, o);
        ads = net.get();
        engine->service<Advertising>().use(net);
        engine->service<scenes::SceneSettings>().adInterval = 20;
        scenes::registerAll(*engine);
    }
    MatchConfig& config() { return engine->service<MatchConfig>(); }
    void runUntil(float t) {
        while (engine->now() < t - 1e-4f) engine->step();
    }
    void click(const std::string& name) {
        SceneObject* o = engine->find(name);
        ASSERT_NE(o, nullptr) << name;
        o->getComponent<Button>()->click();
    }
    GameController& gc() { return *engine->find("GameController")->getComponent<GameController>(); }
    void closeTheAdvert() {
        runUntil(engine->now() + 2.1f);
        const auto close = ads->closeButton(engine->screen());
        ASSERT_TRUE(close);
        engine->input().queueTap({close->x + close->w / 2, close->y + close->h / 2});
        engine->step();
        ASSERT_FALSE(ads->interstitialShowing());
    }
};

TEST_F(AdvertRoundTrip, MenuGameRestartMenu) {
    engine->loadSceneNow("Menu_Ludo");
    runUntil(5);
    EXPECT_EQ(config().AdInterval, 20) << "the menu's setting";
    click("Single_Player");
    for (int i = 0; i < 30; ++i) {
        engine->step();
        EXPECT_FALSE(ads->interstitialShowing()) << "starting a game shows no advert by itself";
    }
    ASSERT_NE(engine->find("GameController"), nullptr);
    EXPECT_TRUE(ads->bannerShowing());

    gc().ShowConfirmPanel(1);
    gc().Confirm_Yes();
    EXPECT_TRUE(ads->interstitialShowing()) << "the first restart of the run";
    const float shownAt = config().AdTime;
    EXPECT_EQ(config().AdCount, 1);
    closeTheAdvert();
    runUntil(engine->now() + 2);

    gc().ShowConfirmPanel(2);
    gc().Confirm_Yes();
    EXPECT_FALSE(ads->interstitialShowing()) << "back to the menu inside the interval";
    engine->step();
    ASSERT_NE(engine->find("MenuController"), nullptr);
    runUntil(shownAt + 19.9f);
    EXPECT_FALSE(ads->interstitialShowing());
    // The restarted game's interstitial loaded and was never shown: the menu shows it as soon
    // as the interval is over, without a request of its own.
    runUntil(shownAt + 20.05f);
    EXPECT_TRUE(ads->interstitialShowing());
    EXPECT_EQ(config().AdCount, 2);
    EXPECT_EQ(engine->log().count("Adloaded in Update main menu script"), 0);
    const float menuShownAt = config().AdTime;
    closeTheAdvert();
    // The next one the menu asks for itself, once another interval is over, and shows it when
    // it has loaded.
    runUntil(menuShownAt + 19.9f);
    EXPECT_EQ(engine->log().count("Adloaded in Update main menu script"), 0);
    runUntil(menuShownAt + 20.05f);
    EXPECT_EQ(engine->log().count("Adloaded in Update main menu script"), 1);
    EXPECT_FALSE(ads->interstitialShowing());
    runUntil(menuShownAt + 21.2f);
    EXPECT_TRUE(ads->interstitialShowing());
    EXPECT_EQ(config().AdCount, 3);
    closeTheAdvert();
    EXPECT_EQ(engine->log().count("Adloaded in Update main menu script"), 1);
}

}  // namespace
}  // namespace ludo
