// What starts a throw: the throw itself and the computer's wait.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "support/die_game.hpp"
#include "ui/game_controller.hpp"

namespace ludo::testing {
namespace {

constexpr PlayerTypeValue H = MenuPlayerType::Human;
constexpr PlayerTypeValue C = MenuPlayerType::CPU;
constexpr PlayerTypeValue N = MenuPlayerType::None;

TEST_F(DieGame, AThrowResetsTheTurnsFieldsAndThrowsOneDieFromTheHand) {
    start({H, C, N, N});
    dc->isItOkToShowValidPieces = false;
    dc->availableCount = 0;
    dc->sixplayedOnce = dc->ValidMovesChecked = dc->isEnteringPlay = dc->diceStopped =
        dc->TurnComplete = true;
    dc->bonusTurn->setBool("isShowing", true);
    dc->throwerTurn = 0;
    tap(kBoardMiddle);
    engine->step();

    EXPECT_TRUE(dc->isItOkToShowValidPieces);
    EXPECT_EQ(dc->availableCount, 4);
    EXPECT_EQ(dc->startTime, engine->now());
    EXPECT_TRUE(dc->isMoveIncomplete);
    EXPECT_FALSE(dc->sixplayedOnce || dc->ValidMovesChecked || dc->isEnteringPlay ||
                 dc->diceStopped || dc->isReadyToRollDiceAgain || dc->TurnComplete);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
    EXPECT_EQ(dc->throwerTurn, 1);
    ASSERT_EQ(throwEvents(), 1);
    EXPECT_EQ(events.back()["turn"], 1);

    // The physics has not stepped since: the die stands where the hand is, turned as it is.
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    const Transform& hand = engine->find("DiceHand")->transform();
    EXPECT_EQ(d->transform().position(), hand.position());
    EXPECT_EQ(d->transform().rotation(), hand.rotation());

    // It ignores every piece's "Cube", and nothing else.
    Collider& dieCollider = *d->getComponent<Collider>();
    int ignored = 0;
    for (int turn = 1; turn <= 2; ++turn)
        for (int k = 1; k <= 4; ++k) {
            SceneObject* piece = engine->find("Player" + std::to_string(turn) + std::to_string(k));
            ASSERT_NE(piece, nullptr);
            ignored += engine->physics().isIgnored(
                dieCollider, *piece->findChild("Cube")->getComponent<Collider>());
        }
    EXPECT_EQ(ignored, 8);
    EXPECT_FALSE(
        engine->physics().isIgnored(dieCollider, *engine->find("Board")->getComponent<Collider>()));

    // The force acts in one physics substep of the next frame, and only then.
    const float substep = engine->physics().settings().fixedStep;
    const Vec3 expected = dc->direction * static_cast<float>(dc->diceSpeed) * substep;
    engine->step();
    const Vec3 v1 = d->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v1.x, expected.x, std::abs(expected.x) * 0.02f);
    EXPECT_NEAR(v1.z, expected.z, std::abs(expected.z) * 0.02f);
    engine->step();
    const Vec3 v2 = d->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v2.x, v1.x, std::abs(expected.x) * 0.02f);
    EXPECT_NEAR(v2.z, v1.z, std::abs(expected.z) * 0.02f);
}

TEST_F(DieGame, ComputerThrowsWhenHalfASecondHasPassedCountedInDoublePrecision) {
    start({H, C, N, N});
    dc->whosturn = 2;
    engine->input().setPointerPosition(screenOf(kBoardMiddle));
    // With the clock in [0.625, 0.75), a closing time one float step below "now - 0.5" lies
    // only a quarter of a float step of "now" below it: the float sum rounds to exactly "now"
    // and would not count as passed.
    const uint64_t frame = 40;
    const double step = static_cast<double>(engine->clock().step());
    const float nowThen = static_cast<float>(static_cast<double>(frame) * step);
    const float closed = std::nextafter(nowThen - 0.5f, 0.0f);
    ASSERT_FALSE(closed + 0.5f < nowThen);
    ASSERT_TRUE(static_cast<double>(closed) + 0.5 < static_cast<double>(nowThen));
    dc->TurnCompleteTime = closed;
    while (engine->frameCount() + 1 < frame) {
        engine->step();
        ASSERT_EQ(die(), nullptr) << "thrown at " << engine->now();
    }
    engine->step();
    EXPECT_EQ(engine->now(), nowThen);
    EXPECT_NE(die(), nullptr);
    EXPECT_EQ(dc->startTime, nowThen);
}

TEST_F(DieGame, ComputerWithTheFirstTurnThrowsInTheFrameAfterTheInstructionsClose) {
    config().p_types = {N, C, H, N};
    load();
    dc = &component<DiceController>("DiceHand");
    // Where the person's tap on "Play" left the pointer.
    engine->input().setPointerPosition({540, 960});
    frames(45);  // reading the instructions takes longer than the computer's half second
    ASSERT_TRUE(config().PanelActive);
    ASSERT_EQ(dc->whosturn, 2);
    EXPECT_EQ(die(), nullptr);
    component<GameController>("GameController").HideInstructions3D();
    engine->step();
    EXPECT_NE(die(), nullptr);
}

}  // namespace
}  // namespace ludo::testing
