// The die at rest: the rest test, the value counted and shown, and the six's feedback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "engine/die_components.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "scenes/die_template.hpp"
#include "support/die_game.hpp"

namespace ludo::testing {
namespace {

using json = nlohmann::json;
constexpr PlayerTypeValue H = MenuPlayerType::Human;
constexpr PlayerTypeValue C = MenuPlayerType::CPU;
constexpr PlayerTypeValue N = MenuPlayerType::None;

// The rest test ---------------------------------------------------------------------------------

TEST_F(DieGame, ADieLyingStillIsNotAtRestBeforeOneSecond) {
    start({H, C, N, N});
    // Held still above the board from the start, so time is the only condition left to wait for.
    SceneObject& d = throwStillDie(kBoardMiddle + Vec3(0, 2, 0), rotationShowing(4));
    const float thrown = dc->startTime;
    while (!dc->diceStopped) {
        // Turns a die that never comes to rest into a failure instead of an endless loop.
        ASSERT_LT(engine->now(), thrown + 3);
        engine->step();
        EXPECT_EQ(d.getComponent<Rigidbody>()->velocity(), Vec3(0));
        if (!dc->diceStopped) {
            // Exactly one second is not yet past, so a frame landing on it may still find the die
            // not at rest.
            EXPECT_FALSE(engine->now() > thrown + 1) << engine->now();
        }
    }
    // Together these pin the rest to the first frame past one second. Thrown at 2.0 with frames of
    // 0.25, the die rests at 3.25: that is past 3.0, and the frame before, at 3.0, was not.
    EXPECT_TRUE(engine->now() > thrown + 1);
    EXPECT_FALSE(engine->now() - engine->deltaTime() > thrown + 1);
}

TEST_F(DieGame, ACreepingDieIsNotAtRestUntilItsVelocityIsExactlyZero) {
    start({H, C, N, N});
    SceneObject& d = throwStillDie(kBoardMiddle + Vec3(0, 2, 0), rotationShowing(4));
    Rigidbody& body = *d.getComponent<Rigidbody>();
    // Has to outlast the first second, or the time rule alone would explain why the die is not at
    // rest.
    for (int i = 0; i < 120; ++i) {
        // A nudge this small would pass for rest under any ordinary speed tolerance; the test
        // demands exact zero.
        d.transform().setPosition(d.transform().position() + Vec3(0.001f, 0, 0));
        engine->step();
        ASSERT_NE(body.velocity(), Vec3(0));
        ASSERT_FALSE(dc->diceStopped) << engine->now();
    }
    // One frame without a nudge brings the velocity to zero, and the rest must be found in that
    // same frame.
    engine->step();
    EXPECT_EQ(body.velocity(), Vec3(0));
    EXPECT_TRUE(dc->diceStopped);
}

// Here the die is free and really rolls, so its velocity becomes exactly zero when the physics
// puts it to sleep.
TEST_F(DieGame, AThrownDieIsAtRestInTheFirstFrameItSleepsAfterOneSecond) {
    start({H, C, N, N});
    tap(kBoardMiddle);
    engine->step();
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    Rigidbody& body = *d->getComponent<Rigidbody>();
    const float thrown = dc->startTime;
    bool wasStill = false;
    while (!dc->diceStopped) {
        ASSERT_LT(engine->now(), thrown + 8) << "the die never came to rest";
        engine->step();
        // The physics steps before the rest test in a frame and not after it, so the velocity
        // read now is the one the test saw.
        if (!dc->diceStopped && engine->now() > thrown + 1) {
            // Past the first second, a frame that does not end in rest must have seen movement; a
            // still die here would mean the rest was found late.
            ASSERT_NE(body.velocity(), Vec3(0));
        }
        // After the loop this holds the reading of the frame in which `diceStopped` was set.
        wasStill = body.velocity() == Vec3(0);
    }
    EXPECT_TRUE(wasStill);
    EXPECT_TRUE(body.isSleeping());
    EXPECT_EQ(restEvents().size(), 1u);
}

// The value counted -----------------------------------------------------------------------------

struct CountCase {
    const char* name;
    int sensed;  // what the sensors left
    int top;     // the number on top of the resting die
};

class ValueCounted : public DieGame, public ::testing::WithParamInterface<CountCase> {};

// Plants a sensor value and checks that the count follows the die's orientation instead, with any
// difference reported in the trace and the log.
TEST_P(ValueCounted, IsTheNumberOnTopAndShownAsItsImage) {
    const CountCase& c = GetParam();
    start({H, C, N, N});
    // Held in the air, so no sensor touches the board.
    throwStillDie(kBoardMiddle + Vec3(0, 3, 0), rotationShowing(c.top));
    // Planted after the throw, with the die out of the sensors' reach, so it is still there when
    // the rest test reads it.
    dc->currentValue = c.sensed;
    // Enough frames to get past the second that must go by before a rest.
    frames(70);
    ASSERT_TRUE(dc->diceStopped);
    // The rules may already have turned an entering six into a one; no six here.
    EXPECT_EQ(dc->currentValue, c.top);
    // Exactly one of the six images may be on: value v has index v - 1, so a 3 lights index 2.
    for (int v = 1; v <= 6; ++v)
        EXPECT_EQ(dc->img_DiceNum[static_cast<size_t>(v - 1)]->activeSelf(), v == c.top) << v;
    const std::vector<json> rests = restEvents();
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0]["value"], c.top);
    EXPECT_EQ(rests[0]["top"], c.top);
    // The trace carries `sensed` only when it differs from the top: 2 against 3 reports it along
    // with the value 3, while 3 against 3 leaves it out.
    const bool mended = c.sensed != c.top;
    EXPECT_EQ(rests[0].contains("sensed"), mended);
    int mendLines = 0;
    for (const std::string& line : engine->log().lines())
        mendLines += line.find("but its sensors read") != std::string::npos;
    EXPECT_EQ(mendLines, mended ? 1 : 0);
}

// The 0 stands for a throw in which no sensor wrote, as no face has that value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueCounted,
    ::testing::Values(CountCase{"SensorsAgree", 3, 3}, CountCase{"SensorsDisagree", 2, 3},
                      CountCase{"NoSensorFired", 0, 5}, CountCase{"ValueLeftFromAnEntry", 1, 4}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(DieGame, ASixPlaysItsSoundAndShowsTheBannerOnceUntilTheNextThrow) {
    start({H, C, N, N});
    // Cleared so that agreement with the top face can only come from a sensor that fired during
    // this throw.
    dc->currentValue = 0;
    // Flat on the board with its six up: the sensor on the face below enters "Board".
    const float restingY = content::kBoardSurfaceY + scenes::kDieEdge / 2 - 0.004f;
    // Half an edge above the surface would only touch the board; sitting 0.004 lower makes the
    // bottom sensor overlap it.
    SceneObject& d =
        throwStillDie({scenes::kBoardX, restingY, scenes::kBoardZ}, rotationShowing(6));
    const std::string six = dc->GotSix->name;
    frames(70);
    ASSERT_TRUE(dc->diceStopped);
    EXPECT_EQ(restEvents().at(0)["value"], 6);
    EXPECT_FALSE(restEvents().at(0).contains("sensed")) << "the sensor under the die did not fire";
    EXPECT_TRUE(dc->sixplayedOnce);
    EXPECT_TRUE(dc->bonusTurn->getBool("isShowing"));
    // The die goes on lying there with its six; the sound must not repeat and the banner must stay
    // up.
    frames(60);
    int plays = 0;
    // Counts only this clip played from the hand, so knocks of the die do not matter.
    for (const PlayRecord& p : engine->audio().plays())
        plays += p.clip == six && p.object == "DiceHand";
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(dc->bonusTurn->getBool("isShowing"));

    // The next throw takes the banner down.
    engine->destroy(d);
    // No move is played here, so the two flags that would keep the next throw from starting are
    // put back by hand.
    dc->isMoveIncomplete = false;
    dc->isReadyToRollDiceAgain = true;
    // Gives the destroyed die a frame to go, so the one found below is the new throw's.
    engine->step();
    tap(kBoardMiddle);
    engine->step();
    ASSERT_NE(die(), nullptr);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
}

TEST_F(DieGame, NoSixNoSoundNoBanner) {
    start({H, C, N, N});
    throwStillDie(kBoardMiddle + Vec3(0, 3, 0), rotationShowing(5));
    // Runs well past the rest, so feedback that came late would be caught as well.
    frames(130);
    ASSERT_TRUE(dc->diceStopped);
    EXPECT_EQ(engine->audio().playCount(dc->GotSix->name), 0);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
}

}  // namespace
}  // namespace ludo::testing
