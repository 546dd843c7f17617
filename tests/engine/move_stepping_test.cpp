// The walk: one cell per game-speed interval, the glide, the snapshot, and the end-of-move
// sequence that closes the move 0.8 s after the last step.
#include <gtest/gtest.h>

#include "content/sounds.hpp"
#include "platform/camera.hpp"
#include "platform/render.hpp"
#include "support/throw_sim.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;
// The frame length the time checks allow for: events fall on frames, so an interval can end up to
// one frame late.
constexpr float kFrame = 1.0f / 60.0f;

// Keeps the order of the events, so neighbouring entries can be subtracted to get intervals.
std::vector<float> times(const std::vector<nlohmann::json>& evs) {
    std::vector<float> t;
    for (const auto& e : evs) t.push_back(e["time"].get<float>());
    return t;
}

// Follows one computer move from the die at rest to the closed move. Only the piece at 10 can use
// a four, so the choice needs no tap.
TEST_F(RulesFixture, AFourWalksFourCellsOneGameSpeedApart) {
    DiceController& d = start({C, N, H, N});
    d.moveSound = content::step();
    testing::placePiece(*engine, 1, 1, 10);
    testing::simulateThrow(*engine, d, 4);
    const float stopped = engine->now() + kFrame;  // the frame that finds the die at rest
    // Drops sounds played before the walk, so that the count below covers only the steps.
    engine->audio().clearPlays();
    // This flag falls with the last step, not when the move closes; the closing comes 0.8 s later
    // and is checked separately.
    testing::stepUntil(*engine, [&] { return !d.isMoveIncomplete; });

    const auto steps = eventsNamed("step");
    ASSERT_EQ(steps.size(), 4u);
    const auto t = times(steps);
    EXPECT_NEAR(t[0], stopped + kFrame, 1e-4f)
        << "the first step comes in the frame after the choice";
    // At 0.25 s an interval is 15 frames. The lower bound rules out an early step, and the upper
    // one allows a single late frame.
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_GT(t[i] - t[i - 1], 0.25f - 1e-4f);
        EXPECT_LT(t[i] - t[i - 1], 0.25f + kFrame + 1e-4f);
    }
    // For colour 1 these cells have the same number as the score, so both run from 11 to 14.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[static_cast<size_t>(i)]["score"], 11 + i);
        EXPECT_EQ(steps[static_cast<size_t>(i)]["cell"], 11 + i);
    }
    EXPECT_EQ(engine->audio().playCount(content::step()->name), 4);
    EXPECT_EQ(engine->log().count("Perform_move: Moved Piece = Player11"), 4);
    EXPECT_EQ(engine->log().count("Entered waitAndTurnOffPlayrerCam"), 1);
    EXPECT_EQ(engine->find("diceClone"), nullptr) << "the last step takes the die away";
    EXPECT_EQ(d.stepsCompleted, 0);
    // The snapshot holds the cell before the final step.
    EXPECT_EQ(piece(1, 1).StartingPositionOnBoard, 13);
    // The piece lands on 14, so the snapshot was taken again before each step and not just once at
    // 10.
    EXPECT_EQ(piece(1, 1).StartingPlayerScore, 13);

    // The last glide takes 0.3 s; the move closes 0.8 s after the last step.
    frames(19);
    // Nineteen frames are about 0.32 s: past the end of the glide, but well before the move
    // closes. `Position` is indexed by score.
    EXPECT_EQ(pieceObject(1, 1).transform().position(), piece(1, 1).Position[14]);
    EXPECT_FALSE(d.isReadyToRollDiceAgain);
    testing::stepUntil(*engine, [&] { return testing::waitingForThrow(d); });
    const float closed = eventsNamed("closed").at(0)["time"].get<float>();
    EXPECT_GE(closed - t[3], 0.8f - 1e-4f);
    EXPECT_LT(closed - t[3], 0.8f + kFrame + 1e-4f);
    EXPECT_FLOAT_EQ(d.TurnCompleteTime, closed);
    EXPECT_FALSE(d.isPeiceSelected);
    EXPECT_EQ(d.whosturn, 3);
}

// Walks every die value from the same cell, 20. A one leaves the snapshot at 20 and a six leaves
// it at 25.
TEST_F(RulesFixture, WalkLengthsFromOneToSixAndTheSnapshot) {
    DiceController& d = start({C, N, H, N});
    // The others wait in the goal, so that a six does not bring one of them out instead.
    for (int k = 2; k <= 4; ++k) testing::placePiece(*engine, 1, k, 57);
    for (int v = 1; v <= 6; ++v) {
        SCOPED_TRACE(v);
        // The turn has passed on after the previous throw, so it is handed back before the piece
        // is put on 20 again.
        d.whosturn = 1;
        testing::placePiece(*engine, 1, 1, 20);
        // Without this the step count would include the walks of the smaller values.
        events.clear();
        play(v);
        EXPECT_EQ(eventsNamed("step").size(), static_cast<size_t>(v));
        EXPECT_EQ(piece(1, 1).playerScore, 20 + v);
        EXPECT_EQ(piece(1, 1).StartingPositionOnBoard, 20 + v - 1)
            << "one cell short of the landing cell";
    }
}

// `gamespeed` is the number of seconds between steps, so a larger value makes the walk slower. The
// change comes right after the second step, when the wait for the third has already begun with
// 0.25 s; only the wait for the fourth uses 0.5 s.
TEST_F(RulesFixture, AChangeOfGameSpeedActsDuringTheWalk) {
    DiceController& d = start({C, N, H, N});
    testing::placePiece(*engine, 1, 1, 10);
    testing::simulateThrow(*engine, d, 4);
    testing::stepUntil(*engine, [&] { return eventsNamed("step").size() == 2; });
    config().gamespeed = 0.5f;
    testing::stepUntil(*engine, [&] { return !d.isMoveIncomplete; });
    const auto t = times(eventsNamed("step"));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_LT(t[1] - t[0], 0.25f + kFrame + 1e-4f);
    EXPECT_LT(t[2] - t[1], 0.25f + kFrame + 1e-4f) << "the interval under way keeps its end";
    EXPECT_GT(t[3] - t[2], 0.5f - 1e-4f);
}

}  // namespace
}  // namespace ludo
