// The rules core over small hand-made states: no scene, no engine.
#include "rules/core.hpp"

#include <gtest/gtest.h>

#include "board/board_geometry.hpp"
#include "platform/services.hpp"

namespace ludo::rules {
namespace {

using board::Piece;

// The score at which a piece of `colour` stands on track cell `cell`.
int scoreFor(int colour, int cell) {
    // Searches the scores in order for the one that maps to the cell, starting at 1 because 0 is
    // the yard. For example, colour 2 stands on cell 14 at score 1. A cell the colour never
    // reaches on the track fails the test and gives 0.
    for (int s = 1; s <= board::kLastTrackScore; ++s)
        if (board::BoardPositionForScore(colour, s) == cell) return s;
    ADD_FAILURE() << "colour " << colour << " never stands on cell " << cell;
    return 0;
}

// Colours and indexes count from 1. Cells in a home column cannot be used, because scoreFor
// searches only the track.
struct Placed {
    int colour, index, cell;  // a track cell
};

// Every colour of `present` on the table with its pieces in the yard, then those placed.
GameState table(std::array<bool, 4> present, const std::vector<Placed>& placed, int whosturn = 1) {
    GameState s;
    s.takesPart = present;
    s.whosturn = whosturn;
    for (int c = 1; c <= 4; ++c) {
        // An absent colour is marked as out and its pieces stay empty, which is different from a
        // piece in the yard with score 0.
        s.out[static_cast<size_t>(c - 1)] = !present[static_cast<size_t>(c - 1)];
        if (!present[static_cast<size_t>(c - 1)]) continue;
        for (int k = 1; k <= 4; ++k) s.at({c, k}) = PieceState{0, 0};
    }
    // Score and cell are set together, so the two always agree for the piece's own colour.
    for (const Placed& p : placed)
        s.at({p.colour, p.index}) = PieceState{scoreFor(p.colour, p.cell), p.cell};
    return s;
}

constexpr std::array<bool, 4> kAll{true, true, true, true};

// The walker is not repeated in others. A piece may appear twice in beaten, since each opposing
// colour is judged separately and results are not merged.
struct CaptureCase {
    const char* what;
    Placed walker;  // where it landed
    int leftCell;   // the cell of its final step's start
    std::vector<Placed> others;
    std::vector<Piece> beaten;  // in the order found, both rules together
};

TEST(RulesCore, Captures) {
    // The rules show in the numbers: one beats one, two beat two, and one does not beat two. Cell
    // 76 comes directly after 51 on the track, hence its leftCell of 51. In the last case colours
    // 2 and 3 each beat the piece left on cell 20, so it is listed twice.
    const CaptureCase cases[] = {
        {"a lone walker beats a lone piece", {2, 1, 33}, 32, {{3, 1, 33}}, {{3, 1}}},
        {"a block of two stops a lone walker", {2, 1, 33}, 32, {{3, 1, 33}, {3, 2, 33}}, {}},
        {"two against a block of two beat both",
         {2, 1, 33},
         32,
         {{2, 2, 33}, {3, 1, 33}, {3, 2, 33}},
         {{3, 1}, {3, 2}}},
        {"each colour is judged on its own",
         {2, 1, 33},
         32,
         {{3, 1, 33}, {4, 1, 33}, {4, 2, 33}},
         {{3, 1}}},
        {"nothing is beaten on a safe cell", {2, 1, 35}, 34, {{3, 1, 35}}, {}},
        {"nor on another colour's start cell", {2, 1, 27}, 26, {{1, 1, 27}}, {}},
        {"nor a piece on its own start cell", {1, 1, 14}, 13, {{2, 1, 14}}, {}},
        {"cell 76 is not safe", {2, 1, 76}, 51, {{3, 1, 76}}, {{3, 1}}},
        {"a companion left alone on a block's cell is beaten",
         {1, 1, 21},
         20,
         {{1, 2, 20}, {2, 1, 20}},
         {{1, 2}}},
        {"a block of two left is beaten by a block of two",
         {1, 1, 21},
         20,
         {{1, 2, 20}, {1, 3, 20}, {2, 1, 20}, {2, 2, 20}},
         {{1, 2}, {1, 3}}},
        {"a block of two left stands against one",
         {1, 1, 21},
         20,
         {{1, 2, 20}, {1, 3, 20}, {2, 1, 20}},
         {}},
        {"left beside two colours, beaten once by each",
         {1, 1, 21},
         20,
         {{1, 2, 20}, {2, 1, 20}, {3, 1, 20}},
         {{1, 2}, {1, 2}}},
    };
    for (const CaptureCase& c : cases) {
        std::vector<Placed> all = c.others;
        // The walker is placed where it landed, so the state is that after the walk and only its
        // companions are counted on leftCell.
        all.push_back(c.walker);
        const GameState s = table(kAll, all, c.walker.colour);
        const CaptureCheck landing = opponentsBeaten(s, c.walker.colour, c.walker.cell);
        const CaptureCheck left = ownPiecesBeaten(s, c.walker.colour, c.leftCell);
        // Landing captures come first and pieces left behind second, the order in which each case
        // lists them.
        std::vector<Piece> beaten = landing.beaten();
        for (const Piece& p : left.beaten()) beaten.push_back(p);
        EXPECT_EQ(beaten, c.beaten) << c.what;
        EXPECT_EQ(landing.anyBeaten() || left.anyBeaten(), !c.beaten.empty()) << c.what;
        // The walker counts among its own colour's pieces on the cell: with one companion there,
        // mine is 2.
        EXPECT_EQ(landing.mine, countAt(s, c.walker.colour, c.walker.cell)) << c.what;
        ASSERT_EQ(landing.others.size(), 3u)
            << c.what << ": every other colour is counted, in turn order";
        // Walks through the colours from 1 and skips the walker's own, so a walker of colour 2
        // expects 1, 3, 4.
        int expected = 1;
        for (const auto& o : landing.others) {
            if (expected == c.walker.colour) ++expected;
            EXPECT_EQ(o.colour, expected++) << c.what;
        }
    }
}

TEST(RulesCore, AbsentColoursAreNeitherCountedNorBeaten) {
    // With only two colours present, the check must list a single opponent rather than empty
    // entries for colours 3 and 4.
    GameState s = table({true, true, false, false}, {{1, 1, 33}, {2, 1, 33}});
    const CaptureCheck c = opponentsBeaten(s, 1, 33);
    ASSERT_EQ(c.others.size(), 1u);
    EXPECT_EQ(c.others[0].colour, 2);
    EXPECT_EQ(c.beaten(), (std::vector<Piece>{{2, 1}}));
}

TEST(RulesCore, MarkingAndTheExactValueIntoTheGoal) {
    // movable holds indexes from 0, while pieces are numbered from 1. The goal is score 57: from
    // 54 a 3 lands on it exactly, and a 4 would make 58 and is refused.
    struct {
        const char* what;
        std::array<int, 4> scores;
        int value;
        std::vector<int> movable;
        int ableForNoMove;  // with the six not yet turned into an entry
    } cases[] = {
        {"a yard needs a six", {0, 0, 0, 0}, 5, {}, 0},
        {"a six brings any out", {0, 0, 0, 0}, 6, {0, 1, 2, 3}, 4},
        {"the exact value reaches the goal", {54, 0, 0, 0}, 3, {0}, 1},
        {"no overshooting the goal", {54, 0, 0, 0}, 4, {}, 0},
        {"a piece in its goal never moves", {57, 10, 0, 0}, 1, {1}, 1},
        {"no value yet moves nothing", {10, 20, 0, 0}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        GameState s = table(kAll, {});
        // Only the score is changed and the cell stays 0, so these cases rely on movability being
        // judged by score.
        for (int k = 1; k <= 4; ++k) s.at({1, k})->score = c.scores[static_cast<size_t>(k - 1)];
        EXPECT_EQ(movablePieces(s, 1, c.value), c.movable) << c.what;
        EXPECT_EQ(piecesAbleToMove(s, 1, c.value, false), c.ableForNoMove) << c.what;
    }
    // Once the six has become a one-cell entry, the yard pieces still count as able to move.
    GameState s = table(kAll, {});
    // After the entry conversion the value is 1, which alone would not free a yard piece. The last
    // argument says that this 1 stands for a six, so all four count; without it none do.
    EXPECT_EQ(piecesAbleToMove(s, 1, 1, true), 4);
    EXPECT_EQ(piecesAbleToMove(s, 1, 1, false), 0);
    // A piece not on the table cannot move.
    s.at({1, 4}).reset();
    // The reset piece drops out of both results: three are able to move, and index 3 is missing
    // from the list.
    EXPECT_EQ(piecesAbleToMove(s, 1, 6, false), 3);
    EXPECT_EQ(movablePieces(s, 1, 6), (std::vector<int>{0, 1, 2}));
}

TEST(RulesCore, ChoiceEntryAndWalk) {
    // Score 10 for colour 2 is cell 23, nine cells past its entry on 14. The two refusals each
    // change one thing: first whose turn it is, then the piece's place.
    EXPECT_TRUE(maySelect(2, {2, 1}, {10, 23}, 3));
    EXPECT_FALSE(maySelect(1, {2, 1}, {10, 23}, 3)) << "not its turn";
    EXPECT_FALSE(maySelect(2, {2, 1}, {0, 0}, 3)) << "a yard piece without a six";
    // A six from the yard becomes a walk of one cell flagged as an entry, whereas the same six on
    // the board is a plain walk of six.
    EXPECT_EQ(walkFor(0, 6), (Walk{1, true}));
    EXPECT_EQ(walkFor(10, 6), (Walk{6, false}));
    EXPECT_EQ(walkFor(10, 2), (Walk{2, false}));

    // A walk follows the colour's own cells: red enters on cell 14 and blue's home column
    // follows its last track cell.
    EXPECT_EQ(stepForward(2, {0, 0}), (PieceState{1, 14}));
    EXPECT_EQ(stepForward(1, {0, 0}), (PieceState{1, 1}));
    // The position can be dereferenced because the last track score still has a track cell. One
    // step further the score is 52 and the cell comes from the home column.
    PieceState p{board::kLastTrackScore, *board::BoardPositionForScore(1, board::kLastTrackScore)};
    p = stepForward(1, p);
    EXPECT_EQ(p.score, 52);
    EXPECT_EQ(p.cell, board::kColourCells[0].homeColumnFirst);
    // Stepping home lowers only the score and leaves the cell as it was; at 0 it stops, so the
    // score cannot go negative.
    EXPECT_EQ(stepHome({3, 17}), (PieceState{2, 17}));
    EXPECT_EQ(stepHome({0, 0}), (PieceState{0, 0}));
}

TEST(RulesCore, FinishAndGameOver) {
    GameState s = table(kAll, {});
    // Three pieces in the goal do not make a finish; the fourth does.
    for (int k = 1; k <= 3; ++k) s.at({3, k})->score = board::kGoalScore;
    EXPECT_EQ(piecesInGoal(s, 3), 3);
    EXPECT_FALSE(finishes(s, 3));
    s.at({3, 4})->score = board::kGoalScore;
    EXPECT_TRUE(finishes(s, 3));

    // The game ends when all participants but one have finished, so the limit is 1, 2 or 3 for
    // two, three or four of them.
    struct {
        std::array<bool, 4> present;
        std::vector<int> finishedColours;
        bool over;
    } cases[] = {
        {{true, false, true, false}, {}, false},
        {{true, false, true, false}, {3}, true},  // two: the first finish ends it
        {{true, true, false, true}, {2}, false},
        {{true, true, false, true}, {2, 4}, true},  // three: the second does
        {{true, true, true, true}, {1, 2}, false},
        {{true, true, true, true}, {1, 2, 3}, true},  // four: the third does
    };
    for (const auto& c : cases) {
        GameState g = table(c.present, {});
        int rank = 0;
        // Ranks start at 1, so after the loop rank is also the number of finishers. That lets the
        // same figure be passed to the second form of isGameOver, which must agree with the first.
        for (int colour : c.finishedColours) g.finishers.push_back({colour, ++rank, 10});
        EXPECT_EQ(isGameOver(g), c.over)
            << g.participants() << " participants, " << rank << " finished";
        EXPECT_EQ(isGameOver(g.participants(), rank), c.over);
    }
}

TEST(RulesCore, BonusThrowAndNextParticipant) {
    // An entry is walked as a 1, so the bonus for its six depends on the second argument. Having
    // just finished overrides even a six.
    EXPECT_TRUE(earnsBonusThrow(6, false, false));
    EXPECT_TRUE(earnsBonusThrow(1, true, false)) << "an entry";
    EXPECT_FALSE(earnsBonusThrow(5, false, false));
    EXPECT_FALSE(earnsBonusThrow(6, false, true)) << "the thrower has just finished";

    int rounds = 1;
    // Colours 2 and 4 are marked as out and skipped. Going from 4 to 1 wraps around the table and
    // raises rounds to 2; going from 1 to 3 does not wrap, so rounds stays 2.
    EXPECT_EQ(nextParticipant(4, {false, true, false, true}, 4, rounds), 1);
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(nextParticipant(1, {false, true, false, true}, 4, rounds), 3);
    EXPECT_EQ(rounds, 2);
}

TEST(RulesCore, ComputersChoiceDrawsOnceFromTheGenerator) {
    // marked and overrides hold indexes from 0, but the chosen piece is numbered from 1. With a
    // six and yard indexes 0, 2 and 3, the last one wins and the choice is piece 4, whatever was
    // drawn.
    struct {
        const char* what;
        std::array<int, 4> scores;
        std::vector<int> marked;
        int value;
        std::vector<int> overrides;
        bool yardPick;  // the chosen piece comes out of the yard (else: the drawn one)
    } cases[] = {
        {"one of the pieces on the board, by the draw", {5, 12, 30, 0}, {0, 1, 2}, 3, {}, false},
        {"with a six a yard piece comes out", {5, 0, 30, 40}, {0, 1, 2, 3}, 6, {1}, true},
        {"of several yard pieces the last", {0, 9, 0, 0}, {0, 1, 2, 3}, 6, {0, 2, 3}, true},
    };
    for (const auto& c : cases) {
        GameState s = table(kAll, {});
        for (int k = 1; k <= 4; ++k) s.at({2, k})->score = c.scores[static_cast<size_t>(k - 1)];
        // Two generators with the same seed run side by side: same repeats the one draw expected
        // of the choice. If their next values also match, the choice drew exactly once, even where
        // a yard piece replaced the drawn one.
        Random random(77), same(77);
        const CpuChoice choice = chooseCpuPiece(s, 2, c.marked, c.value, random);
        const int draw = same.rangeInclusive(0, static_cast<int>(c.marked.size()) - 1);
        EXPECT_EQ(choice.randomIndex, draw) << c.what;
        EXPECT_EQ(random.next(), same.next()) << c.what << ": exactly one draw";
        EXPECT_EQ(choice.yardOverrides, c.overrides) << c.what;
        const int expected =
            c.yardPick ? c.overrides.back() + 1 : c.marked[static_cast<size_t>(draw)] + 1;
        EXPECT_EQ(choice.piece, expected) << c.what;
    }
    Random random(5), same(5);
    // With nothing marked, the result is piece 0 and index -1, and the generator is left untouched
    // so that later random values do not shift.
    const CpuChoice none = chooseCpuPiece(table(kAll, {}), 2, {}, 4, random);
    EXPECT_EQ(none.piece, 0);
    EXPECT_EQ(none.randomIndex, -1);
    EXPECT_EQ(random.next(), same.next()) << "no option, no draw";
}

}  // namespace
}  // namespace ludo::rules
