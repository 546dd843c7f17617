// The finishing order: finishers ranked on the scoreboard, and the last one left ending the game.
#include <gtest/gtest.h>

#include "content/sounds.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "rules/move_rules.hpp"
#include "support/goal_fixture.hpp"
#include "support/throw_sim.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using testing::Goal;
using testing::RulesFixture;
// Plays each match to its end by bringing participants home one after another, and checks the
// scoreboard, the turn and the game-over state after each finish. A case lists the finishers in
// order, and the position in that list gives both the scoreboard row and the expected place. The
// scoreboard opened by one finish is closed before the next, except after the last, where the game
// must stay over while further frames run.
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

struct Finisher {
    int turn;
    int round;           // the round counter when it finishes
    const char* rank;    // the label written for it
    bool continueShown;  // after this finish (and the frame's game-over test)
};

struct RankingCase {
    const char* what;
    std::array<PlayerTypeValue, 4> types;
    // With 0 the labels are names with a number, such as "Player 1" and "CPU1"; with 1 they are
    // "You" and "CPU". It is written to the DiceController after start.
    int gamePlayOption;  // the turn engine's own field
    std::vector<Finisher> finishers;
    friend void PrintTo(const RankingCase& c, std::ostream* os) { *os << c.what; }
};

class Ranking : public Goal, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(Ranking, FinishersAreRankedAndTheLastOneLeftEndsTheGame) {
    const RankingCase& c = GetParam();
    DiceController& d = start(c.types);
    d.GamePlayOption = c.gamePlayOption;
    const int players = config().PlayersCount;
    // One participant is left without a place, so a match of four needs three finishers. A case
    // with a wrong count stops here, before the loop can misjudge which finish is the last.
    ASSERT_EQ(static_cast<int>(c.finishers.size()), players - 1);
    for (size_t i = 0; i < c.finishers.size(); ++i) {
        const Finisher& f = c.finishers[i];
        SCOPED_TRACE(f.turn);
        d.NoOfTurnsVal_int = f.round;
        // Lowered first, so that the check for true below passes only if this finish raised it
        // again.
        config().PanelActive = false;
        // Turn 2 comes home with a six and the others with a three, which covers a finish with and
        // without a bonus value.
        finish(f.turn, f.turn == 2 ? 6 : 3);  // a six does not keep the turn of a finisher
        // Places count from 1 and scoreboard rows from 0: the first finisher has place 1 and is
        // written to Rank[0].
        const int place = static_cast<int>(i) + 1;
        EXPECT_TRUE(d.isPlayerOutofGame[static_cast<size_t>(f.turn - 1)]);
        EXPECT_EQ(d.outofgame_count, place);
        EXPECT_EQ(d.Rank[i]->text, f.rank);
        EXPECT_EQ(d.Round[i]->text, std::to_string(f.round));
        EXPECT_TRUE(d.ScoreBoardPanel->activeSelf());
        EXPECT_FALSE(d.SettingsButtonGame->activeSelf());
        EXPECT_TRUE(config().PanelActive) << "no throw while the scoreboard is open";
        EXPECT_NE(d.whosturn, f.turn) << "a finisher never keeps the turn";
        // The turn must also skip those who finished earlier. In the case of four, once 4 and 2
        // are home only 1 or 3 may be next.
        EXPECT_FALSE(d.isPlayerOutofGame[static_cast<size_t>(d.whosturn - 1)]);
        // The panel for two participants has no continue button, so shown must give false for a
        // null pointer as well as for a hidden button.
        EXPECT_EQ(shown(d.buttonContinue), f.continueShown);
        // With three participants the second place is the last one awarded: 2 == 3 - 1.
        const bool last = place == players - 1;
        EXPECT_EQ(d.gameOver, last);
        EXPECT_EQ(shown(d.buttonPlayAgain), last);
        const auto fin = eventsNamed("finish").back();
        EXPECT_EQ(fin["turn"], f.turn);
        EXPECT_EQ(fin["rank"], place);
        EXPECT_EQ(fin["round"], f.round);
        if (!last) component<GameController>("GameController").HideScoreBoard();
    }
    EXPECT_EQ(d.whosTurnName->text, "Game Over") << "also after the last move was closed";
    frames(30);
    EXPECT_EQ(d.whosTurnName->text, "Game Over");
    EXPECT_LT(d.whosTurnName->color->a, 1.0f) << "the message fades";
    EXPECT_TRUE(d.gameOverTextAnimStarted);
    // Thirty frames after the end the event must still have been sent just once, not once per
    // frame.
    EXPECT_EQ(eventsNamed("game_over").size(), 1u);
    // The game is over: the remaining participant is not ranked and nobody throws.
    EXPECT_EQ(d.Rank[static_cast<size_t>(players - 1)]
                  ? d.Rank[static_cast<size_t>(players - 1)]->text.get()
                  : "",
              "");
}

// Computers are numbered among themselves in seat order: in {C, H, C, N} turn 3 is "CPU2" although
// it is the third seat. The same seats with option 1 give plain "CPU". Continue is expected after
// each finish but the last, so a match of two never shows it.
INSTANTIATE_TEST_SUITE_P(
    Participants, Ranking,
    ::testing::Values(
        RankingCase{"two: a computer goes by its tag", {H, N, C, N}, 0, {{3, 12, "CPU1", false}}},
        RankingCase{"two, one-person labels", {H, N, C, N}, 1, {{1, 9, "You", false}}},
        RankingCase{"three", {H, C, C, N}, 0, {{2, 20, "CPU1", true}, {1, 25, "Player 1", false}}},
        RankingCase{"three, the second computer",
                    {C, H, C, N},
                    0,
                    {{3, 14, "CPU2", true}, {2, 15, "Player 2", false}}},
        RankingCase{"three, one-person labels",
                    {C, H, C, N},
                    1,
                    {{3, 20, "CPU", true}, {1, 26, "You", false}}},
        RankingCase{
            "four",
            {H, H, H, H},
            0,
            {{4, 30, "Player 4", true}, {2, 31, "Player 2", true}, {1, 40, "Player 1", false}}}));

}  // namespace
}  // namespace ludo
