// Pieces in their goals, a game of one participant, and the finisher's round.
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
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

TEST_F(Goal, APieceInItsGoalWhileOthersAreOut) {
    DiceController& d = start({H, N, C, N});
    // Both clips are assigned so that the play counts below can tell a single piece's goal from
    // the whole set coming home.
    d.Hundred = content::goal();
    d.allreachedgoal = content::allHome();
    // The throw of 2 carries this piece from 55 to exactly 57, its goal.
    testing::placePiece(*engine, 1, 2, 55);
    testing::simulateThrow(*engine, d, 2);
    finishMove();
    auto& fireworks = *d.fireworks2->getComponent<ParticleSystem>();
    EXPECT_TRUE(fireworks.isPlaying());
    EXPECT_EQ(engine->audio().playCount(content::goal()->name), 1);
    EXPECT_EQ(engine->audio().playCount(content::allHome()->name), 0);
    EXPECT_FALSE(d.ScoreBoardPanel->activeSelf());
    // The array counts from zero, so index 0 is seat 1.
    EXPECT_FALSE(d.isPlayerOutofGame[0]);
    EXPECT_EQ(d.outofgame_count, 0);
    // Seat 2 is empty and is passed over; reaching the goal with a 2 earns no further throw.
    EXPECT_EQ(d.whosturn, 3);
    // The fireworks stop 5 s after the goal.
    const float goalAt = eventsNamed("goal").at(0)["time"].get<float>();
    testing::stepUntil(*engine, [&] { return engine->now() >= goalAt + 4.9f; });
    EXPECT_TRUE(fireworks.isPlaying());
    // Eight frames of 1/60 s add about 0.13 s to the 4.9 s, just past the stop.
    frames(8);
    EXPECT_FALSE(fireworks.isPlaying());
}

TEST_F(Goal, ASingleParticipantIsOverAtOnce) {
    DiceController& d = start({H, N, N, N});
    // No throw is simulated: the game is already over when start returns.
    EXPECT_TRUE(d.gameOver);
    EXPECT_EQ(d.whosTurnName->text, "Game Over");
}

TEST_F(Goal, TheFinishersRoundComesFromTheRoundCounter) {
    DiceController& d = start({H, N, H, N});
    d.GamePlayOption = 2;  // names, not the one-person labels
    // Set by hand to a value that this short game could not reach by itself.
    d.NoOfTurnsVal_int = 17;
    finish(3);
    // Rows follow finishing order, not seat, so seat 3 fills row 0.
    EXPECT_EQ(d.Round[0]->text, "17");
    EXPECT_EQ(d.Rank[0]->text, "Player 3");
}

}  // namespace
}  // namespace ludo
