// The more-games panels and their links for each store platform, and the share and rate
// buttons, in the game scene.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/camera.hpp"
#include "platform/links.hpp"
#include "platform/ui.hpp"
#include "promo/more_games.hpp"
#include "promo/share_and_rate.hpp"
#include "promo/store_links.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using promo::SiblingGame;
using promo::Store;

class Promo : public testing::GameFixture {
  protected:
    std::vector<std::string> opened;
    void SetUp() override {
        engine->service<Links>().opener = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    void begin(StorePlatform p) {
        config().platform = p;
        load();
        engine->step();
    }
    MoreGames& moreGames() { return component<MoreGames>("MoreGames"); }
};

struct PlatformCase {
    StorePlatform platform;
    const char* panel;                 // the panel MoreGames uses
    std::vector<std::string> dynamic;  // what URLmoreGames_Dyn opens
};

// Each store platform picks its panel and its all-games page; 0 (no menu has set it) keeps the
// scene's panel, opens nothing and says so in the log.
TEST_F(Promo, EachPlatformValueOpensItsOwnStoreAndZeroOpensNothing) {
    const std::vector<PlatformCase> cases{
        {StorePlatform::Unset, "Panel_moreGamesAndroid", {}},
        {StorePlatform::Android,
         "Panel_moreGamesAndroid",
         {promo::allGamesPage(Store::GooglePlay)}},
        {StorePlatform::Amazon, "Panel_moreGamesAmazon", {promo::allGamesPage(Store::Amazon)}},
        {StorePlatform::IOS, "Panel_moreGamesIOS", {promo::allGamesPage(Store::AppStore)}},
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        engine = std::make_unique<Engine>(testing::headlessOptions());
        opened.clear();
        SetUp();
        begin(c.platform);
        ASSERT_NE(moreGames().Panel_moreGames, nullptr);
        EXPECT_EQ(moreGames().Panel_moreGames->name(), c.panel);
        moreGames().URLmoreGames_Dyn();
        EXPECT_EQ(opened, c.dynamic);
        const bool unset = c.platform == StorePlatform::Unset;
        EXPECT_EQ(engine->log().count("More games: no store platform, platform = 0"),
                  unset ? 1 : 0);
        EXPECT_EQ(engine->log().count("More games: no store page for platform = 0"), unset ? 1 : 0);
        // The Google Play page stays the Google Play page on every platform.
        opened.clear();
        moreGames().URLmoreGames();
        EXPECT_EQ(opened, std::vector<std::string>{promo::allGamesPage(Store::GooglePlay)});
    }
}

// From the game's settings panel: the settings close, the panel holds the throws, and each of
// its buttons opens a page of its own store.
TEST_F(Promo, ThePanelFromTheSettingsHoldsTheThrowsAndEachButtonOpensItsPage) {
    setPlayers(MenuPlayerType::Human, MenuPlayerType::None, MenuPlayerType::CPU,
               MenuPlayerType::None);
    begin(StorePlatform::Amazon);
    auto& gc = component<GameController>("GameController");
    gc.HideInstructions3D();
    gc.ShowSettingsPanel();
    engine->ui().layout();
    SceneObject* entry = gc.SettingsPanel->findChild("Box/Show_Panel_moreGames");
    ASSERT_NE(entry, nullptr);
    const Rect r = entry->getComponent<RectTransform>()->screenRect();
    engine->input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
    engine->step();
    SceneObject* panel = moreGames().Panel_moreGames;
    EXPECT_FALSE(gc.SettingsPanel->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(config().PanelActive);

    // A tap on the board behind it throws nothing. It lands on the panel's box beside its
    // buttons, out of their reach (between two of them it would be taken by the nearer).
    frames(90);  // the camera has come down over the board
    auto tapBoard = [&] {
        const Vec3 c = engine->mainCamera()->worldToScreenPoint(
            {scenes::kBoardX, scenes::kBoardY, scenes::kBoardZ});
        engine->ui().layout();
        const Rect box = panel->findChild("Box")->getComponent<RectTransform>()->screenRect();
        engine->input().queueTap({box.x + box.w * 0.04f, c.y});
        frames(3);
    };
    tapBoard();
    EXPECT_EQ(engine->find("diceClone"), nullptr);

    std::vector<std::string> buttons;
    for (auto* t : panel->findChild("Box")->transform().children())
        if (t->object().getComponent<Button>() && t->object().name() != "Close_Panel_moreGames")
            buttons.push_back(t->object().name());
    EXPECT_EQ(buttons, (std::vector<std::string>{"URLchess", "URLcheckers", "URLbackgammon",
                                                 "URLsnakesAndLadders", "URLmoreGames"}));
    for (const std::string& b : buttons)
        panel->findChild("Box/" + b)->getComponent<Button>()->click();
    EXPECT_EQ(opened, (std::vector<std::string>{
                          promo::siblingPage(Store::Amazon, SiblingGame::Chess),
                          promo::siblingPage(Store::Amazon, SiblingGame::Checkers),
                          promo::siblingPage(Store::Amazon, SiblingGame::Backgammon),
                          promo::siblingPage(Store::Amazon, SiblingGame::SnakesAndLadders),
                          promo::allGamesPage(Store::Amazon)}));
    panel->findChild("Box/Close_Panel_moreGames")->getComponent<Button>()->click();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(config().PanelActive) << "throws are let through again";
    tapBoard();
    EXPECT_NE(engine->find("diceClone"), nullptr);
}

// Every link is a web page of its own, and only web links are handed to the system.
TEST(StoreLinks, AreDistinctWebPagesAndNothingElseIsOpened) {
    std::set<std::string> all;
    int count = 0;
    for (Store s : {Store::GooglePlay, Store::Amazon, Store::AppStore}) {
        std::vector<std::string> links{promo::allGamesPage(s), promo::thisGamePage(s)};
        for (SiblingGame g : {SiblingGame::Chess, SiblingGame::Checkers, SiblingGame::Backgammon,
                              SiblingGame::SnakesAndLadders, SiblingGame::Dominoes})
            links.push_back(promo::siblingPage(s, g));
        for (const std::string& l : links) {
            EXPECT_TRUE(isWebLink(l)) << l;
            EXPECT_EQ(l.rfind("https://", 0), 0u) << l;
            all.insert(l);
            ++count;
        }
    }
    EXPECT_EQ(static_cast<int>(all.size()), count);

    Engine e(testing::headlessOptions());
    std::vector<std::string> opened;
    e.service<Links>().opener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b",
                            "https://x.example/\"$(rm -rf ~)\"", "market://details?id=x"})
        e.service<Links>().open(e, bad);
    EXPECT_TRUE(opened.empty());
    e.service<Links>().opener = nullptr;
    e.service<Links>().open(e, promo::allGamesPage(Store::GooglePlay));
    EXPECT_TRUE(e.log().contains("Open link: " + promo::allGamesPage(Store::GooglePlay)))
        << "headless, a link is written to the log";
}

// A probe that presses the share button in its first onFrame and notes, after each frame is
// drawn, how many texts were shared by then.
class SharePresser : public ComponentOf<SharePresser> {
  public:
    ShareAndRate* target = nullptr;
    const std::vector<SharedText>* shared = nullptr;
    uint64_t pressedIn = 0;
    uint64_t drawnUpTo = 0;
    size_t sharedWhenDrawn = 99;
    void onFrame() override {
        if (pressedIn) return;
        pressedIn = engine().frameCount();
        target->OnAndroidTextSharingClick();
    }
    void onAfterRender() override {
        drawnUpTo = engine().frameCount();
        if (drawnUpTo == pressedIn) sharedWhenDrawn = shared->size();
    }
};

TEST_F(Promo, TheShareSheetComesAtTheEndOfTheFrameWithTheFixedText) {
    std::vector<SharedText> shared;
    std::vector<std::pair<uint64_t, uint64_t>> when;  // the frame, and the last frame drawn
    SharePresser* presser = nullptr;
    engine->service<ShareSheet>().share = [&](const SharedText& t) {
        shared.push_back(t);
        when.emplace_back(engine->frameCount(), presser->drawnUpTo);
    };
    begin(StorePlatform::Android);
    auto& sr = component<ShareAndRate>("ShareAndRate");
    presser = &engine->createObject("presser").addComponent<SharePresser>();
    presser->target = &sr;
    presser->shared = &shared;
    config().pnames[0] = "Someone";
    frames(3);
    ASSERT_NE(presser->pressedIn, 0u);
    EXPECT_EQ(presser->sharedWhenDrawn, 0u) << "not before the frame of the press has been drawn";
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(when[0], std::make_pair(presser->pressedIn, presser->pressedIn))
        << "at the end of that same frame";
    EXPECT_EQ(shared[0].subject, sr.subject);
    EXPECT_EQ(shared[0].text, sr.body) << "nothing of the game is added";
    EXPECT_EQ(shared[0].chooserTitle, "Share Via");
    EXPECT_NE(sr.body.find("https://"), std::string::npos);
}

TEST_F(Promo, RateOpensThisGamesPageInTheBuildsStore) {
    begin(StorePlatform::IOS);
    auto& sr = component<ShareAndRate>("ShareAndRate");
    sr.RateUs();
    config().platform = StorePlatform::Amazon;
    sr.RateUs();
    config().platform = StorePlatform::Unset;
    sr.RateUs();
    EXPECT_EQ(opened, (std::vector<std::string>{promo::thisGamePage(Store::AppStore),
                                                promo::thisGamePage(Store::Amazon),
                                                promo::thisGamePage(Store::GooglePlay)}));
}

}  // namespace
}  // namespace ludo
