// Pieces that share a cell are shrunk and spread in a fixed pattern around the cell; a lone
// piece stands on its waypoint at full size; the yards are left alone.
#include <gtest/gtest.h>

#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto H = MenuPlayerType::Human;

struct Piece {
    int turn, k, score;
};

struct LayoutCase {
    const char* what;
    std::vector<Piece> pieces;  // the pieces of one cell, in the order the layout lists them
    bool spread;                // placed in the pattern (false: more than six, only shrunk)
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }
};

class StackedLayout : public RulesFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StackedLayout, PatternAroundTheFirstPiecesWaypoint) {
    const LayoutCase& c = GetParam();
    DiceController& d = start({H, H, H, H});
    const Vec3 offBoard{0, 150, 0};  // where the pieces stand before the layout
    for (const Piece& p : c.pieces) {
        testing::placePiece(*engine, p.turn, p.k, p.score);
        pieceObject(p.turn, p.k).transform().setPosition(offBoard);
    }
    d.AdjustPieces();
    frames(1);  // the 0.01 s scale tweens

    const Piece& first = c.pieces.front();
    const Vec3 ref = piece(first.turn, first.k).Position[static_cast<size_t>(first.score)];
    const size_t n = c.pieces.size();
    const auto offsets = board::spreadOffsets(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        const Piece& p = c.pieces[i];
        SceneObject& o = pieceObject(p.turn, p.k);
        SCOPED_TRACE(o.name());
        if (n == 1) {
            EXPECT_EQ(o.transform().position(), ref);
            EXPECT_EQ(o.transform().localScale(), Vec3(6));
        } else if (c.spread) {
            EXPECT_EQ(o.transform().position(),
                      Vec3(ref.x + offsets[i].x, 141.4f, ref.z + offsets[i].y));
            EXPECT_EQ(o.transform().localScale(), Vec3(4));
        } else {
            EXPECT_EQ(o.transform().position(), offBoard);
            EXPECT_EQ(o.transform().localScale(), Vec3(4));
        }
    }
    // The pieces still in their yards are neither moved nor scaled.
    for (int t = 1; t <= 4; ++t)
        for (int k = 1; k <= 4; ++k) {
            if (piece(t, k).positionOnBoard != 0) continue;
            EXPECT_EQ(pieceObject(t, k).transform().position(), config().homeSlot(t, k - 1))
                << t << k;
            EXPECT_EQ(pieceObject(t, k).transform().localScale(), Vec3(6)) << t << k;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, StackedLayout,
    ::testing::Values(
        LayoutCase{"a lone piece", {{2, 3, 20}}, true},
        LayoutCase{"two of one colour", {{1, 1, 20}, {1, 3, 20}}, true},
        // Red's 20th cell is cell 33, yellow's 7th: red comes first in turn order.
        LayoutCase{"a red piece and a yellow pair", {{2, 1, 20}, {3, 2, 7}, {3, 4, 7}}, true},
        LayoutCase{"four in a goal", {{4, 1, 57}, {4, 2, 57}, {4, 3, 57}, {4, 4, 57}}, true},
        LayoutCase{"five on a safe cell",
                   {{1, 1, 9}, {1, 2, 9}, {2, 1, 48}, {3, 1, 35}, {4, 1, 22}},
                   true},
        LayoutCase{"six on a safe cell",
                   {{1, 1, 9}, {1, 2, 9}, {2, 1, 48}, {2, 2, 48}, {3, 1, 35}, {4, 1, 22}},
                   true},
        LayoutCase{
            "seven on a safe cell",
            {{1, 1, 9}, {1, 2, 9}, {2, 1, 48}, {2, 2, 48}, {3, 1, 35}, {3, 2, 35}, {4, 1, 22}},
            false}));

TEST_F(RulesFixture, ALonePieceReturnsToItsWaypointWhenTheStackDissolves) {
    DiceController& d = start({H, H, H, H});
    testing::placePiece(*engine, 1, 1, 20);
    testing::placePiece(*engine, 1, 2, 20);
    d.AdjustPieces();
    frames(1);
    ASSERT_EQ(pieceObject(1, 2).transform().localScale(), Vec3(4));
    // Piece 1 walks on; piece 2 is alone at the closing.
    d.whosturn = 1;
    testing::simulateThrow(*engine, d, 2);
    frames(1);
    d.SelectPieceToMove("Player11");
    finishMove();
    frames(1);
    EXPECT_EQ(pieceObject(1, 2).transform().position(), piece(1, 2).Position[20]);
    EXPECT_EQ(pieceObject(1, 2).transform().localScale(), Vec3(6));
    EXPECT_EQ(pieceObject(1, 1).transform().position(), piece(1, 1).Position[22]);
}

}  // namespace
}  // namespace ludo
