// The menu as a person uses it: taps on its controls, typing into its fields, and what the
// game that it starts is given.
#include <gtest/gtest.h>

#include "engine/dice_controller.hpp"
#include "platform/tween_animation.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"
#include "ui/menu_controller.hpp"

namespace ludo {
namespace {

using T = MenuPlayerType;

class MenuTest : public testing::GameFixture {
  protected:
    void SetUp() override {
        load("Menu_Ludo");
        frames(1);
    }
    MenuController& menu() { return component<MenuController>("MenuController"); }
    // Chooses a type for a colour through the line-up panel, as a person would.
    void choose(int colour, T::Value type) {
        tap("ShowChoosePlayer" + std::to_string(colour));
        tap(type == T::Human ? "Button_human" : type == T::CPU ? "Button_cpu" : "Button_none");
    }
    bool nextAvailable() {
        SceneObject* next = menu().nextButton;
        return next->getComponent<Button>()->interactable;
    }
    bool nextPulsing() { return menu().nextButton->getComponent<TweenAnimation>()->playing(); }
    // Blinking: the label leaves white within a few frames; calm: it stays white.
    bool blinking(Label* l) {
        bool changed = false;
        for (int i = 0; i < 8; ++i) {
            frames(1);
            changed = changed || l->color->g < 0.99f;
        }
        return changed;
    }
};

TEST_F(MenuTest, OpensOnTheMainMenuWithTheDefaultLineUp) {
    EXPECT_TRUE(shown("Panel_MainMenu"));
    EXPECT_TRUE(shown("MainMenuButtonPanel"));
    EXPECT_FALSE(shown("Panel_PlayerTypes"));
    EXPECT_EQ(menu().player_ct, 2);
    EXPECT_EQ(menu().hum_player_ct, 1);
    const char* expected[4] = {"Human", "None", "CPU", "None"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(menu().pType[i]->text, expected[i]) << i;
    EXPECT_EQ(menu().ptypeImage[2]->getComponent<Image>()->sprite, menu().IconCPU);
    EXPECT_EQ(config().platform, StorePlatform::Android);
}

// Each row is a type change made through the panels, with what must follow: the counters, the
// start rule (the forward button usable and pulsing), the two hints and NumPlayers.
TEST_F(MenuTest, TheStartRuleAndTheHintsFollowEveryTypeChange) {
    struct Step {
        int colour;
        T::Value type;
        int players, people;
        bool playable, twoAlarmed, humanAlarmed;
        int numPlayers;
    } steps[] = {
        {0, T::None, 1, 0, false, true, true, 2},    // the only person leaves: both hints blink
        {1, T::None, 1, 0, false, true, true, 2},    // nobody to nobody: nothing changes
        {2, T::CPU, 1, 0, false, true, true, 1},     // CPU again: NumPlayers := player_ct
        {1, T::Human, 2, 1, true, false, false, 2},  // a second participant and a person: calm
        {3, T::CPU, 3, 1, true, false, false, 3},
        {1, T::CPU, 3, 0, false, false, true, 3},  // no person left
        {0, T::Human, 4, 1, true, false, false, 4},
        {2, T::None, 3, 1, true, false, false, 4},  // SetNone leaves NumPlayers alone
        {3, T::None, 2, 1, true, false, false, 4},
        {0, T::None, 1, 0, false, true, true, 4},
    };
    tap("Show_PlayerTypes_panel");
    EXPECT_TRUE(nextAvailable()) << "the default line-up is playable";
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "colour " << s.colour << " to " << s.type);
        choose(s.colour, s.type);
        EXPECT_TRUE(shown("Panel_PlayerTypes"));
        EXPECT_FALSE(shown("Panel_choose"));
        EXPECT_EQ(config().p_types[static_cast<size_t>(s.colour)], s.type);
        EXPECT_EQ(menu().player_ct, s.players);
        EXPECT_EQ(menu().hum_player_ct, s.people);
        EXPECT_EQ(nextAvailable(), s.playable);
        EXPECT_EQ(nextPulsing(), s.playable);
        EXPECT_EQ(blinking(menu().Text_select2players), s.twoAlarmed);
        EXPECT_EQ(blinking(menu().Text_select1human), s.humanAlarmed);
        EXPECT_EQ(config().NumPlayers, s.numPlayers);
    }
    // An unavailable forward button takes no tap.
    tap("nextButton");
    EXPECT_FALSE(shown("Panel_PlayerNames"));
}

TEST_F(MenuTest, TheTypeChoiceShowsThatColoursPieceAndItsTypeInWhite) {
    tap("Show_PlayerTypes_panel");
    tap("ShowChoosePlayer2");
    EXPECT_TRUE(shown("Panel_choose"));
    EXPECT_TRUE(shown("Panel_BGWorldSpace"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown("ChoosePlayerPiece" + std::to_string(i)), i == 2) << i;
    EXPECT_EQ(menu().ChooseInstrText->text, "Choose player type for yellow color");
    EXPECT_EQ(menu().Button_cpu->getComponent<Image>()->color->r, 1.0f);
    EXPECT_EQ(menu().Button_human->getComponent<Image>()->color->r, 0.5f);
    EXPECT_EQ(menu().Button_none->getComponent<Image>()->color->r, 0.5f);
    EXPECT_EQ(menu().currentPlayerBeingchosen, 2);
}

TEST_F(MenuTest, NamesPanelHasFieldsForPeopleAndLabelsForTheComputer) {
    tap("Show_PlayerTypes_panel");
    choose(1, T::CPU);
    choose(2, T::Human);
    choose(3, T::CPU);
    tap("nextButton");
    ASSERT_TRUE(shown("Panel_PlayerNames"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shown("Ppanel" + std::to_string(i)));
    EXPECT_TRUE(shown("inputName0"));
    EXPECT_FALSE(shown("inputName1"));
    EXPECT_TRUE(shown("inputName2"));
    EXPECT_EQ(menu().TextPlayername[1]->text, "CPU1");
    EXPECT_EQ(menu().TextPlayername[3]->text, "CPU2");
    EXPECT_FALSE(shown("TextPlayername0"));
    // The rows close up: the second row sits right under the first.
    engine->ui().layout();
    const Rect r0 = menu().Ppanel[0]->getComponent<RectTransform>()->screenRect();
    const Rect r1 = menu().Ppanel[1]->getComponent<RectTransform>()->screenRect();
    EXPECT_LT(r1.y + r1.h, r0.y);
    EXPECT_GT(r1.y + r1.h, r0.y - r0.h);
}

// What is typed into a name field, and the name the game is given for that colour.
TEST_F(MenuTest, StartGameTakesEachTypedNameCleanAndKeepsTheOthers) {
    struct Case {
        std::string typed;
        std::string name;
    } cases[] = {
        {"", "Player 1"},                                    // empty: the name in force stays
        {"   ", "Player 1"},                                 // only spaces: the same
        {"  Anna ", "Anna"},                                 // the spaces at the ends go
        {"Bob\x01\x1b[31m", "Bob[31m"},                      // control characters are dropped
        {"Zo\xff\xc3\xa9", "Zo\xc3\xa9"},                    // malformed UTF-8 is dropped
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},  // 16 characters at most
        {"\xe2\x98\x85\xe2\x98\x85\xe2\x98\x85", "\xe2\x98\x85\xe2\x98\x85\xe2\x98\x85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        engine = std::make_unique<Engine>(testing::headlessOptions());
        SetUp();
        tap("ShowMultiplayerPanel");
        tap("SelectNoPlayers2");
        tap("ShowPanel_PlayerNames");
        tap("inputName0");
        if (!c.typed.empty()) type(c.typed);
        tap("Start_Game");
        EXPECT_EQ(engine->sceneName(), "LudoGame");
        EXPECT_EQ(config().pnames[0], c.name);
        // One log line for a name taken, none for a field that keeps the name in force.
        EXPECT_EQ(engine->log().count("Inside Start_Game(): pname=" + c.name),
                  c.name == "Player 1" ? 0 : 1);
        EXPECT_EQ(engine->log().contains("Inside Start_Game(): pname="), c.name != "Player 1");
    }
}

TEST_F(MenuTest, ANameStaysForLaterGamesUntilAnotherIsTyped) {
    tap("ShowMultiplayerPanel");
    tap("ShowPanel_PlayerNames");
    tap("inputName2");
    type("Carla");
    tap("Start_Game");
    frames(2);
    EXPECT_EQ(component<DiceController>("DiceHand").pl_name[2]->text, "Carla");
    engine->loadScene("Menu_Ludo");
    frames(2);
    tap("Show_PlayerTypes_panel");
    tap("nextButton");
    EXPECT_EQ(menu().inputName[2]->placeholder->text, "Carla")
        << "the field shows the name in force";
    tap("Start_Game");
    EXPECT_EQ(config().pnames[2], "Carla");
    EXPECT_EQ(config().P3Name, "Player 3") << "the settings' names are kept apart";
}

TEST_F(MenuTest, PlayVsComputerIsOnePersonAgainstTheComputerWhateverWasSetBefore) {
    tap("ShowMultiplayerPanel");
    tap("SelectNoPlayers4");
    tap("ShowPanel_PlayerNames");  // four people in the line-up now
    tap("HidePanel_PlayerNames");
    tap("Hide_PlayerTypes_panel");
    EXPECT_TRUE(shown("MainMenuButtonPanel"));
    tap("Single_Player");
    ASSERT_EQ(engine->sceneName(), "LudoGame");
    EXPECT_EQ(config().p_types, (std::array<T::Value, 4>{T::Human, T::None, T::CPU, T::None}));
    EXPECT_EQ(config().GamePlayOption, 1);
    frames(1);
    EXPECT_EQ(config().PlayersCount, 2);
    EXPECT_EQ(component<DiceController>("DiceHand").whosTurnName->text, "Your turn!");
}

// What a person picks is what they get: the count chosen for pass and play is the game's.
TEST_F(MenuTest, PassAndPlayStartsAGameOfThePeopleCounted) {
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        engine = std::make_unique<Engine>(testing::headlessOptions());
        SetUp();
        tap("ShowMultiplayerPanel");
        tap("SelectNoPlayers" + std::to_string(n));
        for (int k = 2; k <= 4; ++k) EXPECT_EQ(shown("img_check" + std::to_string(k)), k == n);
        tap("ShowPanel_PlayerNames");
        int fields = 0;
        for (int i = 0; i < 4; ++i) fields += shown("inputName" + std::to_string(i));
        EXPECT_EQ(fields, n);
        tap("Start_Game");
        ASSERT_EQ(engine->sceneName(), "LudoGame");
        frames(1);
        EXPECT_EQ(config().PlayersCount, n);
        EXPECT_EQ(config().GamePlayOption, 2);
        int people = 0;
        for (auto t : config().p_types) people += t == T::Human;
        EXPECT_EQ(people, n);
    }
}

TEST_F(MenuTest, SelectNoPlayersOutsideTwoToFourOnlyClicks) {
    tap("ShowMultiplayerPanel");
    tap("SelectNoPlayers3");
    const int clicks = engine->audio().playCount("click");
    menu().SelectNoPlayers(5);
    EXPECT_EQ(engine->audio().playCount("click"), clicks + 1);
    EXPECT_EQ(config().NumPlayers, 3);
    EXPECT_TRUE(shown("img_check3"));
    EXPECT_FALSE(shown("img_check2"));
    EXPECT_FALSE(shown("img_check4"));
}

TEST_F(MenuTest, SettingsOkStoresTheVolumeAndNamesAndCancelKeepsThem) {
    auto openAndEdit = [&] {
        tap("ShowSettings");
        ASSERT_TRUE(shown("panel_settings"));
        EXPECT_FALSE(shown("MainMenuButtonPanel"));
        // A tap a tenth of the way along the sound scrollbar.
        engine->ui().layout();
        const Rect r = menu().SoundVolumeScrollbar->getComponent<RectTransform>()->screenRect();
        engine->input().queueTap({r.x + r.w * 0.1f, r.y + r.h / 2});
        frames(1);
        tap("inP1Name");
        engine->input().queueKey(Key::Backspace);
        type("s");
    };
    openAndEdit();
    EXPECT_NEAR(menu().SoundVolumeScrollbar->getComponent<Scrollbar>()->value(), 0.1f, 0.01f);
    EXPECT_NEAR(menu().object().getComponent<AudioSource>()->volume(), 0.1f, 0.01f)
        << "heard at once";
    tap("close_panel_settings");
    EXPECT_TRUE(shown("MainMenuButtonPanel"));
    EXPECT_FLOAT_EQ(config().Sound_vol, 0.4f);
    EXPECT_EQ(config().P1Name, "Player 1");
    openAndEdit();
    tap("Settings_OK");
    EXPECT_NEAR(config().Sound_vol, 0.1f, 0.01f);
    EXPECT_EQ(config().P1Name, "Player s");
    EXPECT_EQ(config().pnames[0], "Player 1") << "the game's names are kept apart";
    // The next menu shows the stored name in the field and its placeholder.
    engine->loadScene("Menu_Ludo");
    frames(2);
    EXPECT_EQ(menu().inP1Name->text, "Player s");
    EXPECT_EQ(menu().inP1NamePH->text, "Player s");
}

TEST_F(MenuTest, MutingInTheMenuKeepsTheMusicMutedInTheGame) {
    tap("ShowSettings");
    tap("ToggleMusic");
    tap("ToggleSound");
    EXPECT_TRUE(shown("MImage_off"));
    EXPECT_TRUE(shown("SImage_off"));
    EXPECT_TRUE(config().isSoundMuted);
    tap("Settings_OK");
    tap("Single_Player");
    frames(2);
    EXPECT_TRUE(engine->find("Music")->getComponent<AudioSource>()->mute());
    EXPECT_TRUE(component<GameController>("GameController").MImage_off->activeSelf());
    EXPECT_TRUE(component<AudioSource>("DiceHand").mute());
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The more-games entry slides 10 canvas units to the right and back, over and over, in whole
// pixels: on the 1080-wide test screen a canvas unit is a pixel.
TEST_F(MenuTest, TheMoreGamesEntrySlidesToAndFro) {
    SceneObject* entry = menu().panel_moreGames;
    ASSERT_TRUE(entry && entry->activeInHierarchy());
    auto x = [&] {
        engine->ui().layout();
        return entry->getComponent<RectTransform>()->screenRect().x;
    };
    const float rest = x();
    float most = rest, least = rest;
    bool back = false;
    for (int i = 0; i < 6 * 60; ++i) {
        frames(1);
        const float now = x();
        EXPECT_EQ(now, std::round(now)) << "whole pixels";
        most = std::max(most, now);
        least = std::min(least, now);
        back = back || (most >= rest + 9 && now <= rest + 1);
    }
    EXPECT_NEAR(most - rest, 10, 1);
    EXPECT_GE(least, rest - 1);
    EXPECT_TRUE(back) << "it comes back";
}

}  // namespace
}  // namespace ludo
