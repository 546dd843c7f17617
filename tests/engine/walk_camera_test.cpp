// The walk's camera mode and its check marks, and the goal celebrated in the frame of the last
// step.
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
constexpr float kFrame = 1.0f / 60.0f;

// One run of the walk: the first flag is the mode set before the throw, the second asks for a
// switch to single mode after the first step.
struct CameraCase {
    bool multi;
    bool switchOffDuringWalk;
    // GoogleTest finds this by argument-dependent lookup and prints the case in words instead of
    // raw bytes when a test fails.
    friend void PrintTo(const CameraCase& c, std::ostream* os) {
        *os << (c.multi ? "multi" : "single")
            << (c.switchOffDuringWalk ? ", switched off during the walk" : "");
    }
};

class CameraMode : public RulesFixture, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraMode, ThePieceCameraFollowsTheWalkOnlyInMultiMode) {
    const CameraCase& c = GetParam();
    DiceController& d = start({C, N, H, N});
    config().isMultiCameraModeOn = c.multi;
    d.PanelPlayersName->setActive(true);
    Camera* pieceCam = pieceObject(1, 1).getComponentInChildren<Camera>();
    ASSERT_NE(pieceCam, nullptr);
    // From 10, a throw of 3 leaves two steps after the first, so there is still a walk to switch
    // the camera in.
    testing::placePiece(*engine, 1, 1, 10);
    testing::simulateThrow(*engine, d, 3);
    frames(2);  // the choice, then the first step
    // Exactly one step event pins the moment: the walk has begun and is not over, so the checks
    // below look at the cameras in mid-walk.
    ASSERT_EQ(eventsNamed("step").size(), 1u);
    EXPECT_EQ(d.MCamera->enabled(), !c.multi);
    EXPECT_EQ(pieceCam->enabled(), c.multi);
    EXPECT_EQ(d.PanelPlayersName->activeSelf(), !c.multi);
    if (c.switchOffDuringWalk) d.SelectCameraView(false);

    testing::stepUntil(*engine, [&] { return !d.isMoveIncomplete; });
    const float last = engine->now();
    // After a switch, c.multi no longer describes the mode in force, so this check holds only for
    // the runs that kept theirs.
    if (!c.switchOffDuringWalk) {
        EXPECT_EQ(d.MCamera->enabled(), !c.multi)
            << "the overview stays off until the move is closed";
    }
    // Waits until 0.8 s after the last step. The 1e-4 allows for rounding in the summed frame
    // times, and the extra frame lets the move be closed before the final state, which is the same
    // in all three cases, is checked.
    testing::stepUntil(*engine, [&] { return engine->now() >= last + 0.8f - 1e-4f; });
    frames(1);
    EXPECT_TRUE(d.MCamera->enabled());
    EXPECT_FALSE(pieceCam->enabled()) << "no piece camera is left on after the move";
    EXPECT_TRUE(d.PanelPlayersName->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraMode,
                         ::testing::Values(CameraCase{true, false}, CameraCase{false, false},
                                           CameraCase{true, true}));

TEST_F(RulesFixture, SelectCameraViewSetsTheModeAndItsCheckMarks) {
    DiceController& d = start({H, N, C, N});
    // The clip is assigned by hand so that each of the two mode changes below plays it, which the
    // count of 2 at the end relies on.
    d.pop1 = content::pop();
    d.SelectCameraView(false);
    EXPECT_FALSE(config().isMultiCameraModeOn);
    EXPECT_TRUE(d.img_check1_single->activeSelf());
    EXPECT_FALSE(d.img_check2_multi->activeSelf());
    EXPECT_TRUE(d.MCamera->enabled());
    d.SelectCameraView(true);
    EXPECT_TRUE(config().isMultiCameraModeOn);
    EXPECT_FALSE(d.img_check1_single->activeSelf());
    EXPECT_TRUE(d.img_check2_multi->activeSelf());
    EXPECT_EQ(engine->audio().playCount(content::pop()->name), 2);
}

TEST_F(RulesFixture, AGoalIsCelebratedInTheFrameOfTheLastStep) {
    DiceController& d = start({C, N, H, N});
    // 54 plus the throw of 3 is 57, the position at which the goal event is expected.
    testing::placePiece(*engine, 1, 2, 54);
    testing::simulateThrow(*engine, d, 3);
    testing::stepUntil(*engine, [&] { return !d.isMoveIncomplete; });
    EXPECT_EQ(piece(1, 2).playerScore, 57);
    EXPECT_EQ(piece(1, 2).positionOnBoard, 57);
    ASSERT_EQ(eventsNamed("goal").size(), 1u);
    // A walk logs several step events, so the goal is compared with the last of them; a goal one
    // frame later would fail here.
    EXPECT_EQ(eventsNamed("goal")[0]["frame"], eventsNamed("step").back()["frame"]);
    EXPECT_TRUE(d.fireworks2->getComponent<ParticleSystem>()->isPlaying());
}

}  // namespace
}  // namespace ludo
