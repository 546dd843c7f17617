// What keeps a throw from starting: the guards on a tap and on the computer's turn.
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

// One row of the table: the state a single frame starts from, and whether a die must appear in it.
struct GuardCase {
    const char* name;
    int turn;             // whose turn it is (1 blue human, 2 red CPU)
    bool computerWaited;  // the CPU's half second since its last move is over
    Pointer pointer;
    // Runs after the turn and its clock are set, so it has the last word on the state; null
    // changes nothing.
    std::function<void(DiceController&, MatchConfig&)> setup;
    bool throws;
};

// `WithParamInterface` adds only the parameter, because the fixture already brings the gtest base
// class that `TestWithParam` would add a second time.
class ThrowGuards : public DieGame, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ThrowGuards, StartAThrowOnlyWhenAllowed) {
    const GuardCase& c = GetParam();
    start({H, C, N, N});
    // Both points must really meet what they are named for, or a refused tap could pass for the
    // wrong reason.
    ASSERT_EQ(hitName(kBoardMiddle), "Board");
    ASSERT_EQ(hitName(kOnTheTable), "Table");
    dc->whosturn = c.turn;
    // One second back is more than the computer's half second; 1000 ahead keeps it from throwing
    // by itself during the test.
    dc->TurnCompleteTime = c.computerWaited ? engine->now() - 1 : engine->now() + 1000;
    // An empty `std::function` tests false; calling it would throw.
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
            // Only rests the pointer there without pressing, so a throw can come from the
            // computer's own delay alone.
            engine->input().setPointerPosition(screenOf(kOnTheTable));
            break;
        case Pointer::OffEverything:
            // Far off the screen, so that the ray meets neither board nor table: the delay being
            // over is not enough by itself.
            engine->input().setPointerPosition({1080 * 40, -1920 * 40});
            break;
    }
    const float before = engine->now();
    engine->step();
    if (c.pointer == Pointer::TapBoard || c.pointer == Pointer::TapTable) {
        // A widget that took the tap would leave the die unthrown, and the refused cases would
        // pass without reaching their guard.
        ASSERT_TRUE(engine->input().pointerPressed()) << "the tap went to a widget";
    }
    // Holds in the refused cases too. Turns count from 1, so turn 2 reads `p_types[1]`.
    EXPECT_EQ(dc->pl_type, config().p_types[static_cast<size_t>(dc->whosturn - 1)]);
    if (c.throws) {
        ASSERT_NE(die(), nullptr);
        // The throw must start in the very frame that sees the tap or the elapsed delay, and only
        // once.
        EXPECT_EQ(dc->startTime, engine->now());
        EXPECT_EQ(throwEvents(), 1);
    } else {
        // Ten more frames catch a throw that is merely late; `startTime` older than `before` shows
        // that none was stamped either.
        frames(10);
        EXPECT_EQ(die(), nullptr);
        EXPECT_EQ(throwEvents(), 0);
        EXPECT_LT(dc->startTime, before);
    }
}

// A person throws only by tapping the board. The computer also throws on a board tap before its
// delay is over, and after the delay whenever its ray meets board or table. From "PanelOpen" on,
// each row repeats a row that throws and changes one flag, so the refusal can only come from that
// flag. A new guard should be added the same way, for the person and the computer where both
// apply.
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

}  // namespace
}  // namespace ludo::testing
