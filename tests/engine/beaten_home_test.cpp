// The walk home of the beaten pieces, and the counts and log lines of captures.
#include <gtest/gtest.h>

#include "board/piece.hpp"
#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto H = MenuPlayerType::Human;

TEST_F(RulesFixture, BeatenPiecesWalkHomeTogetherAndTheMoveClosesWhenTheLastArrives) {
    DiceController& d = start({H, H, H, H});
    // Red lands on cell 33 and beats a yellow piece that has come 30 cells and a green one
    // that has come fewer; a green pair elsewhere does not matter.
    testing::placePiece(*engine, 2, 1, testing::scoreForCell(2, 30));
    PlayerPiece& yellow = testing::placePiece(*engine, 3, 2, testing::scoreForCell(3, 33));
    PlayerPiece& green = testing::placePiece(*engine, 4, 3, testing::scoreForCell(4, 33));
    ASSERT_EQ(yellow.playerScore, 7);
    ASSERT_EQ(green.playerScore, 46);
    d.whosturn = 2;
    testing::simulateThrow(*engine, d, 3);
    testing::stepUntil(*engine, [&] { return d.isSomePiecesBeaten; });
    EXPECT_EQ(yellow.positionOnBoard, 0) << "off the board at once";
    EXPECT_EQ(green.positionOnBoard, 0);
    EXPECT_EQ(pieceObject(3, 2).transform().localScale(), Vec3(6));
    const float beatenAt = engine->now();
    EXPECT_FALSE(d.isReadyToRollDiceAgain) << "no throw while they walk home";

    // The yellow one is home after 7 steps; the move closes with the green one's 46th.
    testing::stepUntil(*engine, [&] { return yellow.playerScore == 0; });
    EXPECT_TRUE(d.isSomePiecesBeaten);
    EXPECT_GT(green.playerScore, 0);
    testing::stepUntil(*engine, [&] { return testing::waitingForThrow(d); });
    EXPECT_EQ(green.playerScore, 0);
    EXPECT_EQ(engine->log().count("MoveAllBeatenPlayerToHome: Moved player = Player43"), 46);
    EXPECT_EQ(engine->log().count("MoveAllBeatenPlayerToHome: Moved player = Player32"), 7);
    const float closedAt = eventsNamed("closed").at(0)["time"].get<float>();
    EXPECT_GE(closedAt - beatenAt, 45 * d.moveRateForBeatenPieces);
    EXPECT_LT(closedAt - beatenAt, 46 * (d.moveRateForBeatenPieces + 1.0f / 60.0f) + 0.02f);
    EXPECT_EQ(d.whosturn, 3);

    // The last glide onto the home slot takes 0.5 s and is still under way at the closing.
    EXPECT_NE(pieceObject(4, 3).transform().position(), green.Position[0]);
    frames(31);
    EXPECT_EQ(pieceObject(4, 3).transform().position(), green.Position[0]);
    EXPECT_EQ(pieceObject(3, 2).transform().position(), yellow.Position[0]);
}

TEST_F(RulesFixture, APieceListedTwiceTakesTwoStepsPerCall) {
    DiceController& d = start({H, H, H, H});
    PlayerPiece& p = testing::placePiece(*engine, 1, 2, 10);
    d.BeatenPieces = {&pieceObject(1, 2), &pieceObject(1, 2)};
    d.isSomePiecesBeaten = true;
    d.nextMoveTime = 0;
    d.MoveAllBeatenPlayerToHome();
    EXPECT_EQ(p.playerScore, 8);
    p.playerScore = 1;
    d.nextMoveTime = 0;
    d.MoveAllBeatenPlayerToHome();
    EXPECT_EQ(p.playerScore, 0) << "never below the yard";
    EXPECT_FALSE(d.isSomePiecesBeaten);
}

TEST_F(RulesFixture, CountsAndTheirLogLines) {
    DiceController& d = start({H, H, H, H});
    testing::placePiece(*engine, 2, 1, testing::scoreForCell(2, 33));
    testing::placePiece(*engine, 3, 1, testing::scoreForCell(3, 33));
    testing::placePiece(*engine, 3, 4, testing::scoreForCell(3, 33));
    PlayerPiece& walker = piece(2, 1);
    walker.StartingPositionOnBoard = 33;
    d.PlayerScoreComponent = &walker;
    EXPECT_EQ(d.GetCountOfPiecesAtBoardPosition(3), 2);
    EXPECT_EQ(d.GetCountOfPiecesAtBoardPosition(4), 0);
    EXPECT_EQ(d.GetCountOfPiecesAtStartBoardPosition(2), 1);
    EXPECT_EQ(engine->log().count("GetCountOfPiecesAtBoardPosition: Player34"), 1);
    EXPECT_EQ(engine->log().count(
                  "GetCountOfPiecesAtBoardPosition: CountOfPiecesAtBoardPosition = 2p_num= 3"),
              1);
    EXPECT_EQ(
        engine->log().count("GetCountOfPiecesAtStartBoardPosition: StartingPositionOnBoard = 33"),
        1);
    EXPECT_EQ(
        engine->log().count(
            "GetCountOfPiecesAtStartBoardPosition: CountOfPiecesAtStartBoardPosition = 1p_num= 2"),
        1);
}

}  // namespace
}  // namespace ludo
