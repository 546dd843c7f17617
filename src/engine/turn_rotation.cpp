// Who throws next, as the rules core says, and the turn messages and round counter that show it.
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

// Moves the turn on and shows the round counter when the scan wrapped.
bool passToNext(DiceController& dc) {
    const int32_t before = dc.NoOfTurnsVal_int;
    const auto next = rules::nextParticipant(dc.whosturn, dc.isPlayerOutofGame,
                                             dc.config().NumPlayers, dc.NoOfTurnsVal_int);
    if (dc.NoOfTurnsVal_int != before && dc.NoOfTurnsVal)
        dc.NoOfTurnsVal->text = std::to_string(dc.NoOfTurnsVal_int);
    if (!next) return false;
    dc.whosturn = *next;
    return true;
}

void traceTurn(DiceController& dc) {
    turn::trace(dc, "turn", {{"turn", dc.whosturn}, {"round", dc.NoOfTurnsVal_int}});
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
    availableCount -=
        4 - rules::piecesAbleToMove(rulesState(), whosturn, currentValue, isEnteringPlay);
    if (availableCount == 0) {
        engine().log().write("availableCount==0");
        if (SceneObject* die = engine().find(diceClone)) engine().destroy(*die);
        isReadyToRollDiceAgain = true;
        turn::trace(*this, "no_move", {{"turn", whosturn}});
        if (!earnsBonusThrow()) passToNext(*this);
        isMoveIncomplete = false;
        availableCount = 4;
        if (!gameOver) DisplayMessages();
        traceTurn(*this);
    }
    ValidMovesChecked = true;
}

}  // namespace ludo
