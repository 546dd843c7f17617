// Who throws next: bonus throws, throws without a move, skipped colours and the round counter.
#include <gtest/gtest.h>

#include "rules/core.hpp"
#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

TEST_F(RulesFixture, BlueAndYellowAlternateAndTheRoundRisesOnEachReturnToBlue) {
    DiceController& d = start({H, N, C, N});
    std::vector<int> turns{d.whosturn};
    for (int i = 0; i < 6; ++i) {
        play(5);  // every piece in the yard: no move
        turns.push_back(d.whosturn);
        EXPECT_EQ(d.NoOfTurnsVal_int, 1 + (i + 1) / 2);
        EXPECT_EQ(d.NoOfTurnsVal->text, std::to_string(d.NoOfTurnsVal_int));
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 3, 1, 3, 1, 3, 1}));
    const auto passes = eventsNamed("turn");
    ASSERT_EQ(passes.size(), 6u);
    EXPECT_EQ(passes.back()["turn"], 1);
    EXPECT_EQ(passes.back()["round"], 4);
    EXPECT_EQ(eventsNamed("no_move").size(), 6u);
    EXPECT_EQ(eventsNamed("no_move")[0]["turn"], 1);
}

TEST_F(RulesFixture, AThrowWithoutAMoveEndsInTheFrameTheDieStops) {
    DiceController& d = start({H, N, C, N});
    testing::simulateThrow(*engine, d, 4);
    frames(1);
    EXPECT_EQ(engine->log().count("availableCount==0"), 1);
    EXPECT_EQ(engine->find("diceClone"), nullptr);
    EXPECT_TRUE(d.isReadyToRollDiceAgain);
    EXPECT_FALSE(d.isMoveIncomplete);
    EXPECT_EQ(d.availableCount, 4);
    EXPECT_TRUE(d.ValidMovesChecked);
    EXPECT_EQ(d.whosturn, 3);
    EXPECT_EQ(d.whosTurnName->text, "CPU1's turn!");
    EXPECT_FLOAT_EQ(d.TurnCompleteTime, 0) << "a pass without a move closes no move";
    // The check never counts twice for one throw.
    frames(5);
    EXPECT_EQ(engine->log().count("availableCount==0"), 1);
}

TEST_F(RulesFixture, TheNoMoveCheckRunsOnceAndLeavesAMovableThrowAlone) {
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 1, 10);
    testing::placePiece(*engine, 1, 2, 20);
    testing::simulateThrow(*engine, d, 4);
    frames(1);
    EXPECT_TRUE(d.ValidMovesChecked);
    EXPECT_EQ(d.availableCount, 2);
    frames(3);
    EXPECT_EQ(d.availableCount, 2) << "counted once per throw";
    EXPECT_TRUE(d.isMoveIncomplete);
    EXPECT_EQ(d.whosturn, 1);
}

TEST_F(RulesFixture, SixesKeepTheTurnWithTheBonusMessage) {
    DiceController& d = start({H, N, C, N});
    // One piece on the track, the others in the goal: each six has a single option.
    testing::placePiece(*engine, 1, 1, 10);
    for (int k = 2; k <= 4; ++k) testing::placePiece(*engine, 1, k, 57);
    // Three sixes with a move, then a six without one (the piece is too close to its goal),
    // then a two: five throws for blue.
    for (int i = 0; i < 3; ++i) {
        play(6);
        EXPECT_EQ(d.whosturn, 1);
        EXPECT_EQ(d.whosTurnName->text, "Player 1's turn again!");
    }
    EXPECT_EQ(piece(1, 1).playerScore, 28);
    testing::placePiece(*engine, 1, 1, 53);
    play(6);
    EXPECT_EQ(engine->log().count("availableCount==0"), 1);
    EXPECT_EQ(d.whosturn, 1) << "a six without a move throws again";
    EXPECT_EQ(d.whosTurnName->text, "Player 1's turn again!");
    play(2);
    EXPECT_EQ(d.whosturn, 3);
    EXPECT_EQ(d.whosTurnName->text, "CPU1's turn!");
    EXPECT_FALSE(d.TurnComplete) << "cleared when the turn goes to another participant";
}

TEST_F(RulesFixture, AValueNoDieShowsMovesNothingAndPassesTheTurn) {
    // Before any face sensor has fired the value is 0: no piece moves with it, so no walk can
    // run past its goal.
    DiceController& d = start({C, N, H, N});
    testing::placePiece(*engine, 1, 1, 56);
    play(0);
    EXPECT_EQ(piece(1, 1).playerScore, 56);
    EXPECT_EQ(eventsNamed("no_move").size(), 1u);
    EXPECT_EQ(d.whosturn, 3);
}

TEST_F(RulesFixture, FinishedColoursAreSkipped) {
    DiceController& d = start({H, H, H, H});
    d.isPlayerOutofGame[1] = true;
    d.isPlayerOutofGame[2] = true;
    std::vector<int> turns{d.whosturn};
    for (int i = 0; i < 4; ++i) {
        play(1);
        turns.push_back(d.whosturn);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 4, 1, 4, 1}));
    EXPECT_EQ(d.NoOfTurnsVal_int, 3);
}

TEST_F(RulesFixture, AComputerGetsTheTurnAfterAClosedMove) {
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 1, 10);
    play(2);
    EXPECT_EQ(d.whosturn, 3);
    EXPECT_TRUE(d.TurnComplete == false);
    EXPECT_TRUE(d.isReadyToRollDiceAgain);
    EXPECT_FALSE(d.isPeiceSelected);
    EXPECT_EQ(d.whosTurnName->text, "CPU1's turn!");
    EXPECT_NEAR(d.TurnCompleteTime, engine->now(), 1e-4f);
}

}  // namespace
}  // namespace ludo
