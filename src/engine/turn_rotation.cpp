#include "engine/turn_rotation.hpp"

#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "rules/move_rules.hpp"

namespace ludo {

std::optional<int32_t> nextParticipant(int32_t from, const std::array<bool, 4>& isPlayerOutofGame,
                                       int32_t numPlayers, int32_t& rounds) {
    int32_t c = from;
    for (int32_t tries = 0; tries < numPlayers - 1; ++tries) {
        if (c >= numPlayers) {
            ++rounds;
            c = 1;
        } else {
            ++c;
        }
        if (c >= 1 && c <= 4 && !isPlayerOutofGame[static_cast<size_t>(c - 1)]) return c;
    }
    return std::nullopt;
}

namespace {

// Moves the turn on and shows the round counter when the scan wrapped.
bool passToNext(DiceController& dc) {
    const int32_t before = dc.NoOfTurnsVal_int;
    const auto next = nextParticipant(dc.whosturn, dc.isPlayerOutofGame, dc.config().NumPlayers,
                                      dc.NoOfTurnsVal_int);
    if (dc.NoOfTurnsVal_int != before && dc.NoOfTurnsVal)
        dc.NoOfTurnsVal->text = std::to_string(dc.NoOfTurnsVal_int);
    if (!next) return false;
    dc.whosturn = *next;
    return true;
}

void traceTurn(DiceController& dc) {
    rules::trace(dc, "turn", {{"turn", dc.whosturn}, {"round", dc.NoOfTurnsVal_int}});
}

}  // namespace

void DiceController::PassTurn() {
    if (!earnsBonusThrow())
        if (passToNext(*this)) TurnComplete = false;
    // Once the game is over its message stays; a closing that comes after the end (the last
    // finisher's move is closed 0.8 s later) must not write a turn message over it.
    if (!gameOver) DisplayMessages();
    traceTurn(*this);
}

void DiceController::PassTurnWithoutMove() {
    if (!(engine().now() > startTime && diceStopped && !ValidMovesChecked)) return;
    for (int k = 1; k <= 4; ++k) {
        const PlayerPiece* pp = rules::findPiece(engine(), whosturn, k);
        if (!pp || !rules::isMovableForNoMoveCheck(pp->playerScore, currentValue, isEnteringPlay))
            --availableCount;
    }
    if (availableCount == 0) {
        engine().log().write("availableCount==0");
        if (SceneObject* die = engine().find(diceClone)) engine().destroy(*die);
        isReadyToRollDiceAgain = true;
        rules::trace(*this, "no_move", {{"turn", whosturn}});
        if (!earnsBonusThrow()) passToNext(*this);
        isMoveIncomplete = false;
        availableCount = 4;
        if (!gameOver) DisplayMessages();
        traceTurn(*this);
    }
    ValidMovesChecked = true;
}

}  // namespace ludo
