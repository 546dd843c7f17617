// Which pieces may move and their cursors, and which taps take a piece.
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
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

bool cursorShown(SceneObject& piece) {
    return piece.findChild("hand cursor")->activeSelf();
}

struct MarkCase {
    int value;
    std::vector<int32_t> marked;  // columns
    bool autoChosen;
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << "value " << c.value; }
};

class Marking : public RulesFixture, public ::testing::WithParamInterface<MarkCase> {};

// Blue (a person) has one piece in its yard, one at 10, one at 55 and one in its goal.
TEST_P(Marking, MovablePiecesGetTheirCursorsOthersLoseThem) {
    const MarkCase& c = GetParam();
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 2, 10);
    testing::placePiece(*engine, 1, 3, 55);
    testing::placePiece(*engine, 1, 4, 57);
    // Left over from an earlier throw: must be hidden by the marking.
    pieceObject(3, 2).findChild("hand cursor")->setActive(true);

    testing::simulateThrow(*engine, d, c.value);
    frames(1);
    EXPECT_FALSE(d.isItOkToShowValidPieces);
    EXPECT_EQ(d.validMoves, c.marked);
    EXPECT_TRUE(d.ValidMovesChecked);
    EXPECT_EQ(d.isPeiceSelected, c.autoChosen);
    for (int k = 1; k <= 4; ++k) {
        const bool marked = std::find(c.marked.begin(), c.marked.end(), k - 1) != c.marked.end();
        // After a choice no cursor is shown at all.
        EXPECT_EQ(cursorShown(pieceObject(1, k)), marked && !c.autoChosen) << k;
        EXPECT_FALSE(cursorShown(pieceObject(3, k))) << k;
    }
    if (c.autoChosen) {
        ASSERT_EQ(c.marked.size(), 1u);
        EXPECT_EQ(d.playerGameObject, &pieceObject(1, c.marked[0] + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Marking,
                         ::testing::Values(MarkCase{2, {1, 2}, false}, MarkCase{6, {0, 1}, false},
                                           MarkCase{1, {1, 2}, false}, MarkCase{3, {1}, true},
                                           MarkCase{5, {1}, true}));

TEST_F(RulesFixture, OnlyAMovablePieceOfTheThrowerIsTakenByATap) {
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 2, 10);
    testing::placePiece(*engine, 1, 3, 55);
    testing::placePiece(*engine, 1, 4, 57);
    testing::placePiece(*engine, 3, 1, 20);
    testing::simulateThrow(*engine, d, 2);
    frames(1);
    ASSERT_TRUE(testing::waitingForChoice(d));

    auto tap = [&](int turn, int k) {
        pieceObject(turn, k).getComponent<SelectPiece>()->onClicked();
    };
    // Another colour's piece, a piece in its goal, a yard piece without a six: nothing changes.
    for (auto [turn, k] : {std::pair{3, 1}, std::pair{1, 4}, std::pair{1, 1}}) {
        tap(turn, k);
        EXPECT_FALSE(d.isPeiceSelected) << turn << k;
        EXPECT_EQ(d.playerGameObject, nullptr);
    }
    EXPECT_EQ(engine->log().count("Player31love you sweetheart !!"), 1);
    EXPECT_EQ(engine->log().count("SelectPieceToMove  - PieceName = Player31"), 1);
    EXPECT_EQ(engine->log().count("Pl_num = : 3"), 1);

    tap(1, 3);
    EXPECT_TRUE(d.isPeiceSelected);
    EXPECT_EQ(d.playerGameObject, &pieceObject(1, 3));
    EXPECT_EQ(d.PlayerScoreComponent, &piece(1, 3));
    EXPECT_EQ(
        engine->log().count("DiceController.SelectPieceToMove:Player13love you sweetheart !!"), 1);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(cursorShown(pieceObject(1, k))) << k;

    // A second tap once a piece is chosen is ignored.
    tap(1, 2);
    EXPECT_EQ(d.playerGameObject, &pieceObject(1, 3));
    ASSERT_EQ(eventsNamed("select").size(), 1u);
    EXPECT_EQ(eventsNamed("select")[0]["piece"], "Player13");
    EXPECT_EQ(eventsNamed("select")[0]["value"], 2);
    EXPECT_EQ(eventsNamed("select")[0]["entering"], false);

    // The chosen piece regains its size and hops half a unit before it walks.
    const float y0 = pieceObject(1, 3).transform().position().y;
    engine->tweens().update(0.001f);
    engine->tweens().update(0.2f);
    EXPECT_NEAR(pieceObject(1, 3).transform().position().y, y0 + 0.5f, 1e-4f);
    EXPECT_EQ(pieceObject(1, 3).transform().localScale(), Vec3(6));
    finishMove();
    EXPECT_EQ(piece(1, 3).playerScore, 57);
}

TEST_F(RulesFixture, TapsOutsideAChoiceAreIgnored) {
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 2, 10);
    // No throw in progress.
    d.SelectPieceToMove("Player12");
    EXPECT_FALSE(d.isPeiceSelected);
    // The die still rolls (no value frozen yet), even though the piece would be movable.
    testing::simulateThrow(*engine, d, 3);
    d.diceStopped = false;
    d.SelectPieceToMove("Player12");
    EXPECT_FALSE(d.isPeiceSelected);
    EXPECT_EQ(piece(1, 2).playerScore, 10);
}

}  // namespace
}  // namespace ludo
