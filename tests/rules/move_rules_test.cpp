// The rules of a single piece and a value, and the turn order, without a scene.
#include "rules/move_rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "rules/core.hpp"

namespace ludo {
namespace {

// A piece's score runs from 0 in the yard to 57 at the goal, and a move may not overshoot: 51 + 6
// lands on 57 and passes, while 52 + 6 would make 58 and is refused. From 0 only a six counts.
TEST(MoveRule, SixToLeaveTheYardExactValueIntoTheGoal) {
    struct {
        int score, value;
        bool movable;
    } cases[] = {
        {0, 6, true},
        {0, 5, false},
        {0, 1, false},
        {1, 6, true},
        {30, 3, true},
        {55, 1, true},
        {55, 2, true},
        {55, 3, false},
        {55, 6, false},
        {51, 6, true},
        {52, 6, false},
        {56, 1, true},
        {57, 1, false},
        {57, 6, false},
        // Values no die shows move nothing (the value before any face sensor fired is 0).
        {10, 0, false},
        {0, 0, false},
        {10, 7, false},
        {10, -1, false},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed pair tells which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(rules::isMovable(c.score, c.value), c.movable) << c.score << "+" << c.value;
}

// With `entering` set, a yard piece counts as movable even on a 1 or 3, but a value of 0 still
// moves nothing, and 56 + 2 still overshoots.
TEST(MoveRule, TheNoMoveCheckCountsYardPiecesOnceASixBecameAnEntry) {
    struct {
        int score, value;
        bool entering, movable;
    } cases[] = {
        {0, 1, true, true},   {0, 1, false, false}, {0, 6, false, true},  {0, 3, true, true},
        {57, 1, true, false}, {20, 1, true, true},  {56, 2, true, false}, {0, 0, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::isMovableForNoMoveCheck(c.score, c.value, c.entering), c.movable)
            << c.score << "+" << c.value << (c.entering ? " entering" : "");
}

// Scores 2 to 51 can be beaten unless the cell itself is safe: 9 on cell 9 and 8 on cell 48 lie in
// that range and are still refused.
TEST(Beatable, OnlyOnTheTrackPastTheStartAndOffTheSafeCells) {
    struct {
        int score, cell;
        bool beatable;
    } cases[] = {{1, 14, false}, {2, 15, true}, {51, 12, true}, {52, 66, false}, {57, 59, false},
                 {0, 0, false},  {9, 9, false}, {8, 48, false}, {39, 76, true}};
    for (const auto& c : cases)
        EXPECT_EQ(rules::isBeatable(c.score, c.cell), c.beatable) << c.score << "@" << c.cell;
}

// `out` is indexed by colour minus one. From 2 with the rest out, the search passes 4 and wraps
// once before giving up; from 1 it ends at 4, so nothing wraps.
TEST(NextParticipant, SkipsColoursOutOfTheGameAndCountsWraps) {
    struct {
        int from;
        std::array<bool, 4> out;
        std::optional<int> next;
        int wraps;
    } cases[] = {
        {1, {false, false, false, false}, 2, 0},
        {4, {false, false, false, false}, 1, 1},
        {3, {false, true, false, true}, 1, 1},  // green absent: skipped, and still a wrap
        {1, {false, true, false, true}, 3, 0},
        {1, {false, true, true, false}, 4, 0},
        {4, {false, true, true, false}, 1, 1},
        {2, {true, false, true, true}, std::nullopt, 1},  // nobody else: the turn stays
        {1, {false, true, true, true}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // Starting from 5 rather than 0 shows that the call adds to the caller's count instead of
        // overwriting it.
        int rounds = 5;
        EXPECT_EQ(rules::nextParticipant(c.from, c.out, 4, rounds), c.next) << c.from;
        EXPECT_EQ(rounds, 5 + c.wraps) << c.from;
    }
}

}  // namespace
}  // namespace ludo
