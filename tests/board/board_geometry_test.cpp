/*
 * Checks the board's cell numbers and coordinates against written tables, and against each other.
 * A piece's score is 0 in its home slot and 1 to 57 on its way; one function turns it into a cell
 * number and another into a point, and the tests require both to agree for all four colours.
 * Points are mostly compared by exact float equality, so table values must match the board's to
 * the last bit. Where only neighbourhood matters, points are first turned back into lattice
 * indices. The last tests cover the offsets of pieces sharing a cell and finding the yard under a
 * point.
 */
#include "board/board_geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "match/match_config.hpp"

namespace ludo::board {
namespace {

// Lattice indices of a waypoint, found by exact comparison with the lattice values: a waypoint
// that is off the lattice by a single float step is a defect.
std::optional<LatticeIndex> latticeOf(Vec3 p) {
    // Only x and z are looked up, so a point at any height passes; callers that care about y check
    // it themselves.
    auto ix = std::find(kLatticeX.begin(), kLatticeX.end(), p.x);
    auto iz = std::find(kLatticeZ.begin(), kLatticeZ.end(), p.z);
    if (ix == kLatticeX.end() || iz == kLatticeZ.end()) return std::nullopt;
    return LatticeIndex{static_cast<int>(ix - kLatticeX.begin()),
                        static_cast<int>(iz - kLatticeZ.begin())};
}

// Compares axis by axis, so that a failure tells which coordinate is off.
void expectVec3(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

struct ScoreCase {
    int turn;
    int score;
    int cell;
};

TEST(BoardPositionForScore, EdgeCasesPerColour) {
    // The rows sit on both sides of each change in the numbering. Red starts at 14, so score 38 is
    // cell 51; score 39 would be 52, but that number is blue's first home column cell, so the cell
    // is numbered 76; score 40 wraps round to 1.
    const ScoreCase cases[] = {
        // red
        {2, 1, 14},
        {2, 38, 51},
        {2, 39, 76},
        {2, 40, 1},
        {2, 51, 12},
        {2, 52, 66},
        {2, 56, 70},
        {2, 57, 59},
        // yellow
        {3, 1, 27},
        {3, 25, 51},
        {3, 26, 76},
        {3, 27, 1},
        {3, 51, 25},
        {3, 52, 61},
        {3, 56, 65},
        {3, 57, 58},
        // green
        {4, 1, 40},
        {4, 12, 51},
        {4, 13, 76},
        {4, 14, 1},
        {4, 51, 38},
        {4, 52, 71},
        {4, 56, 75},
        {4, 57, 60},
        // blue
        {1, 1, 1},
        {1, 51, 51},
        {1, 52, 52},
        {1, 56, 56},
        {1, 57, 57},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoardPositionForScore(c.turn, c.score), c.cell)
            << "turn " << c.turn << " score " << c.score;
    }
}

TEST(BoardPositionForScore, AgreesWithTheClosedFormForEveryColourAndScore) {
    // Both arrays are indexed by turn minus one. The offset is added to the score in the home
    // column: score 52 gives 52 for blue, 66 for red, 61 for yellow and 71 for green.
    const int homeOffset[] = {0, 14, 9, 19};
    const int goal[] = {57, 59, 58, 60};
    for (int t = 1; t <= 4; ++t) {
        for (int s = 1; s <= 57; ++s) {
            int expected;
            if (s <= 51) {
                // Each colour starts 13 cells after the one before. Yellow at score 26 gives (25 +
                // 26) % 52 + 1 = 52, which becomes 76, and at score 27 gives 1. Blue stops at 51
                // on the track and so never needs the replacement.
                expected = ((s - 1 + 13 * (t - 1)) % 52) + 1;
                if (expected == 52) expected = 76;
            } else if (s <= 56) {
                expected = s + homeOffset[t - 1];
            } else {
                expected = goal[t - 1];
            }
            EXPECT_EQ(BoardPositionForScore(t, s), expected) << "turn " << t << " score " << s;
        }
    }
}

TEST(BoardPositionForScore, TurnOutsideTheColoursLeavesThePositionAlone) {
    // The scores cover the start, the track, the home column and the goal, so no branch may answer
    // for an unknown turn.
    for (int t : {0, 5, -1, 99})
        for (int s : {1, 20, 52, 57}) EXPECT_FALSE(BoardPositionForScore(t, s).has_value());
}

TEST(BoardNumbering, ColourCellsMatchTheRule) {
    for (int t = 1; t <= 4; ++t) {
        // The table starts at index 0 while turns start at 1.
        const ColourCells& c = kColourCells[static_cast<size_t>(t - 1)];
        EXPECT_EQ(BoardPositionForScore(t, 1), c.start) << t;
        EXPECT_EQ(BoardPositionForScore(t, 51), c.lastTrack) << t;
        EXPECT_EQ(BoardPositionForScore(t, 52), c.homeColumnFirst) << t;
        // The five home column cells are numbered in a row, so the last is the first plus 4.
        EXPECT_EQ(BoardPositionForScore(t, 56), c.homeColumnFirst + 4) << t;
        EXPECT_EQ(BoardPositionForScore(t, 57), c.goal) << t;
        for (int s = 1; s <= 57; ++s) EXPECT_NE(BoardPositionForScore(t, s), c.neverEntered) << t;
        // From 52 on a cell belongs to a single colour, so its owner can be told from the number
        // alone.
        for (int s = 52; s <= 57; ++s) EXPECT_EQ(ownerOfCell(*BoardPositionForScore(t, s)), t);
    }
}

// Equal cell numbers of two colours must mean the same square, and unequal ones different
// squares; numbers 52..75 belong to one colour only.
TEST(BoardNumbering, EqualNumbersAreTheSameSquareAcrossColours) {
    std::map<int, std::set<int>> coloursPerCell;
    for (int t1 = 1; t1 <= 4; ++t1) {
        // The index into the path is the score. Score 0 is left out of the loops because it is the
        // home slot, which has no cell number.
        const auto p1 = pathFor(t1, 1);
        for (int s1 = 1; s1 <= 57; ++s1) {
            const int c1 = *BoardPositionForScore(t1, s1);
            coloursPerCell[c1].insert(t1);
            for (int t2 = 1; t2 <= 4; ++t2) {
                const auto p2 = pathFor(t2, 1);
                for (int s2 = 1; s2 <= 57; ++s2) {
                    const int c2 = *BoardPositionForScore(t2, s2);
                    const bool sameSquare =
                        p1[static_cast<size_t>(s1)] == p2[static_cast<size_t>(s2)];
                    // Checks both directions at once. Blue at score 14 and red at score 1 are both
                    // cell 14, so their points must be equal too; two different numbers on one
                    // point would fail just the same.
                    ASSERT_EQ(c1 == c2, sameSquare)
                        << "turn " << t1 << " score " << s1 << " vs turn " << t2 << " score " << s2;
                }
            }
        }
    }
    for (int cell = 1; cell <= 76; ++cell) {
        // The count is asked first because reading a missing key with [] would add an empty set to
        // the map.
        const size_t colours = coloursPerCell.count(cell) ? coloursPerCell[cell].size() : 0;
        // Each colour walks 51 of the 52 track cells and skips the one just before its own start:
        // red goes from 14 through 51, 76 and 1 to 12, and misses 13. Yellow misses 26, green 39
        // and blue 76, so these four are shared by three colours instead of four.
        if (cell == 76 || cell == 13 || cell == 26 || cell == 39)
            EXPECT_EQ(colours, 3u) << "cell " << cell;
        else if (cell <= 51)
            EXPECT_EQ(colours, 4u) << "cell " << cell;
        else
            EXPECT_EQ(colours, 1u) << "cell " << cell;
    }
    EXPECT_FALSE(coloursPerCell[76].count(1)) << "blue never stands on cell 76";
}

TEST(BoardNumbering, SafeCells) {
    // The scan runs past both ends of the numbering, 1 to 76, so a number outside it that counts
    // as safe would show up as well.
    std::set<int> safe;
    for (int c = 0; c <= 80; ++c)
        if (isSafeCell(c)) safe.insert(c);
    // The four starts, 1, 14, 27 and 40, and the cells eight further on, 9, 22, 35 and 48.
    EXPECT_EQ(safe, (std::set<int>{1, 9, 14, 22, 27, 35, 40, 48}));
    for (int t = 1; t <= 4; ++t) {
        const int start = kColourCells[static_cast<size_t>(t - 1)].start;
        EXPECT_TRUE(isSafeCell(start));
        // Eight cells past each start: the third cell from the outer end of the outward lane.
        EXPECT_TRUE(isSafeCell(*BoardPositionForScore(t, 9))) << t;
    }
    // Blue at 14 and red at 1 share red's start, a safe cell.
    EXPECT_EQ(BoardPositionForScore(1, 14), BoardPositionForScore(2, 1));
    EXPECT_TRUE(isSafeCell(*BoardPositionForScore(2, 1)));
}

TEST(BoardNumbering, TrackCells) {
    // The gap from 52 to 75 holds the home columns and goals; 76 lies beyond it but is a track
    // cell.
    for (int c = 0; c <= 80; ++c) EXPECT_EQ(isTrackCell(c), (c >= 1 && c <= 51) || c == 76) << c;
}

TEST(PosTable, UnusedEntriesStayZeroAndCellsAreDistinctLatticePoints) {
    const auto& pos = posTable();
    expectVec3(pos[0], Vec3(0, 0, 0), "pos[0]");
    expectVec3(pos[73], Vec3(0, 0, 0), "pos[73]");
    std::set<std::pair<int, int>> seen;
    for (int i = 1; i <= 72; ++i) {
        const auto l = latticeOf(pos[static_cast<size_t>(i)]);
        ASSERT_TRUE(l) << "pos " << i;
        EXPECT_EQ(pos[static_cast<size_t>(i)].y, kBoardY);
        EXPECT_EQ(*l, posLattice(i)) << "pos " << i;
        // Arm cells only: one coordinate in the three middle lanes, never the centre.
        const bool midX = l->ix >= 6 && l->ix <= 8, midZ = l->iz >= 6 && l->iz <= 8;
        // Exactly one of the two must hold: both would be the centre, neither a yard. On a lattice
        // of 15 by 15 that leaves 3 * 12 cells each way, 72 in all, so 72 distinct entries fill
        // the arms completely.
        EXPECT_TRUE(midX != midZ) << "pos " << i;
        EXPECT_TRUE(seen.insert({l->ix, l->iz}).second) << "pos " << i << " repeats a cell";
    }
    // Indices without a cell give -1, -1, which cannot be mistaken for a lattice point.
    EXPECT_EQ(posLattice(0), (LatticeIndex{-1, -1}));
    EXPECT_EQ(posLattice(73), (LatticeIndex{-1, -1}));
}

TEST(PosTable, TableRuleSamples) {
    const auto& pos = posTable();
    // The entries run row by row from high z to low, and within a row from high x to low. The
    // middle rows skip the goal area: 24 and 25 have the same z but lie on either side of it.
    const std::pair<int, Vec3> cases[] = {
        {1, {104.23f, kBoardY, 217.3f}},   {3, {101.79f, kBoardY, 217.3f}},
        {17, {103.03f, kBoardY, 210.93f}}, {19, {111.79f, kBoardY, 209.74f}},
        {24, {105.43f, kBoardY, 209.74f}}, {25, {100.56f, kBoardY, 209.74f}},
        {30, {94.2f, kBoardY, 209.74f}},   {31, {111.79f, kBoardY, 208.55f}},
        {54, {94.2f, kBoardY, 207.31f}},   {55, {104.23f, kBoardY, 206.04f}},
        {72, {101.79f, kBoardY, 199.71f}},
    };
    for (const auto& [i, v] : cases)
        expectVec3(pos[static_cast<size_t>(i)], v, "pos " + std::to_string(i));
}

TEST(TrackCycle, VisitsEveryTrackCellOnce) {
    const auto& cycle = trackCycle();
    std::set<int> entries(cycle.begin(), cycle.end());
    EXPECT_EQ(entries.size(), 52u);
    // The 20 pos entries left out are the four home columns; they never join the track.
    std::set<int> columns;
    // Each colour has five entries; a total of 20 in a set also means that no two columns share
    // one.
    for (int t = 1; t <= 4; ++t)
        for (int i : homeColumnPosIndices(t)) columns.insert(i);
    EXPECT_EQ(columns.size(), 20u);
    // A set's count is 0 or 1, so unequal counts mean that each entry is in the track or in a
    // column, never in both and never in neither.
    for (int i = 1; i <= 72; ++i) EXPECT_NE(entries.count(i), columns.count(i)) << "pos " << i;
}

struct WaypointCase {
    int turn;
    int subNum;
    int score;
    Vec3 expected;
};

TEST(PathFor, WaypointsAtTheEdges) {
    // Index 0 is the home slot, and only the goals are at kGoalY. On blue's diagonal both
    // coordinates change between scores 5 and 6, from 104.23, 210.93 to 105.43, 209.74. Cell 76 is
    // reached at scores 39, 26 and 13 by red, yellow and green, and must be the same point each
    // time.
    const WaypointCase cases[] = {
        // "Player32": yellow, home slot 2
        {3, 2, 0, {96.25f, kBoardY, 204.09f}},
        {3, 2, 1, {101.79f, kBoardY, 201.f}},
        {3, 2, 57, {103.f, kGoalY, 207.5f}},
        // start cells
        {1, 1, 1, {104.23f, kBoardY, 216.f}},
        {2, 1, 1, {110.51f, kBoardY, 207.31f}},
        {3, 1, 1, {101.79f, kBoardY, 201.f}},
        {4, 1, 1, {95.48f, kBoardY, 209.74f}},
        // last track cells
        {1, 1, 51, {103.03f, kBoardY, 217.3f}},
        {2, 1, 51, {111.79f, kBoardY, 208.55f}},
        {3, 1, 51, {103.03f, kBoardY, 199.71f}},
        {4, 1, 51, {94.2f, kBoardY, 208.55f}},
        // cell 76
        {2, 1, 39, {104.23f, kBoardY, 217.3f}},
        {3, 1, 26, {104.23f, kBoardY, 217.3f}},
        {4, 1, 13, {104.23f, kBoardY, 217.3f}},
        // cell 14, red's start
        {1, 1, 14, {110.51f, kBoardY, 207.31f}},
        // blue's diagonal across the goal area's corner
        {1, 1, 5, {104.23f, kBoardY, 210.93f}},
        {1, 1, 6, {105.43f, kBoardY, 209.74f}},
        // blue's home column
        {1, 1, 52, {103.03f, kBoardY, 216.f}},
        {1, 1, 53, {103.03f, kBoardY, 214.72f}},
        {1, 1, 54, {103.03f, kBoardY, 213.43f}},
        {1, 1, 55, {103.03f, kBoardY, 212.14f}},
        {1, 1, 56, {103.03f, kBoardY, 210.93f}},
        // goals
        {1, 1, 57, {103.f, kGoalY, 209.5f}},
        {2, 1, 57, {104.f, kGoalY, 208.5f}},
        {4, 1, 57, {101.8f, kGoalY, 208.5f}},
    };
    for (const auto& c : cases) {
        const auto path = pathFor(c.turn, c.subNum);
        expectVec3(path[static_cast<size_t>(c.score)], c.expected,
                   "turn " + std::to_string(c.turn) + " score " + std::to_string(c.score));
    }
    // No blue waypoint is the cell numbered 76.
    for (const Vec3& p : pathFor(1, 1)) EXPECT_NE(p, Vec3(104.23f, kBoardY, 217.3f));
}

TEST(PathFor, WaypointOfEveryScoreIsTheCellOfItsNumber) {
    for (int t = 1; t <= 4; ++t) {
        const auto path = pathFor(t, 1);
        for (int s = 1; s <= 57; ++s) {
            // Ties the two routes together: score to number to point must end exactly where the
            // path puts the same score.
            const auto cell = cellPosition(*BoardPositionForScore(t, s));
            ASSERT_TRUE(cell) << t << " " << s;
            expectVec3(path[static_cast<size_t>(s)], *cell,
                       "turn " + std::to_string(t) + " score " + std::to_string(s));
        }
    }
    // The numbers just outside 1 to 76 have no position.
    EXPECT_FALSE(cellPosition(0));
    EXPECT_FALSE(cellPosition(77));
}

TEST(PathFor, HomeSlotsMatchTheMatchConfigurationAndFormRectangles) {
    const MatchConfig config;
    // Yards lie in the quadrant between the colour's arm and the next arm along the travel.
    const Vec2 quadrant[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int t = 1; t <= 4; ++t) {
        std::vector<Vec3> slots;
        for (int k = 1; k <= 4; ++k) {
            const auto slot = homeSlot(t, k);
            ASSERT_TRUE(slot);
            // The configuration counts slots from 0, the geometry from 1.
            expectVec3(*slot, config.homeSlot(t, k - 1),
                       "turn " + std::to_string(t) + " slot " + std::to_string(k));
            expectVec3(pathFor(t, k)[0], *slot, "Position[0]");
            EXPECT_GT((slot->x - kBoardCentre.x) * quadrant[t - 1].x, 2.0f);
            EXPECT_GT((slot->z - kBoardCentre.z) * quadrant[t - 1].y, 2.0f);
            slots.push_back(*slot);
        }
        // Listed in order around the rectangle: neighbours share exactly one coordinate.
        for (size_t i = 0; i < 4; ++i) {
            // The remainder joins the fourth slot back to the first, so all four sides are
            // checked. Sharing both coordinates would be a repeated slot, sharing neither a
            // diagonal.
            const Vec3 a = slots[i], b = slots[(i + 1) % 4];
            EXPECT_TRUE((a.x == b.x) != (a.z == b.z)) << "turn " << t << " slot " << i + 1;
        }
    }
}

TEST(PathFor, InvalidNamesLeaveZeros) {
    for (int t : {0, 5}) {
        // Without a valid colour there is no path at all, so even the home slot stays zero.
        for (const Vec3& p : pathFor(t, 1)) EXPECT_EQ(p, Vec3(0, 0, 0)) << t;
    }
    // A bad slot spoils only the entry for score 0. The way from the start to the goal depends on
    // the colour alone and is still filled in.
    for (int k : {0, 5, 9}) {
        const auto path = pathFor(2, k);
        EXPECT_EQ(path[0], Vec3(0, 0, 0)) << k;
        for (int s = 1; s <= 57; ++s) EXPECT_NE(path[static_cast<size_t>(s)], Vec3(0, 0, 0));
    }
    for (int t = 1; t <= 4; ++t)
        for (int k = 1; k <= 4; ++k)
            for (const Vec3& p : pathFor(t, k)) EXPECT_NE(p, Vec3(0, 0, 0)) << t << k;
}

// Consecutive waypoints are one lattice step apart, except the four diagonal steps across the
// goal area's corners and the final step into the goal.
TEST(PathFor, NeighbouringWaypointsAreOneLatticeStepApart) {
    for (int t = 1; t <= 4; ++t) {
        const auto path = pathFor(t, 1);
        std::vector<int> diagonals;
        // The last pair is 55 and 56. The goals are not lattice points, so the step into them is
        // judged by distance further down.
        for (int s = 1; s < 56; ++s) {
            const auto a = latticeOf(path[static_cast<size_t>(s)]);
            const auto b = latticeOf(path[static_cast<size_t>(s + 1)]);
            ASSERT_TRUE(a && b) << "turn " << t << " score " << s;
            const int dx = std::abs(a->ix - b->ix), dz = std::abs(a->iz - b->iz);
            if (dx == 1 && dz == 1) {
                diagonals.push_back(s);
            } else {
                EXPECT_EQ(dx + dz, 1) << "turn " << t << " step " << s << " -> " << s + 1;
            }
        }
        // The corners are 13 steps apart, as are the colours' starts, so every colour meets them
        // at the same scores.
        EXPECT_EQ(diagonals, (std::vector<int>{5, 18, 31, 44})) << "turn " << t;
        // The goal is the next point past the home column's inner end, towards the centre.
        const Vec3 inner = path[56], goal = path[57];
        EXPECT_LT(glm::length(Vec2(goal.x, goal.z) - Vec2(kBoardCentre.x, kBoardCentre.z)),
                  glm::length(Vec2(inner.x, inner.z) - Vec2(kBoardCentre.x, kBoardCentre.z)));
        // The goals are not equally far out: red's is at x 104 and green's at 101.8, while blue's
        // and yellow's are at 103. The limits therefore leave a range instead of naming one
        // distance.
        const float goalDistance =
            glm::length(Vec2(goal.x, goal.z) - Vec2(kBoardCentre.x, kBoardCentre.z));
        EXPECT_GT(goalDistance, 0.9f) << t;
        EXPECT_LT(goalDistance, 1.25f) << t;
        EXPECT_LT(glm::length(Vec2(goal.x, goal.z) - Vec2(inner.x, inner.z)), 1.6f) << t;
    }
}

TEST(PathFor, ColoursWalkInTurnOrderThirteenCellsApart) {
    for (int t = 1; t <= 4; ++t) {
        const auto mine = pathFor(t, 1);
        // The remainder makes blue follow green. Green's score 14 is cell 1, blue's start, just as
        // blue's score 14 is cell 14, red's start.
        const auto next = pathFor(t % 4 + 1, 1);
        // The next colour's start is thirteen cells past this colour's.
        EXPECT_EQ(mine[14], next[1]) << t;
    }
}

TEST(SpreadOffsets, PatternsPerCount) {
    // The first row is for two pieces, hence the n - 2 below. Order matters, since the offsets are
    // compared piece by piece.
    const std::vector<std::vector<Vec2>> expected = {
        {{-0.3f, 0.3f}, {0.3f, -0.3f}},
        {{0.f, 0.3f}, {-0.3f, -0.3f}, {0.3f, -0.3f}},
        {{-0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, -0.3f}, {-0.3f, -0.3f}},
        {{-0.4f, 0.3f}, {0.4f, 0.3f}, {-0.4f, -0.3f}, {0.4f, -0.3f}, {0.f, 0.f}},
        {{-0.4f, 0.3f}, {0.f, 0.3f}, {0.4f, 0.3f}, {-0.4f, -0.3f}, {0.f, -0.3f}, {0.4f, -0.3f}},
    };
    for (int n = 2; n <= 6; ++n) {
        const auto got = spreadOffsets(n);
        const auto& want = expected[static_cast<size_t>(n - 2)];
        ASSERT_EQ(got.size(), want.size()) << n;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i], want[i]) << n << " pieces, piece " << i + 1;
            // Looking only at earlier pieces covers each pair once. The closest in the table are
            // neighbours in a row of six, 0.4 apart, so the limit leaves room for rounding.
            for (size_t j = 0; j < i; ++j) EXPECT_GE(glm::length(got[i] - got[j]), 0.29f);
        }
    }
    // Only 2 to 6 pieces have a pattern. A lone piece gets an empty list, not a zero offset, so a
    // caller must not index the result without looking at its size.
    for (int n : {-1, 0, 1, 7, 16}) EXPECT_TRUE(spreadOffsets(n).empty()) << n;
}

}  // namespace
}  // namespace ludo::board

namespace ludo::board {
namespace {

TEST(YardAt, EveryHomeSlotLiesInItsOwnYardAndNoCellInAny) {
    for (int turn = 1; turn <= 4; ++turn)
        for (int k = 1; k <= 4; ++k) {
            const Vec3 slot = *homeSlot(turn, k);
            // The result is the turn number of the yard's colour; 0 is free to mean no yard
            // because turns start at 1.
            EXPECT_EQ(yardAt(slot.x, slot.z), turn) << turn << k;
        }
    for (int cell = 1; cell <= kCellBetweenEndAndStart; ++cell) {
        const std::optional<Vec3> p = cellPosition(cell);
        if (!p) continue;
        EXPECT_EQ(yardAt(p->x, p->z), 0) << cell;
    }
    // The yard ends halfway between its last cell and the arm's first; the board's edge is
    // half a spacing beyond the outermost cells.
    const float armEdge = (kLatticeX[8] + kLatticeX[9]) / 2;
    // Row 12 is well inside blue's yard, so only x decides here. The edge is halfway between
    // 104.23 and 105.43, at 104.83, and a hundredth to either side must change the answer.
    EXPECT_EQ(yardAt(armEdge + 0.01f, kLatticeZ[12]), 1);
    EXPECT_EQ(yardAt(armEdge - 0.01f, kLatticeZ[12]), 0);
    // The outermost columns are 110.51 and 111.79, a spacing of 1.28, so the board reaches about
    // 0.64 past the last one: 0.6 is still on it and 0.7 is not.
    EXPECT_EQ(yardAt(kLatticeX[14] + 0.6f, kLatticeZ[12]), 1);
    EXPECT_EQ(yardAt(kLatticeX[14] + 0.7f, kLatticeZ[12]), 0) << "off the board";
    EXPECT_EQ(yardAt(kBoardCentre.x, kBoardCentre.z), 0);
}

}  // namespace
}  // namespace ludo::board
