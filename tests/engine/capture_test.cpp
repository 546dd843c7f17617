// Capture on the landing cell, the own-pieces rule on the cell left last, safe cells and blocks.
#include <gtest/gtest.h>

#include "board/piece.hpp"
#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
// Plays one capture move per table row and checks everything it leaves behind. A row is turned
// into a board by placing the walker and the other pieces by track cell, then the fixture's helper
// throws the value, picks the walker if asked and runs the move to its close. Only after that does
// the test read the outcome: the "beaten" event, each piece's place, the controller's cleared
// state, the next turn and the log. The rows cover both capture rules, alone and combined in one
// move.
constexpr auto H = MenuPlayerType::Human;

struct Placed {
    // Given as a cell because the score for one cell differs by colour: cell 33 is score 7 for
    // colour 3 but 46 for colour 4. scoreForCell converts it when the piece is placed.
    int turn, k, cell;  // a track cell
};

struct CaptureCase {
    const char* what;
    // The landing cell is not always fromCell + value, as numbering jumps along the track: colour
    // 2 leaving cell 49 with a 3 lands on 76.
    int turn, k, fromCell, value;  // the walker
    std::vector<Placed> others;
    // Order and repeats both count. A piece caught against two colours appears twice, and an empty
    // list means that no "beaten" event may be sent.
    std::vector<std::string> beaten;  // in the order found
    int nextTurn;
    // Lets GoogleTest name a failing row by its description instead of dumping the struct's bytes.
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.what; }
};

class Capture : public RulesFixture, public ::testing::WithParamInterface<CaptureCase> {
  protected:
    // The walker's colour throws `value` and walks piece k.
    void move(int turn, int k, int value) {
        DiceController& d = dc();
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, value);
        // The controller needs a frame to act on the throw before it can be asked whether it waits
        // for a choice.
        frames(1);
        if (testing::waitingForChoice(d)) d.SelectPieceToMove(board::pieceName(turn, k));
        // Holds with or without a choice. On failure, ASSERT leaves only this helper, so
        // finishMove is skipped while the test body carries on.
        ASSERT_EQ(d.playerGameObject, &pieceObject(turn, k));
        finishMove();
    }
};

TEST_P(Capture, WhoIsBeaten) {
    const CaptureCase& c = GetParam();
    DiceController& d = start({H, H, H, H});
    testing::placePiece(*engine, c.turn, c.k, testing::scoreForCell(c.turn, c.fromCell));
    for (const Placed& p : c.others)
        testing::placePiece(*engine, p.turn, p.k, testing::scoreForCell(p.turn, p.cell));

    move(c.turn, c.k, c.value);

    const auto beatenEvents = eventsNamed("beaten");
    std::vector<std::string> beaten;
    // One event carries the victims of both rules, landing cell first: in "both rules in one
    // move", Player41 on 21 comes before Player12 left on 20.
    if (!beatenEvents.empty()) beaten = beatenEvents[0]["pieces"].get<std::vector<std::string>>();
    EXPECT_EQ(beaten, c.beaten);
    EXPECT_EQ(beatenEvents.size(), c.beaten.empty() ? 0u : 1u);
    for (const Placed& p : c.others) {
        const std::string name = board::pieceName(p.turn, p.k);
        const PlayerPiece& pp = piece(p.turn, p.k);
        if (std::find(c.beaten.begin(), c.beaten.end(), name) != c.beaten.end()) {
            EXPECT_EQ(pp.playerScore, 0) << name;
            EXPECT_EQ(pp.positionOnBoard, 0) << name;
        } else {
            // Survivors are checked too, so a row also fails if a piece outside its list is moved.
            EXPECT_EQ(pp.positionOnBoard, p.cell) << name << " stays";
        }
    }
    EXPECT_TRUE(d.BeatenPieces.empty());
    EXPECT_FALSE(d.isSomePiecesBeaten);
    EXPECT_EQ(eventsNamed("closed").size(), 1u);
    EXPECT_EQ(d.whosturn, c.nextTurn) << "a capture earns no throw; a six does";
    // A row does not say which rule caught a piece, so a line from either one will do. At least
    // one, not exactly one, since a piece may be listed twice.
    for (const auto& name : c.beaten)
        EXPECT_GE(engine->log().count("CheckifOpponentPiecesBeaten: Piece added = " + name) +
                      engine->log().count("CheckIfOwnPiecesBeaten: Piece added = " + name),
                  1);
}

// In "the cell passed last counts", the walker goes from 18 over 19 and 20 to 21, so cell 20 is
// judged, where one own piece faces two of colour 2.
INSTANTIATE_TEST_SUITE_P(
    Rules, Capture,
    ::testing::Values(
        CaptureCase{"a lone walker beats a lone piece", 2, 1, 30, 3, {{3, 1, 33}}, {"Player31"}, 3},
        CaptureCase{
            "a capture with a six keeps the turn", 2, 1, 27, 6, {{3, 1, 33}}, {"Player31"}, 2},
        CaptureCase{"a pair blocks a lone walker", 2, 1, 30, 3, {{3, 1, 33}, {3, 2, 33}}, {}, 3},
        CaptureCase{"two against two beats both",
                    2,
                    1,
                    30,
                    3,
                    {{2, 2, 33}, {3, 1, 33}, {3, 2, 33}},
                    {"Player31", "Player32"},
                    3},
        CaptureCase{"each opponent colour is judged on its own",
                    2,
                    1,
                    30,
                    3,
                    {{3, 1, 33}, {4, 1, 33}, {4, 2, 33}},
                    {"Player31"},
                    3},
        CaptureCase{"nothing is beaten on a safe cell", 2, 1, 32, 3, {{3, 1, 35}}, {}, 3},
        CaptureCase{"nor on an opponent's start cell", 2, 1, 25, 2, {{3, 1, 27}}, {}, 3},
        CaptureCase{"cell 76 is not safe", 2, 1, 49, 3, {{3, 1, 76}}, {"Player31"}, 3},
        CaptureCase{"leaving a block behind alone beats nothing",
                    1,
                    1,
                    20,
                    1,
                    {{2, 1, 20}, {2, 2, 20}},
                    {},
                    2},
        CaptureCase{"two left against two are beaten",
                    1,
                    1,
                    20,
                    1,
                    {{1, 2, 20}, {1, 3, 20}, {2, 1, 20}, {2, 2, 20}},
                    {"Player12", "Player13"},
                    2},
        CaptureCase{"the cell passed last counts, not the one left",
                    1,
                    1,
                    18,
                    3,
                    {{1, 2, 20}, {2, 1, 20}, {2, 2, 20}},
                    {"Player12"},
                    2},
        CaptureCase{"listed once per colour that matches",
                    1,
                    1,
                    20,
                    1,
                    {{1, 2, 20}, {2, 1, 20}, {3, 1, 20}},
                    {"Player12", "Player12"},
                    2},
        CaptureCase{"both rules in one move",
                    1,
                    1,
                    20,
                    1,
                    {{1, 2, 20}, {2, 1, 20}, {2, 2, 20}, {4, 1, 21}},
                    {"Player41", "Player12"},
                    2},
        CaptureCase{"own pieces left on a safe cell are safe",
                    1,
                    1,
                    22,
                    1,
                    {{1, 2, 22}, {2, 1, 22}},
                    {},
                    2}));

}  // namespace
}  // namespace ludo
