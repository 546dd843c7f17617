// Which pieces may move with the frozen die value (the rules core's marking), their hand
// cursors, and the choice of one.
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/engine.hpp"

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
    const MatchConfig& cfg = config();
    const size_t row = static_cast<size_t>(whosturn - 1);
    validMoves = rules::movablePieces(rulesState(PieceLookup::created), whosturn, currentValue);
    for (int32_t i : validMoves) showCursor(clones[row][static_cast<size_t>(i)], true);
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < static_cast<size_t>(cfg.NumPlayers) && j < 4; ++j)
            if (j != row && cfg.p_types[j] != MenuPlayerType::None) showCursor(clones[j][i], false);
    // A computer chooses at once; so does a person who has a single option.
    if ((pl_type == MenuPlayerType::CPU && !validMoves.empty()) || validMoves.size() == 1) {
        const int32_t k = GetBestMove();
        SelectPieceToMove(board::pieceName(whosturn, k));
    }
}

void DiceController::SelectPieceToMove(const std::string& pieceName) {
    Log& log = engine().log();
    log.write("SelectPieceToMove  - PieceName = " + pieceName);
    SceneObject* pieceObject = engine().find(pieceName);
    PlayerPiece* piece = pieceObject ? pieceObject->getComponent<PlayerPiece>() : nullptr;
    const std::optional<board::Piece> which = board::pieceFromName(pieceName);
    if (!piece || !which) return;
    // Taps count only while a thrown die lies still and no piece has been chosen for it.
    if (!diceStopped || isPeiceSelected || isReadyToRollDiceAgain) return;
    log.write("Pl_num = : " + std::to_string(which->colour));
    if (!rules::maySelect(whosturn, *which, {piece->playerScore, piece->positionOnBoard},
                          currentValue))
        return;
    log.write("DiceController.SelectPieceToMove:" + pieceName + "love you sweetheart !!");

    // A six brings a yard piece onto its start cell: a one-cell walk that still earns a throw.
    const rules::Walk walk = rules::walkFor(piece->playerScore, currentValue);
    if (walk.entering) {
        currentValue = walk.steps;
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
    turn::trace(*this, "select",
                {{"piece", pieceName},
                 {"value", isEnteringPlay ? rules::kEntryValue : currentValue},
                 {"entering", isEnteringPlay}});
}

}  // namespace ludo
