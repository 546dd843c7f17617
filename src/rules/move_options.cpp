// Which pieces may move with the frozen die value, their hand cursors, and the choice of one.
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "rules/move_rules.hpp"

namespace ludo {

namespace {

void showCursor(SceneObject* piece, bool shown) {
    if (!piece) return;
    if (SceneObject* cursor = piece->findChild("hand cursor")) cursor->setActive(shown);
}

}  // namespace

void DiceController::ShowValidPiecestoMove() {
    // True in exactly one frame per throw: the one in which the die is found at rest.
    if (!(isMoveIncomplete && diceStopped && isItOkToShowValidPieces)) return;
    isItOkToShowValidPieces = false;
    validMoves.clear();
    const MatchConfig& cfg = config();
    const size_t row = static_cast<size_t>(whosturn - 1);
    for (size_t i = 0; i < 4; ++i) {
        SceneObject* piece = clones[row][i];
        const PlayerPiece* pp = piece ? piece->getComponent<PlayerPiece>() : nullptr;
        if (pp && rules::isMovable(pp->playerScore, currentValue)) {
            showCursor(piece, true);
            validMoves.push_back(static_cast<int32_t>(i));
        }
        for (size_t j = 0; j < static_cast<size_t>(cfg.NumPlayers) && j < 4; ++j)
            if (j != row && cfg.p_types[j] != MenuPlayerType::None) showCursor(clones[j][i], false);
    }
    // A computer chooses at once; so does a person who has a single option.
    if ((pl_type == MenuPlayerType::CPU && !validMoves.empty()) || validMoves.size() == 1) {
        const int32_t k = GetBestMove();
        SelectPieceToMove(rules::pieceName(whosturn, k));
    }
}

void DiceController::SelectPieceToMove(const std::string& pieceName) {
    Log& log = engine().log();
    log.write("SelectPieceToMove  - PieceName = " + pieceName);
    SceneObject* pieceObject = engine().find(pieceName);
    PlayerPiece* piece = pieceObject ? pieceObject->getComponent<PlayerPiece>() : nullptr;
    if (!piece || pieceName.size() < 7) return;
    const int32_t s = piece->playerScore;
    const int32_t v = currentValue;
    // Taps count only while a thrown die lies still and no piece has been chosen for it.
    if (!diceStopped || isPeiceSelected || isReadyToRollDiceAgain) return;
    const int32_t p = pieceName[6] - '0';
    log.write("Pl_num = : " + std::to_string(p));
    if (!rules::isMovable(s, v) || p != whosturn) return;
    log.write("DiceController.SelectPieceToMove:" + pieceName + "love you sweetheart !!");

    // A six brings a yard piece onto its start cell: a one-cell walk that still earns a throw.
    if (s == 0 && currentValue == rules::kEntryValue) {
        currentValue = 1;
        isEnteringPlay = true;
    }
    const MatchConfig& cfg = config();
    for (size_t i = 0; i < static_cast<size_t>(cfg.NumPlayers) && i < 4; ++i) {
        if (cfg.p_types[i] == MenuPlayerType::None) continue;
        for (size_t j = 0; j < 4; ++j) showCursor(clones[i][j], false);
    }
    playerGameObject = pieceObject;
    PlayerScoreComponent = piece;

    // Back to full size (it may stand shrunk on a shared cell), then a small hop; it stays up
    // until its first step glides it onto the next waypoint.
    Transform& t = pieceObject->transform();
    Tweens& tweens = engine().tweens();
    tweens.scale(t, Vec3(6, 6, 6), 0.01f).onPlay([&tweens, &t] {
        tweens.moveLocalY(t, t.position().y + 0.5f, 0.1f);
    });
    isPeiceSelected = true;
    rules::trace(*this, "select",
                 {{"piece", pieceName},
                  {"value", isEnteringPlay ? rules::kEntryValue : currentValue},
                  {"entering", isEnteringPlay}});
}

}  // namespace ludo
