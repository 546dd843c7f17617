#pragma once
// The board's geometry and cell numbering as plain functions and constant tables: no engine, no
// scene objects. Everything here is a compile-time table or built once on first use, so the piece
// component, the rules and the content generators can call it as often as they like.
//
// Coordinates are scene units (y up). The cells lie on a 15 x 15 lattice of unequal spacing
// around the board's centre (103.03, 141.6, 208.55); blue's arm lies towards +z, red's towards
// +x, yellow's towards -z and green's towards -x. Turn numbers are the colours: 1 blue, 2 red,
// 3 yellow, 4 green.
#include <array>
#include <optional>
#include <span>

#include "platform/math.hpp"

namespace ludo::board {

inline constexpr int kLatticeSize = 15;

// Column values x and row values z of the lattice, ascending. Used exactly as written: the
// waypoints, the board picture and the rules all compare these very floats.
inline constexpr std::array<float, kLatticeSize> kLatticeX{
    94.2f,   95.48f,  96.79f,  98.07f,  99.38f, 100.56f, 101.79f, 103.03f,
    104.23f, 105.43f, 106.61f, 107.92f, 109.2f, 110.51f, 111.79f};
inline constexpr std::array<float, kLatticeSize> kLatticeZ{
    199.71f, 201.f,   202.29f, 203.58f, 204.86f, 206.04f, 207.31f, 208.55f,
    209.74f, 210.93f, 212.14f, 213.43f, 214.72f, 216.f,   217.3f};

// Height of track, home-column and home-slot waypoints; goal waypoints sit a little lower, and
// pieces that share a cell lower still (they are shrunk, see spreadOffsets).
inline constexpr float kBoardY = 141.6f;
inline constexpr float kGoalY = 141.5f;
inline constexpr float kStackedY = 141.4f;

inline constexpr Vec3 kBoardCentre{103.03f, kBoardY, 208.55f};

// Uniform scale of a piece object standing alone on its cell, and of one sharing its cell.
inline constexpr float kPieceScale = 6.0f;
inline constexpr float kStackedPieceScale = 4.0f;

inline constexpr int kPosTableSize = 74;  // entries 1..72 are cells; 0 and 73 stay zero
inline constexpr int kTrackLength = 52;   // cells of the shared track
inline constexpr int kPathLength = 58;    // waypoints of a path: scores 0..57
inline constexpr int kGoalScore = 57;
inline constexpr int kLastTrackScore = 51;
inline constexpr int kCellBetweenEndAndStart = 76;  // the 52nd track cell

// Position of a lattice point (column ix, row iz, each 0..14) at the board's height.
constexpr Vec3 latticePoint(int ix, int iz) {
    return {kLatticeX[static_cast<size_t>(ix)], kBoardY, kLatticeZ[static_cast<size_t>(iz)]};
}

struct LatticeIndex {
    int ix = -1;
    int iz = -1;
    friend constexpr bool operator==(const LatticeIndex&, const LatticeIndex&) = default;
};

// Lattice point of `pos` entry 1..72; {-1, -1} for 0, 73 and anything else.
LatticeIndex posLattice(int posIndex);

// The board table of the piece component: waypoints of the 72 arm cells at entries 1..72, with
// entries 0 and 73 left at (0, 0, 0).
const std::array<Vec3, kPosTableSize>& posTable();

// The 52 track cells in the direction of travel as `pos` indices, starting with blue's start
// cell: entry n - 1 is track cell n for n up to 51, the last entry is cell 76.
const std::array<int, kTrackLength>& trackCycle();

// `pos` indices of a colour's home column from the outer end inwards (scores 52..56).
std::array<int, 5> homeColumnPosIndices(int turn);

// Goal waypoint of a colour (y = kGoalY); (0, 0, 0) for a turn outside 1..4.
Vec3 goalPosition(int turn);

// The home slots, [turn - 1][subNum - 1]: each colour's four are the corners of a small
// rectangle in its yard, in order around it. The match configuration's home-slot fields start
// from these.
inline constexpr std::array<std::array<Vec3, 4>, 4> kHomeSlots{{
    {Vec3(107.46f, kBoardY, 212.89f), Vec3(109.71f, kBoardY, 212.89f),
     Vec3(109.71f, kBoardY, 215.32f), Vec3(107.46f, kBoardY, 215.32f)},
    {Vec3(109.71f, kBoardY, 201.68f), Vec3(109.71f, kBoardY, 204.09f),
     Vec3(107.46f, kBoardY, 204.09f), Vec3(107.46f, kBoardY, 201.68f)},
    {Vec3(98.53f, kBoardY, 204.09f), Vec3(96.25f, kBoardY, 204.09f), Vec3(96.25f, kBoardY, 201.68f),
     Vec3(98.53f, kBoardY, 201.68f)},
    {Vec3(98.53f, kBoardY, 215.32f), Vec3(96.25f, kBoardY, 215.32f), Vec3(96.25f, kBoardY, 212.89f),
     Vec3(98.53f, kBoardY, 212.89f)},
}};

// Home slot of piece `subNum` (1..4) of colour `turn`, y = kBoardY. Each colour's four slots are
// the corners of a small rectangle in its yard, in order around it. nullopt outside 1..4.
std::optional<Vec3> homeSlot(int turn, int subNum);

// A piece's 58 waypoints: entry k is where it stands with playerScore k. Entry 0 is its home
// slot, 1..51 the track from its start cell, 52..56 its home column, 57 its goal. A turn
// outside 1..4 gives all zeros; a subNum outside 1..4 leaves entry 0 at (0, 0, 0).
std::array<Vec3, kPathLength> pathFor(int turn, int subNum);

// The cell number of a piece of colour `turn` with progress `playerScore`. The cases are tested
// per colour in the order the turn engine tests them, so a score outside 1..57 (which never
// reaches here in play) falls into them as well: blue maps every score to itself, the other
// colours map scores below 1 by their first track case and give nullopt above 57. nullopt for a
// turn outside 1..4 means "leave positionOnBoard as it is".
std::optional<int> BoardPositionForScore(int turn, int playerScore);

// Start, last track, skipped track cell and goal of a colour, and its home column's first cell
// (the column runs homeColumnFirst .. homeColumnFirst + 4).
struct ColourCells {
    int start;
    int lastTrack;
    int neverEntered;
    int homeColumnFirst;
    int goal;
};
// Indexed by turn - 1.
inline constexpr std::array<ColourCells, 4> kColourCells{{
    {1, 51, 76, 52, 57},
    {14, 12, 13, 66, 59},
    {27, 25, 26, 61, 58},
    {40, 38, 39, 71, 60},
}};

inline constexpr std::array<int, 8> kSafeCells{1, 9, 14, 22, 27, 35, 40, 48};

constexpr bool isSafeCell(int cell) {
    for (int c : kSafeCells)
        if (c == cell) return true;
    return false;
}

// Cell numbers 1..51 and 76 are the shared track.
constexpr bool isTrackCell(int cell) {
    return (cell >= 1 && cell <= kLastTrackScore) || cell == kCellBetweenEndAndStart;
}

// Colour (turn number) owning a home-column or goal cell number; 0 for track cells and others.
int ownerOfCell(int cell);

// The waypoint of any cell number 1..76; nullopt for 0 and numbers outside.
std::optional<Vec3> cellPosition(int cell);

// The colour (turn number) whose yard lies under the scene point (x, z): a yard is one of the
// four 6 x 6 blocks of cells in the board's corners. 0 on the arms, the centre and off the board.
int yardAt(float x, float z);

// Offsets (dx, dz) of the n pieces sharing a cell, in list order, around the first piece's
// waypoint; empty for n < 2 and for n > 6 (those are shrunk but left where they are).
std::span<const Vec2> spreadOffsets(int piecesOnCell);

}  // namespace ludo::board
