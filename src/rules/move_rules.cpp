#include "rules/move_rules.hpp"

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "match/game_trace.hpp"
#include "platform/engine.hpp"

namespace ludo::rules {

bool isBeatable(int playerScore, int positionOnBoard) {
    return playerScore >= 2 && playerScore <= board::kLastTrackScore &&
           !board::isSafeCell(positionOnBoard);
}

std::string pieceName(int turn, int pieceNumber) {
    return "Player" + std::to_string(turn) + std::to_string(pieceNumber);
}

SceneObject* findPieceObject(const Engine& e, int turn, int pieceNumber) {
    return e.find(pieceName(turn, pieceNumber));
}

PlayerPiece* findPiece(const Engine& e, int turn, int pieceNumber) {
    SceneObject* o = findPieceObject(e, turn, pieceNumber);
    return o ? o->getComponent<PlayerPiece>() : nullptr;
}

void trace(DiceController& dc, const std::string& event, nlohmann::json fields) {
    GameTrace& t = dc.engine().service<GameTrace>();
    if (t.enabled()) t.emit(dc.engine(), event, std::move(fields));
}

nlohmann::json piecesSnapshot(DiceController& dc) {
    nlohmann::json all = nlohmann::json::object();
    const MatchConfig& cfg = dc.config();
    for (int p = 1; p <= 4; ++p) {
        if (cfg.p_types[static_cast<size_t>(p - 1)] == MenuPlayerType::None) continue;
        for (int k = 1; k <= 4; ++k)
            if (PlayerPiece* piece = findPiece(dc.engine(), p, k))
                all[pieceName(p, k)] = {piece->playerScore, piece->positionOnBoard};
    }
    return all;
}

}  // namespace ludo::rules
