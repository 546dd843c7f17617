// Whole matches between computer participants, with the die's values drawn from a seeded
// generator of the test's own: every match ends, its record keeps the rules' invariants, and
// a seed repeats it exactly.
#include <gtest/gtest.h>

#include <set>

#include "support/throw_sim.hpp"

namespace ludo {
namespace {

constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

// What is kept of a match once its engine is gone; `playMatch` destroys the engine when it
// returns.
struct Match {
    std::vector<nlohmann::json> events;
    int throws = 0;
    bool over = false;
    int playersCount = 0;
};

// Runs one match without a display, throwing whenever the controller waits for a throw and
// stepping frames in between. Since no seat is a person, no tap is ever needed.
Match playMatch(std::array<PlayerTypeValue, 4> types, uint64_t seed) {
    EngineOptions o = testing::headlessOptions(seed);
    o.step = 1.0f / 20.0f;  // coarse frames keep a whole match to a fraction of a second
    Engine e(o);
    scenes::registerAll(e);
    Match m;
    e.service<MatchConfig>().p_types = types;
    // The sink is in place before the scene loads, so events raised while loading are recorded
    // too.
    e.service<GameTrace>().sink = [&m](const nlohmann::json& j) { m.events.push_back(j); };
    e.loadSceneNow("LudoGame");
    e.step();
    DiceController& d = *e.find("DiceHand")->getComponent<DiceController>();
    m.playersCount = e.service<MatchConfig>().PlayersCount;
    // The die has its own generator, seeded from the match seed: 99 gives 783994 and 100 gives
    // 791913.
    Random die(seed * 7919 + 13);
    // The cap, 10000 s of game time at this step, turns a match that gets stuck into a failed
    // `over` check instead of an endless loop.
    for (int frame = 0; frame < 200000 && !d.gameOver; ++frame) {
        if (testing::waitingForThrow(d)) {
            const int value = die.rangeInclusive(1, 6);
            testing::simulateThrow(e, d, value);
            ++m.throws;
        }
        e.step();
    }
    m.over = d.gameOver;
    return m;
}

class WholeMatch : public ::testing::TestWithParam<std::array<PlayerTypeValue, 4>> {};

// Replays the recorded events in order, so `finished` holds exactly the colours that finished
// before the event being checked.
TEST_P(WholeMatch, EndsWithEveryRuleKept) {
    const Match m = playMatch(GetParam(), 2024);
    ASSERT_TRUE(m.over) << "after " << m.throws << " throws";
    std::set<int> finished;
    int goals = 0, gameOvers = 0, lastRank = 0;
    std::map<std::string, int> walkScore;  // the last step's score per piece
    for (const auto& ev : m.events) {
        const std::string kind = ev["event"];
        if (kind == "step") {
            const std::string piece = ev["piece"];
            // Piece names carry the colour at index 6 and the piece number after it: "Player31" is
            // piece 1 of colour 3.
            const int score = ev["score"], turn = piece[6] - '0';
            EXPECT_LE(score, 57);
            EXPECT_EQ(ev["cell"], board::BoardPositionForScore(turn, score).value());
            EXPECT_EQ(finished.count(turn), 0u) << "a finished colour never moves";
        } else if (kind == "closed") {
            for (auto& [name, v] : ev["pieces"].items()) {
                // Each entry is a pair of score and cell. Score 0 is the yard, which is recorded
                // as cell 0 and so isn't looked up on the board.
                const int score = v[0], cell = v[1], turn = name[6] - '0';
                EXPECT_GE(score, 0);
                EXPECT_LE(score, 57);
                EXPECT_EQ(cell, score == 0 ? 0 : board::BoardPositionForScore(turn, score).value())
                    << name;
            }
        } else if (kind == "goal") {
            ++goals;
        } else if (kind == "finish") {
            // Ranks must run 1, 2, 3 without a gap or a repeat.
            EXPECT_EQ(ev["rank"], ++lastRank);
            // The insertion reports false if the colour was already there, which catches a colour
            // finishing twice.
            EXPECT_TRUE(finished.insert(ev["turn"].get<int>()).second);
        } else if (kind == "turn") {
            EXPECT_EQ(finished.count(ev["turn"].get<int>()), 0u)
                << "a finished colour gets no turn";
        } else if (kind == "game_over") {
            ++gameOvers;
        }
    }
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(static_cast<int>(finished.size()), m.playersCount - 1);
    // Every finisher brings four pieces home, so four participants give at least 12 goals. The
    // colour left over may have brought some home as well, hence no exact count.
    EXPECT_GE(goals, 4 * (m.playersCount - 1));
}

INSTANTIATE_TEST_SUITE_P(Participants, WholeMatch,
                         ::testing::Values(std::array<PlayerTypeValue, 4>{C, N, C, N},
                                           std::array<PlayerTypeValue, 4>{C, C, N, C},
                                           std::array<PlayerTypeValue, 4>{C, C, C, C}));

// Whole event records are compared, times included, so any difference in the course of the match
// shows. The third match, with another seed, proves that the seed really matters.
TEST(WholeMatchSeed, ASeedRepeatsTheMatch) {
    const std::array<PlayerTypeValue, 4> types{C, C, C, N};
    const Match a = playMatch(types, 99), b = playMatch(types, 99), c = playMatch(types, 100);
    ASSERT_TRUE(a.over);
    EXPECT_EQ(a.events, b.events);
    EXPECT_NE(a.events, c.events);
}

}  // namespace
}  // namespace ludo
