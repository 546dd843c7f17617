// The match configuration, the game scene's start and the turn engine's messages.
#include <gtest/gtest.h>

#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using testing::GameFixture;
// Checks what the match configuration holds before a game, what loading the game scene builds from
// it, and what the turn engine then shows: labels, messages, elapsed time and fireworks. The
// configuration belongs to the engine and outlives scene loads, whereas pieces, counts and labels
// are set up anew by each load. Seats and options that the scene start depends on are therefore
// written before load, and a frame is stepped before most results are read. The message test
// instead changes the turn engine's fields directly and calls DisplayMessages after each change.
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

TEST(MatchConfig, StaticDefaults) {
    // No scene is loaded, so these are the configuration's own values and not ones a scene start
    // has written.
    Engine e(testing::headlessOptions());
    const MatchConfig& c = e.service<MatchConfig>();
    EXPECT_EQ(c.p_types, (std::array<PlayerTypeValue, 4>{H, N, C, N}));
    EXPECT_EQ(c.pnames,
              (std::array<std::string, 4>{"Player 1", "Player 2", "Player 3", "Player 4"}));
    EXPECT_EQ(c.P3Name, "Player 3");
    EXPECT_EQ(c.GamePlayOption, 2);
    // This 2 holds only until a game scene starts; the start tests below then find 4.
    EXPECT_EQ(c.NumPlayers, 2);
    EXPECT_EQ(c.PlayersCount, 2);
    EXPECT_FLOAT_EQ(c.Sound_vol, 0.4f);
    EXPECT_FALSE(c.isSoundMuted);
    EXPECT_TRUE(c.isMultiCameraModeOn);
    EXPECT_FALSE(c.PanelActive);
    EXPECT_EQ(c.gamespeed, 0.25f);
    EXPECT_EQ(c.gameSpeed_int, 4);
    EXPECT_EQ(c.platform, StorePlatform::Unset);
    EXPECT_EQ(c.AdInterval, 0);
    // The turn counts from 1 but the slot from 0, so homeSlot(1, 1) belongs to blue's second piece
    // and homeSlot(4, 3) to the last piece of the fourth colour.
    EXPECT_EQ(c.homeSlot(1, 1), Vec3(109.71f, 141.6f, 212.89f));
    EXPECT_EQ(c.homeSlot(4, 3), Vec3(98.53f, 141.6f, 212.89f));
}

TEST(MatchConfig, OnePerEngineAndKeptAcrossLoads) {
    // Two engines live side by side, so a configuration kept in a global would carry "Ada" over to
    // b.
    Engine a(testing::headlessOptions()), b(testing::headlessOptions());
    a.service<MatchConfig>().pnames[0] = "Ada";
    EXPECT_EQ(b.service<MatchConfig>().pnames[0], "Player 1");
    scenes::registerAll(a);
    a.loadSceneNow("LudoGame");
    // Changed while the scene is running, so the check after the second load shows that a scene
    // start does not put the default back.
    a.service<MatchConfig>().isMultiCameraModeOn = false;
    a.step();
    // Unlike loadSceneNow, this is followed by a step before the result is read, so that the
    // requested load can take place.
    a.loadScene("LudoGame");
    a.step();
    EXPECT_EQ(a.service<MatchConfig>().pnames[0], "Ada");
    EXPECT_FALSE(a.service<MatchConfig>().isMultiCameraModeOn);
    EXPECT_EQ(&a.service<MatchConfig>(), &a.service<MatchConfig>());
}

struct StartCase {
    std::array<PlayerTypeValue, 4> types;
    // The first seat that is not None opens the game, whether a person or a computer: {N, C, H, N}
    // starts with turn 2.
    int firstTurn;
    std::array<const char*, 4> labels;
    const char* message;
};

class GameStart : public GameFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(GameStart, FirstTurnLabelsAndMessage) {
    const StartCase& c = GetParam();
    // Must come before load, because the scene start reads the seats to pick the first turn and
    // the labels.
    config().p_types = c.types;
    load();
    frames(1);
    auto& dc = component<DiceController>("DiceHand");
    EXPECT_EQ(dc.whosturn, c.firstTurn);
    for (size_t i = 0; i < 4; ++i) {
        // Labels and configured names differ on purpose: an empty seat has an empty label, and a
        // computer shows its tag, while pnames below keeps "Player 2" and the like for both.
        EXPECT_EQ(dc.pl_name[i]->text, c.labels[i]) << i;
        EXPECT_EQ(dc.pnames[i], config().pnames[i]) << "the engine keeps every configured name";
    }
    EXPECT_EQ(dc.whosTurnName->text, c.message);
    // This is 4 even in the cases with two participants; PlayersCount is the field that follows
    // the seats taken.
    EXPECT_EQ(config().NumPlayers, 4);
}

// In {H, C, H, C} the fourth seat is "CPU2", since only computers advance that number, while the
// person in the third seat keeps the seat number in "Player 3".
INSTANTIATE_TEST_SUITE_P(
    Participants, GameStart,
    ::testing::Values(
        StartCase{{H, N, C, N}, 1, {"Player 1", "", "CPU1", ""}, "Player 1's turn!"},
        StartCase{{N, C, H, N}, 2, {"", "CPU1", "Player 3", ""}, "CPU1's turn!"},
        StartCase{{N, N, C, H}, 3, {"", "", "CPU1", "Player 4"}, "CPU1's turn!"},
        StartCase{{H, C, H, C}, 1, {"Player 1", "CPU1", "Player 3", "CPU2"}, "Player 1's turn!"},
        StartCase{{C, C, C, C}, 1, {"CPU1", "CPU2", "CPU3", "CPU4"}, "CPU1's turn!"}));

TEST_F(GameFixture, PiecesAreCreatedNamedAndPlacedForPresentColours) {
    setPlayers(H, C, N, H);
    load();
    auto& dc = component<DiceController>("DiceHand");
    EXPECT_EQ(config().PlayersCount, 3);
    // An empty seat counts as out of the game from the start, the same flag a finisher gets, so
    // passing the turn needs only one test to skip both.
    EXPECT_EQ(dc.isPlayerOutofGame, (std::array<bool, 4>{false, false, true, false}));
    for (int t = 1; t <= 4; ++t)
        for (int k = 1; k <= 4; ++k) {
            SceneObject* p = engine->find("Player" + std::to_string(t) + std::to_string(k));
            EXPECT_EQ(p != nullptr, t != 3) << t << k;
            // For the absent colour both sides are null: no object carries the name and the slot
            // in clones stays empty.
            EXPECT_EQ(dc.clones[static_cast<size_t>(t - 1)][static_cast<size_t>(k - 1)], p);
            if (!p) continue;
            EXPECT_EQ(p->transform().position(), config().homeSlot(t, k - 1));
            EXPECT_EQ(p->transform().rotation(), identityQuat());
            EXPECT_EQ(p->transform().localScale(), Vec3(6));
            EXPECT_NE(p->getComponent<PlayerPiece>(), nullptr);
            EXPECT_NE(p->findChild("Cube"), nullptr);
            EXPECT_NE(p->findChild("hand cursor"), nullptr);
        }
    const auto& lines = engine->log().lines();
    // Guards the range below, which would run past the end of a shorter log.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"Human", "CPU", "None", "Human"}));
    // A reload recounts from zero.
    engine->loadScene("LudoGame");
    frames(1);
    // A count carried over from the first load would give 6 here.
    EXPECT_EQ(config().PlayersCount, 3);
}

TEST_F(GameFixture, HandCursorsAreHiddenAndKeepBobbing) {
    load();
    frames(2);
    SceneObject* piece = engine->find("Player12");
    ASSERT_NE(piece, nullptr);
    SceneObject* cursor = piece->findChild("hand cursor");
    EXPECT_FALSE(cursor->activeSelf());
    // Exactly one tween drives the cursor even while it is hidden; hiding it neither removes the
    // tween nor adds another.
    EXPECT_EQ(engine->tweens().countOf(&cursor->transform()), 1);
    const float z0 = cursor->transform().localPosition().z;
    frames(5);
    // Hidden, it only keeps its time; shown, it stands where the bobbing has got to.
    cursor->setActive(true);
    const float z1 = cursor->transform().localPosition().z;
    EXPECT_NE(z1, z0);
    frames(1);
    EXPECT_NE(cursor->transform().localPosition().z, z1);
}

struct BoardCase {
    std::array<PlayerTypeValue, 4> types;
    const char* panel;
    // Rows on the panel, which is not always the number of participants: the panel for two has a
    // single row for the winner.
    int rows;
};

class ScoreboardLabels : public GameFixture, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(ScoreboardLabels, FoundOnThePanelForTheCount) {
    const BoardCase& c = GetParam();
    config().p_types = c.types;
    load();
    frames(1);
    auto& dc = component<DiceController>("DiceHand");
    auto& gc = component<GameController>("GameController");
    ASSERT_NE(dc.ScoreBoardPanel, nullptr);
    EXPECT_EQ(dc.ScoreBoardPanel->name(), c.panel);
    EXPECT_EQ(gc.ScoreBoardPanel, dc.ScoreBoardPanel);
    SceneObject* box = dc.ScoreBoardPanel;
    // The arrays have room for five rows, and the slots beyond the panel's own must be null. Code
    // that writes a rank has to stay within the rows of the panel in use.
    for (int n = 0; n < 5; ++n) {
        const bool expected = n < c.rows;
        EXPECT_EQ(dc.Rank[static_cast<size_t>(n)] != nullptr, expected) << n;
        EXPECT_EQ(dc.Round[static_cast<size_t>(n)] != nullptr, expected) << n;
    }
    // The one-row panel holds its name label directly, without the Panel_allRanks level. It has no
    // continue button because the first finish already ends a match of two, and the scorecard
    // button is hidden as well.
    if (c.rows == 1) {
        EXPECT_EQ(&dc.Rank[0]->object(), box->findChild("Text_Name"));
        EXPECT_EQ(dc.buttonContinue, nullptr);
        EXPECT_FALSE(gc.buttonScorecard->activeSelf());
    } else {
        // Objects on the panel are numbered from 1 and the array from 0: with three rows, Rank[2]
        // must be the label under Panel_single3.
        EXPECT_EQ(
            &dc.Rank[c.rows - 1]->object(),
            box->findChild("Panel_allRanks/Panel_single" + std::to_string(c.rows) + "/Text_Name"));
        EXPECT_EQ(&dc.Round[0]->object(),
                  box->findChild("Panel_allRanks/Panel_single1/Text_Rounds"));
        ASSERT_NE(dc.buttonContinue, nullptr);
        EXPECT_EQ(&dc.buttonContinue->object(), box->findChild("ButtonContinue"));
        EXPECT_TRUE(gc.buttonScorecard->activeSelf());
    }
    ASSERT_NE(dc.buttonPlayAgain, nullptr);
    EXPECT_EQ(&dc.buttonPlayAgain->object(), box->findChild("ButtonPlayAgain"));
}

INSTANTIATE_TEST_SUITE_P(Counts, ScoreboardLabels,
                         ::testing::Values(BoardCase{{H, N, C, N}, "ScoreBoardP2", 1},
                                           BoardCase{{H, C, C, N}, "ScoreBoardP3", 3},
                                           BoardCase{{H, C, C, H}, "ScoreBoardP4", 4}));

// Fractions of a second are cut off, not rounded, so 59.9 stays "00:59". Minutes do not roll over
// into hours: 6000 / 60 gives "100:00".
TEST(ElapsedTime, MinutesAndSeconds) {
    struct {
        float t;
        const char* text;
    } cases[] = {{0, "00:00"},     {59.9f, "00:59"},   {60, "01:00"},
                 {61.5f, "01:01"}, {3599.9f, "59:59"}, {6000, "100:00"}};
    for (auto& c : cases) EXPECT_EQ(elapsedTimeText(c.t), c.text) << c.t;
}

TEST_F(GameFixture, TimeLabelCountsFromTheStartOfThisGameScene) {
    load();
    frames(1);
    EXPECT_EQ(component<DiceController>("DiceHand").timeDisplay->text, "00:00");
    // At 60 frames a second this is 61 seconds, enough to see the minute carry into "01:01".
    frames(61 * 60);
    EXPECT_EQ(component<DiceController>("DiceHand").timeDisplay->text, "01:01");
    // A restart opens at 00:00 and counts on from there; the engine clock runs on.
    const float before = engine->now();
    engine->loadScene("LudoGame");
    frames(2);
    EXPECT_EQ(component<DiceController>("DiceHand").timeDisplay->text, "00:00");
    EXPECT_GT(engine->now(), before);
    // 75 seconds after the reload give "01:15". Counted from the engine clock, which has also run
    // through the first game, the label would be past two minutes.
    frames(75 * 60);
    EXPECT_EQ(component<DiceController>("DiceHand").timeDisplay->text, "01:15");
}

TEST_F(GameFixture, MessagesInBothModes) {
    // Mode 1 addresses the person in the first seat as "Your" instead of by name. It is set before
    // load so that the very first message uses it too.
    config().GamePlayOption = 1;
    setPlayers(H, N, C, N);
    load();
    frames(1);
    auto& dc = component<DiceController>("DiceHand");
    EXPECT_EQ(dc.whosTurnName->text, "Your turn!");
    dc.whosturn = 3;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "CPU1's turn!");
    // A six that keeps the turn with its thrower shows the bonus form.
    dc.currentValue = 6;
    dc.throwerTurn = 3;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "CPU1's turn again!");
    // The value is still 6 but the thrower is 3, so the bonus form must not appear: it needs a
    // bonus value and a thrower who still has the turn.
    dc.whosturn = 1;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "Your turn!") << "the six was another participant's";
    dc.throwerTurn = 1;
    // An entry leaves 1 in currentValue although a six was thrown, so isEnteringPlay has to earn
    // the "again" form by itself.
    dc.currentValue = 1;
    dc.isEnteringPlay = true;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "Your turn again!");
    // Nothing changes while a throw is being played.
    dc.isMoveIncomplete = true;
    // The turn moves to 3 while the throw is unfinished, so an update that ignored the flag would
    // show the computer's message.
    dc.whosturn = 3;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "Your turn again!");
    dc.isMoveIncomplete = false;
    // Turns 1 and 2 show nothing new in an unknown mode; 3 and 4 always name the participant.
    config().GamePlayOption = 7;
    dc.isEnteringPlay = false;
    dc.whosturn = 1;
    // A marker text tells "wrote nothing" apart from "wrote the same message again".
    dc.whosTurnName->text = "unchanged";
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "unchanged");
    dc.whosturn = 3;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "CPU1's turn!");
    config().GamePlayOption = 1;
    // In mode 1 the second turn reads "CPU's" without a number, while the third read "CPU1's"
    // above. The wording depends on the turn number, as seat 2 is empty here.
    dc.whosturn = 2;
    dc.DisplayMessages();
    EXPECT_EQ(dc.whosTurnName->text, "CPU's turn!");
}

TEST_F(GameFixture, FireworksStopFiveSecondsAfterTheStart) {
    load();
    frames(1);
    auto& dc = component<DiceController>("DiceHand");
    auto* ps = dc.fireworks2->getComponent<ParticleSystem>();
    ps->play();
    // The five seconds run from the scene start and not from play(). After 241 frames, about 4.02
    // seconds, the particles still run; 62 more bring it to about 5.05 seconds and they have
    // stopped.
    frames(60 * 4);
    EXPECT_TRUE(ps->isPlaying());
    frames(60 * 1 + 2);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(GameFixture, OpensUnderTheInstructionsWithAPanelActive) {
    load();
    frames(1);
    // A fresh game counts as having a panel open, so a test that needs the bare board has to close
    // the instructions first.
    EXPECT_TRUE(config().PanelActive);
    auto& gc = component<GameController>("GameController");
    EXPECT_TRUE(gc.InstructionPanel->activeSelf());
    EXPECT_FALSE(gc.SettingsButtonGame->activeSelf());
    // The ratio is width over height, 9 / 16 = 0.5625, and at this shape the camera keeps a field
    // of view of 60.
    EXPECT_TRUE(engine->log().contains("screenRatio = 0.5625"));
    EXPECT_EQ(gc.MainCamera->getComponent<Camera>()->fieldOfView, 60);
}

TEST(PanelController, NarrowScreenWidensTheViewAndShrinksTheNames) {
    EngineOptions o = testing::headlessOptions();
    // 1080 / 2220 is about 0.486, narrower than 0.5625. The size goes into the options before the
    // engine is built, so the scene start already sees it when it picks the field of view and the
    // scale of the names.
    o.screen = {1080, 2220};
    Engine e(o);
    scenes::registerAll(e);
    e.loadSceneNow("LudoGame");
    e.step();
    auto* gc = e.find("GameController")->getComponent<GameController>();
    EXPECT_EQ(gc->MainCamera->getComponent<Camera>()->fieldOfView, 70);
    EXPECT_EQ(gc->PanelPlayersName->transform().localScale(), Vec3(0.8179992f));
}

}  // namespace
}  // namespace ludo
