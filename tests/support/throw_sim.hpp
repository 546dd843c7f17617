#pragma once
// Plays the die's part in rules tests: a throw is made by setting the turn engine's fields as
// the throw step and the rest test leave them, with a still "diceClone" for the walk and the
// no-move check to destroy. Pieces are placed by setting their counters and transform.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "match/game_trace.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "support/game_fixture.hpp"

namespace ludo::testing {

// A thrown die that has come to rest showing `value`, for the participant whose turn it is.
// The die object is a still kinematic body, so a rest test would find it at rest as well.
inline void simulateThrow(Engine& e, DiceController& dc, int value) {
    SceneObject& die = e.createObject(dc.diceClone);
    die.setActive(false);
    auto& body = die.addComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    die.setActive(true);
    // The throw step refreshes the participant's type on every frame before anything else.
    dc.pl_type = e.service<MatchConfig>().p_types[static_cast<size_t>(dc.whosturn - 1)];
    // The throw.
    dc.isItOkToShowValidPieces = true;
    dc.availableCount = 4;
    dc.startTime = e.now();
    dc.isMoveIncomplete = true;
    dc.sixplayedOnce = false;
    dc.ValidMovesChecked = false;
    dc.isEnteringPlay = false;
    dc.diceStopped = false;
    dc.isReadyToRollDiceAgain = false;
    dc.TurnComplete = false;
    dc.throwerTurn = dc.whosturn;
    // The face sensors and the rest test.
    dc.currentValue = value;
    dc.diceStopped = true;
}

// Whole-throw phases as the fields show them.
inline bool waitingForThrow(const DiceController& dc) {
    return dc.isReadyToRollDiceAgain && !dc.isMoveIncomplete;
}
inline bool waitingForChoice(const DiceController& dc) {
    return dc.isMoveIncomplete && dc.diceStopped && dc.ValidMovesChecked && !dc.isPeiceSelected;
}

// Steps frames until pred holds (checked before each frame); false when maxFrames ran out.
inline bool stepUntil(Engine& e, const std::function<bool()>& pred, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        e.step();
    }
    return pred();
}

// Puts piece k (1..4) of colour `turn` at progress `score` on its own waypoint, as a walk would
// have left it. The piece must have begun (its waypoints are built before its first frame).
inline PlayerPiece& placePiece(Engine& e, int turn, int k, int score) {
    SceneObject* o = e.find("Player" + std::to_string(turn) + std::to_string(k));
    EXPECT_NE(o, nullptr) << turn << k;
    PlayerPiece& p = *o->getComponent<PlayerPiece>();
    p.playerScore = score;
    p.positionOnBoard = score == 0 ? 0 : board::BoardPositionForScore(turn, score).value_or(0);
    o->transform().setPosition(p.Position[static_cast<size_t>(score)]);
    return p;
}

// The progress of a colour's piece that stands on track cell `cell`.
inline int scoreForCell(int turn, int cell) {
    for (int s = 1; s <= board::kLastTrackScore; ++s)
        if (board::BoardPositionForScore(turn, s) == cell) return s;
    ADD_FAILURE() << "colour " << turn << " never stands on cell " << cell;
    return 0;
}

// A game-scene fixture that records the game trace and throws for the tests.
class RulesFixture : public GameFixture {
  protected:
    std::vector<nlohmann::json> events;

    // Loads the game with the given participants and runs its first frame (pieces begin).
    DiceController& start(std::array<PlayerTypeValue, 4> types) {
        config().p_types = types;
        engine->service<GameTrace>().sink = [this](const nlohmann::json& j) {
            events.push_back(j);
        };
        load();
        frames(1);
        return component<DiceController>("DiceHand");
    }
    DiceController& dc() { return component<DiceController>("DiceHand"); }
    PlayerPiece& piece(int turn, int k) {
        return component<PlayerPiece>("Player" + std::to_string(turn) + std::to_string(k));
    }
    SceneObject& pieceObject(int turn, int k) {
        return *engine->find("Player" + std::to_string(turn) + std::to_string(k));
    }

    // Throws `value` and plays frames until the throw is over (the move closed, or passed
    // without one) or a person has to choose.
    void play(int value, int maxFrames = 20000) {
        DiceController& d = dc();
        ASSERT_TRUE(waitingForThrow(d)) << "a throw is still being played";
        simulateThrow(*engine, d, value);
        engine->step();
        ASSERT_TRUE(stepUntil(
            *engine, [&] { return waitingForThrow(d) || waitingForChoice(d); }, maxFrames));
    }
    // Plays frames until the move under way has been closed.
    void finishMove(int maxFrames = 20000) {
        DiceController& d = dc();
        ASSERT_TRUE(stepUntil(
            *engine, [&] { return waitingForThrow(d); }, maxFrames));
    }

    std::vector<nlohmann::json> eventsNamed(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
};

}  // namespace ludo::testing
