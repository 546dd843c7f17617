/*
 * Helpers that the turn engine's steps share: finding a piece by turn and number, writing trace
 * events, and closing a finished move in a fixed order.
 */
#include "engine/turn_support.hpp"

#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "match/game_trace.hpp"
#include "platform/engine.hpp"

namespace ludo::turn {

SceneObject* findPieceObject(const Engine& e, int turn, int pieceNumber) {
    return e.find(board::pieceName(turn, pieceNumber));
}

PlayerPiece* findPiece(const Engine& e, int turn, int pieceNumber) {
    SceneObject* o = findPieceObject(e, turn, pieceNumber);
    return o ? o->getComponent<PlayerPiece>() : nullptr;
}

void trace(DiceController& dc, const std::string& event, nlohmann::json fields) {
    GameTrace& t = dc.engine().service<GameTrace>();
    if (t.enabled()) t.emit(dc.engine(), event, std::move(fields));
}

// A piece that cannot be found is left out of the object, not written as null.
nlohmann::json piecesSnapshot(DiceController& dc) {
    nlohmann::json all = nlohmann::json::object();
    const MatchConfig& cfg = dc.config();
    for (int p = 1; p <= 4; ++p) {
        if (cfg.p_types[static_cast<size_t>(p - 1)] == MenuPlayerType::None) continue;
        for (int k = 1; k <= 4; ++k)
            if (PlayerPiece* piece = findPiece(dc.engine(), p, k))
                all[board::pieceName(p, k)] = {piece->playerScore, piece->positionOnBoard};
    }
    return all;
}

void closeMove(DiceController& dc) {
    dc.AdjustPieces();
    // Set before PassTurn, which clears it when the turn moves to another colour; after a bonus
    // throw it stays true.
    dc.TurnComplete = true;
    dc.TurnCompleteTime = dc.engine().now();
    // Traced ahead of PassTurn so that "closed" precedes the "turn" event written there.
    trace(dc, "closed", {{"pieces", piecesSnapshot(dc)}});
    dc.PassTurn();
    dc.isReadyToRollDiceAgain = true;
    dc.isPeiceSelected = false;
}

}  // namespace ludo::turn
