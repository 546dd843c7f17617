// The computer's choice: a yard piece on a six, otherwise a uniform draw from the engine's
// generator, so that a seed repeats the choices.
#include <gtest/gtest.h>

#include <map>

#include "rules/move_rules.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

struct ChoiceCase {
    const char* what;
    std::array<int, 4> scores;  // blue pieces 1..4
    int value;
    std::vector<int> possible;  // piece numbers that may come out, each about equally often
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }
};

class CpuChoice : public RulesFixture, public ::testing::WithParamInterface<ChoiceCase> {
  protected:
    // Marks blue's movable pieces for the value and asks for the choice `draws` times.
    std::map<int, int> choices(const ChoiceCase& c, int draws) {
        DiceController& d = start({C, N, C, N});
        for (int k = 1; k <= 4; ++k)
            testing::placePiece(*engine, 1, k, c.scores[static_cast<size_t>(k - 1)]);
        d.currentValue = c.value;
        d.validMoves.clear();
        for (int k = 1; k <= 4; ++k)
            if (rules::isMovable(c.scores[static_cast<size_t>(k - 1)], c.value))
                d.validMoves.push_back(k - 1);
        std::map<int, int> seen;
        for (int i = 0; i < draws; ++i) ++seen[d.GetBestMove()];
        return seen;
    }
};

TEST_P(CpuChoice, SixRuleThenUniform) {
    const ChoiceCase& c = GetParam();
    constexpr int kDraws = 4000;
    const std::map<int, int> seen = choices(c, kDraws);
    int total = 0;
    for (auto [piece, n] : seen) {
        EXPECT_NE(std::find(c.possible.begin(), c.possible.end(), piece), c.possible.end())
            << c.what << ": " << piece;
        total += n;
    }
    EXPECT_EQ(total, kDraws);
    // Each possible piece about equally often (binomial spread is below 3% here).
    const double expected = double(kDraws) / double(c.possible.size());
    for (int piece : c.possible) {
        const auto it = seen.find(piece);
        ASSERT_NE(it, seen.end()) << c.what << ": never chose " << piece;
        EXPECT_NEAR(it->second, expected, expected * 0.1) << c.what << ": piece " << piece;
    }
    // The draw is logged every time, also when the six rule overrides it.
    int drawLines = 0;
    for (const auto& l : engine->log().lines())
        drawLines += l.rfind("GetBestMove - randon_index = ", 0) == 0;
    EXPECT_EQ(drawLines, kDraws);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CpuChoice,
    ::testing::Values(ChoiceCase{"six, pieces 1 and 3 in the yard", {0, 10, 0, 20}, 6, {3}},
                      ChoiceCase{"six, all in the yard: the highest number", {0, 0, 0, 0}, 6, {4}},
                      ChoiceCase{"six, none in the yard", {5, 10, 20, 40}, 6, {1, 2, 3, 4}},
                      ChoiceCase{"four, 1 and 2 in the yard", {0, 0, 20, 30}, 4, {3, 4}},
                      ChoiceCase{"a single option", {0, 56, 57, 0}, 1, {2}}));

TEST_F(RulesFixture, TheSixRuleLogsTheYardColumn) {
    DiceController& d = start({C, N, C, N});
    testing::placePiece(*engine, 1, 2, 10);
    testing::placePiece(*engine, 1, 4, 20);
    d.currentValue = 6;
    d.validMoves = {0, 1, 2, 3};
    EXPECT_EQ(d.GetBestMove(), 3);
    EXPECT_EQ(engine->log().count("getBestMove  - validmove = 0"), 1);
    EXPECT_EQ(engine->log().count("getBestMove  - validmove = 2"), 1);
    EXPECT_EQ(engine->log().count("getBestMove  - validmove = 1"), 0);
}

// The same seed gives the same choices; the choices come from the engine's generator, not
// from the clock.
std::vector<int> choicesForSeed(uint64_t seed) {
    Engine e(testing::headlessOptions(seed));
    scenes::registerAll(e);
    e.service<MatchConfig>().p_types = {C, N, C, N};
    e.loadSceneNow("LudoGame");
    e.step();
    DiceController& d = *e.find("DiceHand")->getComponent<DiceController>();
    for (int k = 1; k <= 4; ++k) testing::placePiece(e, 1, k, 10 * k);
    d.currentValue = 2;
    d.validMoves = {0, 1, 2, 3};
    std::vector<int> out;
    for (int i = 0; i < 64; ++i) out.push_back(d.GetBestMove());
    return out;
}

TEST(CpuChoiceSeed, RepeatsForASeedAndDiffersAcrossSeeds) {
    EXPECT_EQ(choicesForSeed(7), choicesForSeed(7));
    EXPECT_NE(choicesForSeed(7), choicesForSeed(8));
}

}  // namespace
}  // namespace ludo
