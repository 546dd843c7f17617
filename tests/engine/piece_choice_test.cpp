// The piece chosen for a throw: entering with a six, nothing to choose, the computer's choice
// and a tap on the piece as it is drawn.
#include <gtest/gtest.h>

#include <optional>

#include "board/board_geometry.hpp"
#include "board/piece.hpp"
#include "engine/select_piece.hpp"
#include "platform/camera.hpp"
#include "platform/overlay.hpp"
#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
// Plays forced throws through the turn engine frame by frame and checks which pieces become
// movable and how one of them gets chosen: by name through a direct call, by the computer, or by a
// tap on the screen. The tests share one sequence. They seat participants, place pieces, force a
// die value, and step one frame so that the marking runs; where a walk matters, they play it out
// before reading scores and events. Reading the marks before that frame would show the state from
// before the throw.
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

bool cursorShown(SceneObject& piece) {
    return piece.findChild("hand cursor")->activeSelf();
}

TEST_F(RulesFixture, ASixBringsAYardPieceOntoItsStartCellAndKeepsTheTurn) {
    DiceController& d = start({H, H, H, H});
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        // The turn is set by hand because an entry leaves it with the same colour, so the loop
        // would otherwise never leave blue.
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, 6);
        frames(1);
        // validMoves holds indices from 0, while piece names and piece() count from 1: index 2 is
        // the piece chosen below as number 3.
        EXPECT_EQ(d.validMoves, (std::vector<int32_t>{0, 1, 2, 3}));
        ASSERT_TRUE(testing::waitingForChoice(d));
        d.SelectPieceToMove(board::pieceName(turn, 3));
        // Choosing a yard piece turns the six into a walk of one cell, and isEnteringPlay keeps
        // the fact that it was a six. The select event further down still reports 6.
        EXPECT_EQ(d.currentValue, 1);
        EXPECT_TRUE(d.isEnteringPlay);
        finishMove();
        EXPECT_EQ(piece(turn, 3).playerScore, 1);
        EXPECT_EQ(piece(turn, 3).positionOnBoard,
                  board::kColourCells[static_cast<size_t>(turn - 1)].start);
        EXPECT_EQ(pieceObject(turn, 3).transform().position(), piece(turn, 3).Position[1]);
        EXPECT_EQ(d.whosturn, turn) << "the entry earns another throw";
        EXPECT_EQ(d.whosTurnName->text, "Player " + std::to_string(turn) + "'s turn again!");
        const auto select = eventsNamed("select").back();
        EXPECT_EQ(select["value"], 6);
        EXPECT_EQ(select["entering"], true);
    }
    EXPECT_EQ(eventsNamed("step").size(), 4u) << "each entry is a one-cell walk";
}

TEST_F(RulesFixture, AFiveWithEveryPieceInTheYardMarksNothing) {
    DiceController& d = start({H, N, C, N});
    testing::simulateThrow(*engine, d, 5);
    frames(1);
    EXPECT_TRUE(d.validMoves.empty());
    EXPECT_FALSE(d.isPeiceSelected);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(cursorShown(pieceObject(1, k)));
    EXPECT_EQ(d.whosturn, 3) << "the throw ended without a move";
}

TEST_F(RulesFixture, AComputerChoosesInTheFrameTheDieStops) {
    DiceController& d = start({C, N, H, N});
    testing::placePiece(*engine, 1, 1, 5);
    testing::placePiece(*engine, 1, 2, 12);
    testing::placePiece(*engine, 1, 3, 30);
    testing::simulateThrow(*engine, d, 4);
    frames(1);
    // Piece 4 is still in the yard and a four cannot bring it out, so index 3 is absent.
    EXPECT_EQ(d.validMoves, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(d.isPeiceSelected);
    EXPECT_EQ(eventsNamed("step").size(), 0u) << "the walk starts in the next frame";
    frames(1);
    EXPECT_EQ(eventsNamed("step").size(), 1u);
}

TEST_F(RulesFixture, ATapOnThePieceOnScreenChoosesIt) {
    DiceController& d = start({H, N, H, N});
    component<GameController>("GameController").HideInstructions3D();
    frames(70);  // the camera settles above the board
    testing::placePiece(*engine, 1, 1, 10);
    testing::placePiece(*engine, 1, 2, 20);
    testing::simulateThrow(*engine, d, 3);
    frames(1);
    ASSERT_TRUE(testing::waitingForChoice(d));
    Camera* cam = engine->mainCamera();
    ASSERT_NE(cam, nullptr);
    const Vec3 p =
        cam->worldToScreenPoint(pieceObject(1, 2).transform().position() + Vec3(0, 0.6f, 0));
    engine->input().queueTap({p.x, p.y});
    frames(1);
    EXPECT_EQ(engine->log().count("Player12love you sweetheart !!"), 1);
    EXPECT_EQ(d.playerGameObject, &pieceObject(1, 2));
    finishMove();
    // 20 + 3 = 23, while the other movable piece stays at 10: the tap alone decided between them.
    EXPECT_EQ(piece(1, 2).playerScore, 23);
    EXPECT_EQ(piece(1, 1).playerScore, 10);
}

}  // namespace
}  // namespace ludo
