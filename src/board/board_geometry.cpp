/*
 * Turns scores, cell numbers and colours into points in the scene. Two tables are built at compile
 * time: kPosLattice gives the arm cells a column and row, and kPosTable turns those into
 * coordinates. The track order and the home columns hold indices into these tables, so a lookup
 * goes from score or cell number to index to waypoint. pathFor and BoardPositionForScore describe
 * the same walk, one as points and the other as cell numbers, so a change to one must be matched
 * in the other and in kColourCells.
 */
#include "board/board_geometry.hpp"

namespace ludo::board {

namespace {

// Lattice point of every `pos` entry; entries 0 and 73 hold {-1, -1}.
constexpr std::array<LatticeIndex, kPosTableSize> buildPosLattice() {
    std::array<LatticeIndex, kPosTableSize> t{};
    for (auto& e : t) e = {-1, -1};
    // Blue's arm (+z): rows from the outer end inwards, lanes x = 104.23, 103.03, 101.79.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) t[static_cast<size_t>(1 + 3 * r + c)] = {8 - c, 14 - r};
    // Red's arm (+x, outer end inwards) and green's arm (-x, centre outwards), lane by lane with
    // z = 209.74, 208.55, 207.31.
    for (int m = 0; m < 3; ++m) {
        for (int k = 0; k < 6; ++k) t[static_cast<size_t>(19 + 12 * m + k)] = {14 - k, 8 - m};
        // At k = 6, 11 - k gives 5, so the lane skips columns 6 to 8, the centre block. Entry 44
        // comes from the loop above with m = 2, k = 1: column 13, row 6.
        for (int k = 6; k < 12; ++k) t[static_cast<size_t>(19 + 12 * m + k)] = {11 - k, 8 - m};
    }
    // Yellow's arm (-z): rows from the centre outwards, lanes as for blue's arm.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) t[static_cast<size_t>(55 + 3 * r + c)] = {8 - c, 5 - r};
    return t;
}

constexpr std::array<LatticeIndex, kPosTableSize> kPosLattice = buildPosLattice();

constexpr std::array<Vec3, kPosTableSize> buildPosTable() {
    std::array<Vec3, kPosTableSize> t{};
    for (auto& v : t) v = Vec3(0, 0, 0);
    // Entries 0 and 73 are left out because their lattice index is -1, and latticePoint indexes
    // its arrays without a check.
    for (int i = 1; i <= 72; ++i) {
        const LatticeIndex l = kPosLattice[static_cast<size_t>(i)];
        t[static_cast<size_t>(i)] = latticePoint(l.ix, l.iz);
    }
    return t;
}

constexpr std::array<Vec3, kPosTableSize> kPosTable = buildPosTable();

// The colours' start cells lie 13 entries apart: places 0, 13, 26 and 39 hold pos 4, 44, 69 and
// 29. pathFor relies on this spacing and on blue coming first.
constexpr std::array<int, kTrackLength> kTrackCycle{
    4,  7,  10, 13, 16, 24, 23, 22, 21, 20, 19, 31, 43, 44, 45, 46, 47, 48,
    55, 58, 61, 64, 67, 70, 71, 72, 69, 66, 63, 60, 57, 49, 50, 51, 52, 53,
    54, 42, 30, 29, 28, 27, 26, 25, 18, 15, 12, 9,  6,  3,  2,  1};

// Each row follows the middle lane of its colour's arm: blue's 5 to 17 are all column 7, rows 13
// down to 9.
constexpr std::array<std::array<int, 5>, 4> kHomeColumns{{
    {5, 8, 11, 14, 17},
    {32, 33, 34, 35, 36},
    {68, 65, 62, 59, 56},
    {41, 40, 39, 38, 37},
}};

// Literal points near the centre, not lattice points, each shifted towards its own colour's arm.
constexpr std::array<Vec3, 4> kGoals{
    Vec3(103.f, kGoalY, 209.5f),
    Vec3(104.f, kGoalY, 208.5f),
    Vec3(103.f, kGoalY, 207.5f),
    Vec3(101.8f, kGoalY, 208.5f),
};

constexpr bool validTurn(int turn) {
    return turn >= 1 && turn <= 4;
}

// Scene units: neighbouring cells are at least 1.18 apart, so offsets up to 0.4 stay inside the
// cell's half width.
constexpr std::array<Vec2, 2> kSpread2{Vec2(-0.3f, 0.3f), Vec2(0.3f, -0.3f)};
constexpr std::array<Vec2, 3> kSpread3{Vec2(0.f, 0.3f), Vec2(-0.3f, -0.3f), Vec2(0.3f, -0.3f)};
constexpr std::array<Vec2, 4> kSpread4{Vec2(-0.3f, 0.3f), Vec2(0.3f, 0.3f), Vec2(0.3f, -0.3f),
                                       Vec2(-0.3f, -0.3f)};
constexpr std::array<Vec2, 5> kSpread5{Vec2(-0.4f, 0.3f), Vec2(0.4f, 0.3f), Vec2(-0.4f, -0.3f),
                                       Vec2(0.4f, -0.3f), Vec2(0.f, 0.f)};
constexpr std::array<Vec2, 6> kSpread6{Vec2(-0.4f, 0.3f),  Vec2(0.f, 0.3f),  Vec2(0.4f, 0.3f),
                                       Vec2(-0.4f, -0.3f), Vec2(0.f, -0.3f), Vec2(0.4f, -0.3f)};

}  // namespace

LatticeIndex posLattice(int posIndex) {
    if (posIndex < 0 || posIndex >= kPosTableSize) return {-1, -1};
    return kPosLattice[static_cast<size_t>(posIndex)];
}

const std::array<Vec3, kPosTableSize>& posTable() {
    return kPosTable;
}

const std::array<int, kTrackLength>& trackCycle() {
    return kTrackCycle;
}

std::array<int, 5> homeColumnPosIndices(int turn) {
    // An unknown turn gives five zeros, and pos entry 0 is no cell.
    if (!validTurn(turn)) return {};
    return kHomeColumns[static_cast<size_t>(turn - 1)];
}

Vec3 goalPosition(int turn) {
    if (!validTurn(turn)) return Vec3(0, 0, 0);
    return kGoals[static_cast<size_t>(turn - 1)];
}

std::optional<Vec3> homeSlot(int turn, int subNum) {
    if (!validTurn(turn) || subNum < 1 || subNum > 4) return std::nullopt;
    return kHomeSlots[static_cast<size_t>(turn - 1)][static_cast<size_t>(subNum - 1)];
}

std::array<Vec3, kPathLength> pathFor(int turn, int subNum) {
    std::array<Vec3, kPathLength> path{};
    for (auto& v : path) v = Vec3(0, 0, 0);
    if (!validTurn(turn)) return path;
    // PlayerPiece's fillPath passes subNum 0 and copies from entry 1 on, so a missing slot must
    // not stop the rest of the path.
    if (auto slot = homeSlot(turn, subNum)) path[0] = *slot;
    for (int s = 1; s <= kLastTrackScore; ++s) {
        // Each colour starts 13 entries after the one before and wraps at 52. Red's score 1 is
        // entry 13 (pos 44), its 39 is entry 51 (cell 76), and its 40 wraps to entry 0.
        const int entry = (s - 1 + 13 * (turn - 1)) % kTrackLength;
        path[static_cast<size_t>(s)] =
            kPosTable[static_cast<size_t>(kTrackCycle[static_cast<size_t>(entry)])];
    }
    const auto& column = kHomeColumns[static_cast<size_t>(turn - 1)];
    for (int i = 0; i < 5; ++i)
        path[static_cast<size_t>(52 + i)] =
            kPosTable[static_cast<size_t>(column[static_cast<size_t>(i)])];
    path[kGoalScore] = kGoals[static_cast<size_t>(turn - 1)];
    return path;
}

std::optional<int> BoardPositionForScore(int turn, int s) {
    // Track cells run from 1 to 51 and then jump to 76, because 52 to 75 number the home columns
    // and goals. The score that lands on 76 is therefore a case of its own: red's 38 is cell 51,
    // 39 is cell 76 and 40 is cell 1. Blue turns into its column at 52 and needs no such case.
    switch (turn) {
        case 1:
            return s;
        case 2:
            if (s == 39) return 76;
            if (s <= 38) return s + 13;
            if (s >= 40 && s <= 51) return s - 39;
            if (s >= 52 && s <= 56) return s + 14;
            if (s == 57) return 59;
            return std::nullopt;
        case 3:
            if (s == 26) return 76;
            if (s <= 25) return s + 26;
            if (s >= 27 && s <= 51) return s - 26;
            if (s >= 52 && s <= 56) return s + 9;
            if (s == 57) return 58;
            return std::nullopt;
        case 4:
            if (s == 13) return 76;
            if (s <= 12) return s + 39;
            if (s >= 14 && s <= 51) return s - 13;
            if (s >= 52 && s <= 56) return s + 19;
            if (s == 57) return 60;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

int ownerOfCell(int cell) {
    for (int t = 1; t <= 4; ++t) {
        // Columns and goals fill 52 to 75 without overlap, so the first match is the only one.
        const ColourCells& c = kColourCells[static_cast<size_t>(t - 1)];
        if (cell == c.goal || (cell >= c.homeColumnFirst && cell < c.homeColumnFirst + 5)) return t;
    }
    return 0;
}

std::optional<Vec3> cellPosition(int cell) {
    // Tested first, since 76 lies above kLastTrackScore and has no owner: the steps below would
    // give nullopt.
    if (cell == kCellBetweenEndAndStart) return kPosTable[static_cast<size_t>(kTrackCycle.back())];
    if (cell >= 1 && cell <= kLastTrackScore)
        return kPosTable[static_cast<size_t>(kTrackCycle[static_cast<size_t>(cell - 1)])];
    const int owner = ownerOfCell(cell);
    if (owner == 0) return std::nullopt;
    const ColourCells& c = kColourCells[static_cast<size_t>(owner - 1)];
    if (cell == c.goal) return kGoals[static_cast<size_t>(owner - 1)];
    // Only the five column cells are left here, so i is 0 to 4. Cell 68 has owner 2 and i = 2,
    // which is pos 34.
    const int i = cell - c.homeColumnFirst;
    return kPosTable[static_cast<size_t>(
        kHomeColumns[static_cast<size_t>(owner - 1)][static_cast<size_t>(i)])];
}

namespace {
// The lattice column (or row) whose cell holds v: cells reach halfway to their neighbours and
// half a spacing beyond the outermost ones; -1 off the board.
int cellIndex(const std::array<float, kLatticeSize>& lattice, float v) {
    const float first = lattice[0] - (lattice[1] - lattice[0]) / 2;
    const float last =
        lattice[kLatticeSize - 1] + (lattice[kLatticeSize - 1] - lattice[kLatticeSize - 2]) / 2;
    if (v < first || v > last) return -1;
    // The midpoints ascend, so the first one above v ends its cell; a point exactly on a border
    // goes to the higher cell. x = 100 lies between 99.97 and 101.175: column 5.
    for (size_t i = 0; i + 1 < kLatticeSize; ++i)
        if (v < (lattice[i] + lattice[i + 1]) / 2) return static_cast<int>(i);
    return kLatticeSize - 1;
}
}  // namespace

int yardAt(float x, float z) {
    const int ix = cellIndex(kLatticeX, x), iz = cellIndex(kLatticeZ, z);
    if (ix < 0 || iz < 0) return 0;
    const bool highX = ix >= 9, highZ = iz >= 9;
    // Past this test both indices are 0 to 5 or 9 to 14, so the two flags settle the corner. (108,
    // 214) is column 11, row 11: blue's yard.
    if ((ix >= 6 && ix <= 8) || (iz >= 6 && iz <= 8)) return 0;
    // Blue's arm runs towards +z and red's towards +x; each yard lies before its colour's
    // start, clockwise.
    if (highX && highZ) return 1;
    if (highX) return 2;
    if (!highZ) return 3;
    return 4;
}

// The spans point into constant tables that last as long as the program, so a caller may keep
// them.
std::span<const Vec2> spreadOffsets(int piecesOnCell) {
    switch (piecesOnCell) {
        case 2:
            return kSpread2;
        case 3:
            return kSpread3;
        case 4:
            return kSpread4;
        case 5:
            return kSpread5;
        case 6:
            return kSpread6;
        default:
            return {};
    }
}

}  // namespace ludo::board
