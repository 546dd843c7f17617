// Capture on the landing cell, the own-pieces rule on the cell left last, safe cells, blocks,
// and the walk home of the beaten pieces.
#include <gtest/gtest.h>

#include "board/piece.hpp"
#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
// Four of these go into each start call, so no colour plays by itself and the test makes the
// throws and the picks.
constexpr auto H = MenuPlayerType::Human;

// Cells are given rather than scores because one cell is a different score for each colour: cell
// 33 is score 7 for colour 3 and 46 for colour 4. scoreForCell converts when the piece is placed.
struct Placed {
    int turn, k, cell;  // a track cell
};

// One board, one throw and the expected outcome. The names in beaten are compared as a sequence,
// so both order and repeats matter.
struct CaptureCase {
    const char* what;
    // Start and throw together fix two cells: a walker from 18 with a 3 lands on 21 and passes 20
    // last, so opponents are judged on 21 and the walker's own colour on 20.
    int turn, k, fromCell, value;  // the walker
    std::vector<Placed> others;
    std::vector<std::string> beaten;  // in the order found
    int nextTurn;
    // GoogleTest finds this friend through the argument's type and prints the description for a
    // failing case instead of the struct's raw bytes.
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.what; }
};

// Runs each table row on the rules fixture. The move helper takes a whole turn, from the throw to
// the end of the walk, so the test body only places pieces and checks what is left.
class Capture : public RulesFixture, public ::testing::WithParamInterface<CaptureCase> {
  protected:
    // The walker's colour throws `value` and walks piece k.
    void move(int turn, int k, int value) {
        DiceController& d = dc();
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, value);
        frames(1);
        // A choice is offered only when the throw leaves one open; otherwise the piece is already
        // picked, and the assertion below confirms that it is the intended one.
        if (testing::waitingForChoice(d)) d.SelectPieceToMove(board::pieceName(turn, k));
        ASSERT_EQ(d.playerGameObject, &pieceObject(turn, k));
        finishMove();
    }
};

// Places the walker and the others, plays one move, then checks the result from several sides: the
// event, the pieces, the controller's own state, the turn and the log.
TEST_P(Capture, WhoIsBeaten) {
    const CaptureCase& c = GetParam();
    DiceController& d = start({H, H, H, H});
    testing::placePiece(*engine, c.turn, c.k, testing::scoreForCell(c.turn, c.fromCell));
    for (const Placed& p : c.others)
        testing::placePiece(*engine, p.turn, p.k, testing::scoreForCell(p.turn, p.cell));

    move(c.turn, c.k, c.value);

    const auto beatenEvents = eventsNamed("beaten");
    std::vector<std::string> beaten;
    // The event is absent when nothing was beaten, so the first entry is read only after the
    // check, and an empty list then stands for no capture.
    if (!beatenEvents.empty()) beaten = beatenEvents[0]["pieces"].get<std::vector<std::string>>();
    EXPECT_EQ(beaten, c.beaten);
    // Both capture rules report through a single event, even when opponents and own pieces fall in
    // the same move.
    EXPECT_EQ(beatenEvents.size(), c.beaten.empty() ? 0u : 1u);
    for (const Placed& p : c.others) {
        const std::string name = board::pieceName(p.turn, p.k);
        const PlayerPiece& pp = piece(p.turn, p.k);
        // A beaten piece must be fully reset by the time the move is over, while each of the
        // others must still be on the cell it was placed on.
        if (std::find(c.beaten.begin(), c.beaten.end(), name) != c.beaten.end()) {
            EXPECT_EQ(pp.playerScore, 0) << name;
            EXPECT_EQ(pp.positionOnBoard, 0) << name;
        } else {
            EXPECT_EQ(pp.positionOnBoard, p.cell) << name << " stays";
        }
    }
    // The list and the flag must be cleared by the end of the move, or the next turn would begin
    // with pieces still due to walk home.
    EXPECT_TRUE(d.BeatenPieces.empty());
    EXPECT_FALSE(d.isSomePiecesBeaten);
    EXPECT_EQ(eventsNamed("closed").size(), 1u);
    EXPECT_EQ(d.whosturn, c.nextTurn) << "a capture earns no throw; a six does";
    // Either rule may have added the piece, so the two log counts are summed and one line from
    // either is enough.
    for (const auto& name : c.beaten)
        EXPECT_GE(engine->log().count("CheckifOpponentPiecesBeaten: Piece added = " + name) +
                      engine->log().count("CheckIfOwnPiecesBeaten: Piece added = " + name),
                  1);
}

// On the landing cell the walker's colour, walker included, is compared with each opponent colour
// separately: 1 against 1 beats, 1 against 2 does not, 2 against 2 beats both. On the cell passed
// last, the own pieces still there fall to any one opponent colour that has at least as many: 2
// left against 2 are beaten. This check runs per colour, so one piece facing two single opponents
// is listed twice. Opponents found on the landing cell come first in the list, as in Player41
// before Player12. Safe cells such as 22, 27 and 35 switch the rules off.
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

// Follows one double capture through time: the pieces leave their cell at once, their scores then
// count down step by step, and the turn passes on only after the longer walk has ended.
TEST_F(RulesFixture, BeatenPiecesWalkHomeTogetherAndTheMoveClosesWhenTheLastArrives) {
    DiceController& d = start({H, H, H, H});
    // Red lands on cell 33 and beats a yellow piece that has come 30 cells and a green one
    // that has come fewer; a green pair elsewhere does not matter.
    testing::placePiece(*engine, 2, 1, testing::scoreForCell(2, 30));
    PlayerPiece& yellow = testing::placePiece(*engine, 3, 2, testing::scoreForCell(3, 33));
    PlayerPiece& green = testing::placePiece(*engine, 4, 3, testing::scoreForCell(4, 33));
    // These scores are the lengths of the two walks home, 7 and 46 steps, and the log counts and
    // time limits below rest on them.
    ASSERT_EQ(yellow.playerScore, 7);
    ASSERT_EQ(green.playerScore, 46);
    d.whosturn = 2;
    testing::simulateThrow(*engine, d, 3);
    // Stops at the moment of capture, before the walk home is done, so that the state in between
    // can be checked.
    testing::stepUntil(*engine, [&] { return d.isSomePiecesBeaten; });
    EXPECT_EQ(yellow.positionOnBoard, 0) << "off the board at once";
    EXPECT_EQ(green.positionOnBoard, 0);
    EXPECT_EQ(pieceObject(3, 2).transform().localScale(), Vec3(6));
    const float beatenAt = engine->now();
    EXPECT_FALSE(d.isReadyToRollDiceAgain) << "no throw while they walk home";

    // The yellow one is home after 7 steps; the move closes with the green one's 46th.
    testing::stepUntil(*engine, [&] { return yellow.playerScore == 0; });
    // One piece being home must not end the phase: the flag stays set while the other still has
    // steps to go.
    EXPECT_TRUE(d.isSomePiecesBeaten);
    EXPECT_GT(green.playerScore, 0);
    testing::stepUntil(*engine, [&] { return testing::waitingForThrow(d); });
    EXPECT_EQ(green.playerScore, 0);
    EXPECT_EQ(engine->log().count("MoveAllBeatenPlayerToHome: Moved player = Player43"), 46);
    EXPECT_EQ(engine->log().count("MoveAllBeatenPlayerToHome: Moved player = Player32"), 7);
    const float closedAt = eventsNamed("closed").at(0)["time"].get<float>();
    // 46 steps have 45 waits between them, which gives the lower limit. For the upper one, each
    // step may come up to one frame of 1/60 s late, with 0.02 s to spare.
    EXPECT_GE(closedAt - beatenAt, 45 * d.moveRateForBeatenPieces);
    EXPECT_LT(closedAt - beatenAt, 46 * (d.moveRateForBeatenPieces + 1.0f / 60.0f) + 0.02f);
    EXPECT_EQ(d.whosturn, 3);

    // The last glide onto the home slot takes 0.5 s and is still under way at the closing.
    EXPECT_NE(pieceObject(4, 3).transform().position(), green.Position[0]);
    // 31 frames of 1/60 s are about 0.517 s, just past the 0.5 s glide.
    frames(31);
    EXPECT_EQ(pieceObject(4, 3).transform().position(), green.Position[0]);
    EXPECT_EQ(pieceObject(3, 2).transform().position(), yellow.Position[0]);
}

// Covers what a repeated entry in the list does: each entry takes its own step, so one call brings
// the score from 10 to 8.
TEST_F(RulesFixture, APieceListedTwiceTakesTwoStepsPerCall) {
    DiceController& d = start({H, H, H, H});
    PlayerPiece& p = testing::placePiece(*engine, 1, 2, 10);
    d.BeatenPieces = {&pieceObject(1, 2), &pieceObject(1, 2)};
    d.isSomePiecesBeaten = true;
    // Makes the step due now, since the function is called directly and no frames run to let the
    // time pass. It is set again before the second call for the same reason.
    d.nextMoveTime = 0;
    d.MoveAllBeatenPlayerToHome();
    EXPECT_EQ(p.playerScore, 8);
    // With score 1 the first entry brings the piece home and the second finds it at 0, where it
    // must not go on to -1.
    p.playerScore = 1;
    d.nextMoveTime = 0;
    d.MoveAllBeatenPlayerToHome();
    EXPECT_EQ(p.playerScore, 0) << "never below the yard";
    EXPECT_FALSE(d.isSomePiecesBeaten);
}

// Calls the two counting functions directly, without a throw, and checks both the numbers and the
// exact log text.
TEST_F(RulesFixture, CountsAndTheirLogLines) {
    DiceController& d = start({H, H, H, H});
    testing::placePiece(*engine, 2, 1, testing::scoreForCell(2, 33));
    testing::placePiece(*engine, 3, 1, testing::scoreForCell(3, 33));
    testing::placePiece(*engine, 3, 4, testing::scoreForCell(3, 33));
    PlayerPiece& walker = piece(2, 1);
    // Set by hand because no move has been made that would fill it. Both counts take their cell
    // from the piece in PlayerScoreComponent, so that must be set before the calls too.
    walker.StartingPositionOnBoard = 33;
    d.PlayerScoreComponent = &walker;
    EXPECT_EQ(d.GetCountOfPiecesAtBoardPosition(3), 2);
    EXPECT_EQ(d.GetCountOfPiecesAtBoardPosition(4), 0);
    // The walker itself is the one counted here, as it still stands on cell 33.
    EXPECT_EQ(d.GetCountOfPiecesAtStartBoardPosition(2), 1);
    EXPECT_EQ(engine->log().count("GetCountOfPiecesAtBoardPosition: Player34"), 1);
    // The text has no space between the count and p_num, and the match depends on that.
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
