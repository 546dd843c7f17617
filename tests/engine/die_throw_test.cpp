// What starts a throw and what keeps one from starting: the guards on a tap, the computer's
// wait, and the throw itself.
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

// Throw guards and triggers ---------------------------------------------------------------------

enum class Pointer { None, TapBoard, TapTable, OverTable, OffEverything };

struct GuardCase {
    const char* name;
    int turn;             // whose turn it is (1 blue human, 2 red CPU)
    bool computerWaited;  // the CPU's half second since its last move is over
    Pointer pointer;
    std::function<void(DiceController&, MatchConfig&)> setup;
    bool throws;
};

class ThrowGuards : public DieGame, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ThrowGuards, StartAThrowOnlyWhenAllowed) {
    const GuardCase& c = GetParam();
    start({H, C, N, N});
    ASSERT_EQ(hitName(kBoardMiddle), "Board");
    ASSERT_EQ(hitName(kOnTheTable), "Table");
    dc->whosturn = c.turn;
    dc->TurnCompleteTime = c.computerWaited ? engine->now() - 1 : engine->now() + 1000;
    if (c.setup) c.setup(*dc, config());
    switch (c.pointer) {
        case Pointer::None:
            break;
        case Pointer::TapBoard:
            tap(kBoardMiddle);
            break;
        case Pointer::TapTable:
            tap(kOnTheTable);
            break;
        case Pointer::OverTable:
            engine->input().setPointerPosition(screenOf(kOnTheTable));
            break;
        case Pointer::OffEverything:
            engine->input().setPointerPosition({1080 * 40, -1920 * 40});
            break;
    }
    const float before = engine->now();
    engine->step();
    if (c.pointer == Pointer::TapBoard || c.pointer == Pointer::TapTable) {
        ASSERT_TRUE(engine->input().pointerPressed()) << "the tap went to a widget";
    }
    EXPECT_EQ(dc->pl_type, config().p_types[static_cast<size_t>(dc->whosturn - 1)]);
    if (c.throws) {
        ASSERT_NE(die(), nullptr);
        EXPECT_EQ(dc->startTime, engine->now());
        EXPECT_EQ(throwEvents(), 1);
    } else {
        frames(10);
        EXPECT_EQ(die(), nullptr);
        EXPECT_EQ(throwEvents(), 0);
        EXPECT_LT(dc->startTime, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrowGuards,
    ::testing::Values(
        GuardCase{"PersonTapsTheBoard", 1, true, Pointer::TapBoard, nullptr, true},
        GuardCase{"PersonTapsTheTable", 1, true, Pointer::TapTable, nullptr, false},
        GuardCase{"PersonDoesNotTap", 1, true, Pointer::None, nullptr, false},
        GuardCase{"ComputerTappedOnTheBoardAtOnce", 2, false, Pointer::TapBoard, nullptr, true},
        GuardCase{"ComputerTappedOnTheTableBeforeItsDelay", 2, false, Pointer::TapTable, nullptr,
                  false},
        GuardCase{"ComputerWaitingForItsDelay", 2, false, Pointer::OverTable, nullptr, false},
        GuardCase{"ComputerAfterItsDelayThroughTheTable", 2, true, Pointer::OverTable, nullptr,
                  true},
        GuardCase{"ComputerAfterItsDelayTappedOnTheTable", 2, true, Pointer::TapTable, nullptr,
                  true},
        GuardCase{"ComputerWhoseRayHitsNothing", 2, true, Pointer::OffEverything, nullptr, false},
        GuardCase{"PanelOpen", 1, true, Pointer::TapBoard,
                  [](DiceController&, MatchConfig& cfg) { cfg.PanelActive = true; }, false},
        GuardCase{"PanelOpenForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController&, MatchConfig& cfg) { cfg.PanelActive = true; }, false},
        GuardCase{"GameOver", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.gameOver = true; }, false},
        GuardCase{"GameOverForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController& d, MatchConfig&) { d.gameOver = true; }, false},
        GuardCase{"ColourOutOfTheGame", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isPlayerOutofGame[0] = true; }, false},
        GuardCase{"MoveBeingWalked", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isMoveIncomplete = true; }, false},
        GuardCase{"MoveBeingClosed", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isReadyToRollDiceAgain = false; }, false},
        GuardCase{"MoveBeingClosedForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController& d, MatchConfig&) { d.isReadyToRollDiceAgain = false; },
                  false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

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
