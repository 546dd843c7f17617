// The piece component's waypoints, built from its object's name before its first frame.
#include "board/player_piece.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "board/board_geometry.hpp"
#include "platform/engine.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

// A lone piece object with the given name, begun.
PlayerPiece& begunPiece(Engine& e, const std::string& name) {
    // The component begins during the step, so its waypoints can be read once this returns. The
    // engine owns the object, and the reference must not outlive it.
    SceneObject& o = e.createObject(name);
    PlayerPiece& p = o.addComponent<PlayerPiece>();
    e.step();
    return p;
}

int parseLines(Engine& e) {
    int n = 0;
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test that does not scan the rest.
    for (const auto& l : e.log().lines()) n += l.rfind("Parse player", 0) == 0 ? 1 : 0;
    return n;
}

// Both ends are included, so to may be at most 57.
bool allZero(const std::array<Vec3, 58>& path, size_t from, size_t to) {
    for (size_t i = from; i <= to; ++i)
        if (path[i] != Vec3(0, 0, 0)) return false;
    return true;
}

// One object name and what the component should make of it. The three expectations are separate
// because a name can give a path without a home slot, as "Player2" does.
struct NameCase {
    const char* name;
    const char* logLine;           // nullptr: no parse line
    bool pathFilled;               // entries 1..57
    std::optional<Vec3> homeSlot;  // entry 0; nullopt: left at zero
    // Read only when pathFilled is true; the cases without a path put 0 here.
    int turn;                      // the colour whose path is expected
    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class PieceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PieceNames, BuildWhatTheNameAllows) {
    const NameCase& c = GetParam();
    Engine e(testing::headlessOptions());
    PlayerPiece& p = begunPiece(e, c.name);

    EXPECT_EQ(p.pos, board::posTable()) << "the board table is built whatever the name";
    // Entries 0 and 73 stay at zero even in a finished table, so a zero there does not mean that
    // the table was not built.
    EXPECT_EQ(p.pos[0], Vec3(0, 0, 0));
    EXPECT_EQ(p.pos[73], Vec3(0, 0, 0));
    EXPECT_EQ(parseLines(e), c.logLine ? 1 : 0);
    if (c.logLine) {
        EXPECT_EQ(e.log().count(c.logLine), 1);
    }

    if (c.pathFilled) {
        // The piece number is 1 for every case. That does not matter here, since the loop starts
        // at 1 and the home slot in entry 0 is checked by itself below.
        const auto expected = board::pathFor(c.turn, 1);
        for (size_t s = 1; s <= 57; ++s)
            EXPECT_EQ(p.Position[s], expected[s]) << c.name << " score " << s;
    } else {
        EXPECT_TRUE(allZero(p.Position, 1, 57)) << c.name;
    }
    // A case without a home slot expects the zero vector, so an entry filled by mistake fails as
    // well.
    EXPECT_EQ(p.Position[0], c.homeSlot.value_or(Vec3(0, 0, 0))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Waypoints, PieceNames,
    ::testing::Values(
        // Yellow piece 2: its home slot, start cell and goal.
        NameCase{"Player32", "Parse player3", true, Vec3(96.25f, 141.6f, 204.09f), 3},
        NameCase{"Player11", "Parse player1", true, Vec3(107.46f, 141.6f, 212.89f), 1},
        NameCase{"Player24", "Parse player2", true, Vec3(107.46f, 141.6f, 201.68f), 2},
        NameCase{"Player43", "Parse player4", true, Vec3(96.25f, 141.6f, 212.89f), 4},
        // No piece digit: the path, but no home slot.
        NameCase{"Player2", "Parse player2", true, std::nullopt, 2},
        NameCase{"Player4x", "Parse player4", true, std::nullopt, 4},
        // A piece digit outside 1..4 leaves the home slot at zero.
        NameCase{"Player15", "Parse player1", true, std::nullopt, 1},
        NameCase{"Player10", "Parse player1", true, std::nullopt, 1},
        // A turn digit outside 1..4, or none at all: nothing after the board table.
        NameCase{"Player51", nullptr, false, std::nullopt, 0},
        NameCase{"Player01", nullptr, false, std::nullopt, 0},
        NameCase{"PlayerX1", nullptr, false, std::nullopt, 0},
        NameCase{"Player", nullptr, false, std::nullopt, 0}));

TEST(PieceWaypoints, KnownCellsOfEachColour) {
    Engine e(testing::headlessOptions());
    std::array<PlayerPiece*, 4> first{};
    for (int t = 1; t <= 4; ++t)
        first[static_cast<size_t>(t - 1)] = &begunPiece(e, "Player" + std::to_string(t) + "1");
    // The return type is spelled out so that the lambda hands back a reference; a deduced type
    // would copy all 58 waypoints on each call.
    auto path = [&](int t) -> const std::array<Vec3, 58>& {
        return first[static_cast<size_t>(t - 1)]->Position;
    };

    struct {
        int turn;
        int score;
        Vec3 at;
    } cells[] = {
        {1, 1, {104.23f, 141.6f, 216}},
        {2, 1, {110.51f, 141.6f, 207.31f}},
        {3, 1, {101.79f, 141.6f, 201}},
        {4, 1, {95.48f, 141.6f, 209.74f}},
        {1, 51, {103.03f, 141.6f, 217.3f}},
        {2, 51, {111.79f, 141.6f, 208.55f}},
        {3, 51, {103.03f, 141.6f, 199.71f}},
        {4, 51, {94.2f, 141.6f, 208.55f}},
        {3, 57, {103, 141.5f, 207.5f}},
        {1, 57, {103, 141.5f, 209.5f}},
        {1, 5, {104.23f, 141.6f, 210.93f}},
        {1, 6, {105.43f, 141.6f, 209.74f}},
        // Blue's home column, outer end inwards.
        {1, 52, {103.03f, 141.6f, 216}},
        {1, 53, {103.03f, 141.6f, 214.72f}},
        {1, 54, {103.03f, 141.6f, 213.43f}},
        {1, 55, {103.03f, 141.6f, 212.14f}},
        {1, 56, {103.03f, 141.6f, 210.93f}},
    };
    // The comparison is exact, so the literals above must be the same floats as those in the board
    // table.
    for (const auto& c : cells)
        EXPECT_EQ(path(c.turn)[static_cast<size_t>(c.score)], c.at) << c.turn << "/" << c.score;

    // The 52nd track cell (76) is one square for red, yellow and green, and no blue waypoint.
    const Vec3 cell76{104.23f, 141.6f, 217.3f};
    // Each colour enters the track 13 cells after the one before, so the same square has scores
    // 39, 26 and 13. The next in the series would be blue's 52, but there blue has already turned
    // into its home column.
    EXPECT_EQ(path(2)[39], cell76);
    EXPECT_EQ(path(3)[26], cell76);
    EXPECT_EQ(path(4)[13], cell76);
    for (size_t s = 0; s <= 57; ++s) EXPECT_NE(path(1)[s], cell76) << s;
    // Red's start cell is blue's 14th.
    EXPECT_EQ(path(1)[14], path(2)[1]);
}

TEST(PieceWaypoints, NeighbouringStepsExceptTheFourCornersAndTheGoal) {
    Engine e(testing::headlessOptions());
    for (int t = 1; t <= 4; ++t) {
        const PlayerPiece& p = begunPiece(e, "Player" + std::to_string(t) + "3");
        int diagonals = 0;
        // Starting at 2 leaves out the jump from the home slot to the start cell. The step into
        // the goal is left out too, because it also drops from 141.6 to 141.5, and it gets its own
        // check below.
        for (size_t s = 2; s <= 56; ++s) {
            const Vec3 d = p.Position[s] - p.Position[s - 1];
            EXPECT_EQ(d.y, 0) << t << "/" << s;
            const bool alongX = std::abs(d.z) < 1e-4f, alongZ = std::abs(d.x) < 1e-4f;
            if (!alongX && !alongZ) ++diagonals;
            // A corner step passes as well: blue's 5 to 6 goes from (104.23, 210.93) to (105.43,
            // 209.74), which is 1.20 + 1.19 = 2.39.
            EXPECT_LT(std::abs(d.x) + std::abs(d.z), 2.7f)
                << "more than one lattice step at " << t << "/" << s;
        }
        EXPECT_EQ(diagonals, 4) << "colour " << t;
        EXPECT_LT(glm::length(p.Position[57] - p.Position[56]), 2.0f);
    }
}

TEST(PieceWaypoints, ASceneCreatedPieceStartsOnItsOwnHomeSlot) {
    Engine e(testing::headlessOptions());
    scenes::registerAll(e);
    // No seat is left empty, and the loops below expect all sixteen pieces.
    e.service<MatchConfig>().p_types = {MenuPlayerType::Human, MenuPlayerType::CPU,
                                        MenuPlayerType::CPU, MenuPlayerType::Human};
    e.loadSceneNow("LudoGame");
    e.step();
    for (int t = 1; t <= 4; ++t)
        for (int k = 1; k <= 4; ++k) {
            SceneObject* o = e.find("Player" + std::to_string(t) + std::to_string(k));
            ASSERT_NE(o, nullptr);
            const PlayerPiece& p = *o->getComponent<PlayerPiece>();
            // The two sides come from different places, the scene's placement of the object and
            // the slot worked out from its name, and they have to agree exactly.
            EXPECT_EQ(p.Position[0], o->transform().position()) << t << k;
            for (size_t s = 0; s <= 57; ++s)
                EXPECT_NE(p.Position[s], Vec3(0, 0, 0)) << t << k << "/" << s;
        }
    // One line for each of the 4 x 4 pieces, so none was parsed twice.
    EXPECT_EQ(parseLines(e), 16);
}

}  // namespace
}  // namespace ludo
