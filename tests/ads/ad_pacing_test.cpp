// When adverts are requested and shown: the game scene's restarts, the menu's per-frame pacing,
// and the one ad component that survives scene loads. The SDK is scripted: a request loads only
// when the test says so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/mobile_ads.hpp"
#include "match/game_trace.hpp"
#include "scenes/promo_objects.hpp"
#include "support/game_fixture.hpp"
#include "support/scripted_ads.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using testing::ScriptedAds;

class AdPacing : public ::testing::Test {
  protected:
    // A quarter of a second a frame: the pacing is about tens of seconds.
    std::unique_ptr<Engine> engine = [] {
        EngineOptions o = testing::headlessOptions();
        o.step = 0.25f;
        return std::make_unique<Engine>(o);
    }();
    std::shared_ptr<ScriptedAds> sdk = std::make_shared<ScriptedAds>();
    std::vector<nlohmann::json> trace;

    void SetUp() override {
        engine->service<Advertising>().use(sdk);
        engine->service<GameTrace>().sink = [this](const nlohmann::json& j) { trace.push_back(j); };
        config().AdInterval = 60;
    }
    MatchConfig& config() { return engine->service<MatchConfig>(); }
    void runUntil(float t) {
        while (engine->now() < t) engine->step();
    }
    GameController& gameController() {
        return *engine->find("GameController")->getComponent<GameController>();
    }
    // Confirms a restart from the settings panel, runs the frame that loads the scene and the
    // one in which it begins.
    void restart() {
        gameController().ShowConfirmPanel(1);
        gameController().Confirm_Yes();
        engine->step();
        engine->step();
    }
    int traced(const std::string& event, const std::string& kind) const {
        return static_cast<int>(
            std::count_if(trace.begin(), trace.end(), [&](const nlohmann::json& j) {
                return j.value("event", "") == event && j.value("kind", "") == kind;
            }));
    }
};

// The first interstitial of a run comes at the first restart; the next ones at most once an
// interval, however often the player restarts.
TEST_F(AdPacing, RestartsShowTheFirstAdvertThenAtMostOnePerInterval) {
    scenes::registerAll(*engine);
    engine->loadSceneNow("LudoGame");
    engine->step();  // the game scene begins: a banner, then an interstitial
    ASSERT_EQ(sdk->loads.size(), 2u);
    EXPECT_EQ(sdk->loads[0]->format, AdFormat::Banner);
    EXPECT_EQ(sdk->loads[1]->format, AdFormat::Interstitial);
    sdk->finishLatest(AdFormat::Interstitial);

    runUntil(10);
    const float firstAt = engine->now();
    restart();
    EXPECT_EQ(sdk->shows(), 1);
    EXPECT_EQ(config().AdCount, 1);
    EXPECT_FLOAT_EQ(config().AdTime, firstAt);
    EXPECT_EQ(engine->log().count("Displaying ads"), 1);
    EXPECT_EQ(traced("ad_shown", "interstitial"), 1);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 2)
        << "the restarted scene asks for the next one";
    sdk->finishLatest(AdFormat::Interstitial);

    runUntil(40);
    restart();
    EXPECT_EQ(sdk->shows(), 1) << "inside the interval";
    EXPECT_EQ(config().AdCount, 1);
    EXPECT_FLOAT_EQ(config().AdTime, firstAt);
    EXPECT_EQ(engine->log().count("Displaying ads"), 1);
    sdk->finishLatest(AdFormat::Interstitial);

    runUntil(75);
    const float secondAt = engine->now();
    restart();
    EXPECT_EQ(sdk->shows(), 2);
    EXPECT_EQ(config().AdCount, 2);
    EXPECT_FLOAT_EQ(config().AdTime, secondAt);
    EXPECT_EQ(traced("ad_shown", "interstitial"), 2);
    EXPECT_EQ(traced("ad_request", "banner"), 4) << "every begin of the game scene";
    EXPECT_EQ(traced("ad_request", "interstitial"), 4);
}

// With nothing loaded, the pacing says so in the log and changes nothing.
TEST_F(AdPacing, DisplayAdWithNothingLoadedChangesNothing) {
    scenes::registerAll(*engine);
    engine->loadSceneNow("LudoGame");
    engine->step();
    gameController().DisplayAd();
    EXPECT_EQ(engine->log().count("Displaying ads"), 1);
    EXPECT_EQ(sdk->shows(), 0);
    EXPECT_EQ(config().AdCount, 0);
    EXPECT_EQ(config().AdTime, 0);
    // A request that failed is never shown, at any later restart.
    sdk->finishLatest(AdFormat::Interstitial, false);
    runUntil(5);
    gameController().DisplayAd();
    EXPECT_EQ(engine->log().count("Displaying ads"), 2);
    EXPECT_EQ(sdk->shows(), 0);
    EXPECT_EQ(config().AdCount, 0);
}

// A stand-in for the menu scene: its onFrame is the menu's advert pacing.
class MenuFrame : public ComponentOf<MenuFrame> {
  public:
    void onFrame() override {
        double wake = 0;
        menuAdPacing(engine(), wake);
    }
};

class MenuPacing : public AdPacing {
  protected:
    void SetUp() override {
        AdPacing::SetUp();
        engine->registerScene("Menu", [](Engine& e) {
            scenes::addAdManager(e);
            e.createObject("Menu").addComponent<MenuFrame>();
        });
        engine->loadSceneNow("Menu");
    }
    int menuRequests() const { return engine->log().count("Adloaded in Update main menu script"); }
};

TEST_F(MenuPacing, FirstAdvertIsRequestedOnceTheIntervalHasPassedAndShownWhenLoaded) {
    runUntil(59.5f);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 0) << "nothing during the first interval";
    EXPECT_EQ(menuRequests(), 0);
    runUntil(60);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 1)
        << "the first due frame requests instead of showing";
    EXPECT_EQ(menuRequests(), 1);
    EXPECT_EQ(sdk->shows(), 0);
    runUntil(70);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 1) << "requested once while it loads";
    EXPECT_EQ(menuRequests(), 1);
    EXPECT_TRUE(config().Adloaded);

    sdk->finishLatest(AdFormat::Interstitial);
    engine->step();
    const float shownAt = engine->now();
    EXPECT_EQ(sdk->shows(), 1) << "shown in the first frame after it loaded";
    EXPECT_EQ(config().AdCount, 1);
    EXPECT_FLOAT_EQ(config().AdTime, shownAt);
    EXPECT_FALSE(config().Adloaded);

    // The next one is due an interval after that show, and is requested only then.
    runUntil(shownAt + 59.5f);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 1);
    runUntil(shownAt + 60);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 2);
    EXPECT_EQ(menuRequests(), 2);
    EXPECT_EQ(sdk->shows(), 1);
}

// A request that never loads leaves the menu waiting for it: no advert and no second request,
// until some other request (the game scene's) brings one.
TEST_F(MenuPacing, AFailedLoadIsNotRequestedAgain) {
    runUntil(60);
    ASSERT_EQ(sdk->requests(AdFormat::Interstitial), 1);
    sdk->finishLatest(AdFormat::Interstitial, false);
    runUntil(200);
    EXPECT_EQ(sdk->requests(AdFormat::Interstitial), 1);
    EXPECT_EQ(menuRequests(), 1);
    EXPECT_EQ(sdk->shows(), 0);
    EXPECT_EQ(config().AdCount, 0);
}

// The first "AdManager" stays for the whole run; the copy that every later load brings removes
// itself before it begins.
TEST_F(AdPacing, ASecondAdManagerRemovesItself) {
    scenes::registerAll(*engine);
    engine->loadSceneNow("LudoGame");
    engine->step();
    MobileAdsScript* first = findAdComponent(*engine);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i) {
        engine->loadScene("LudoGame");
        engine->step();  // loads at the end of this frame; the copy's onCreate runs then
        engine->step();
    }
    EXPECT_EQ(findAdComponent(*engine), first);
    EXPECT_EQ(MobileAdsScript::instance(*engine), &first->object());
    int managers = 0;
    for (SceneObject* r : engine->roots()) managers += r->name() == "AdManager" ? 1 : 0;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(sdk->initialized, 1) << "the SDK is initialised once, by the first component";
    EXPECT_EQ(sdk->appId, first->AppID_Andriod);
    // Every game scene's begin still reaches the surviving component.
    EXPECT_EQ(sdk->requests(AdFormat::Banner), 4);
    EXPECT_EQ(sdk->unitIds.front(), first->bannerID_Android);
}

}  // namespace
}  // namespace ludo
