// Capture on the landing cell and on the cell the walker left, and the walk home of the beaten.
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "rules/move_rules.hpp"

namespace ludo {

namespace {

// The range test comes first because p - 1 indexes p_types; a number outside 1..4 counts as taking
// no part.
bool takesPart(const MatchConfig& cfg, int p) {
    return p >= 1 && p <= 4 && cfg.p_types[static_cast<size_t>(p - 1)] != MenuPlayerType::None;
}

}  // namespace

// Counts on the walker's current cell, so it gives the landing count only once positionOnBoard has
// been updated for the final step. A piece that is not found adds nothing.
int32_t DiceController::GetCountOfPiecesAtBoardPosition(int32_t p_num) {
    Log& log = engine().log();
    const int32_t cell = PlayerScoreComponent ? PlayerScoreComponent->positionOnBoard : 0;
    int32_t count = 0;
    for (int k = 1; k <= 4; ++k) {
        log.write("GetCountOfPiecesAtBoardPosition: " + rules::pieceName(p_num, k));
        if (const PlayerPiece* pp = rules::findPiece(engine(), p_num, k);
            pp && pp->positionOnBoard == cell)
            ++count;
    }
    log.write("GetCountOfPiecesAtBoardPosition: CountOfPiecesAtBoardPosition = " +
              std::to_string(count) + "p_num= " + std::to_string(p_num));
    return count;
}

// The same count on StartingPositionOnBoard. The walker drops out of its own colour's count here
// only because its positionOnBoard has already moved on, which leaves just the companions.
int32_t DiceController::GetCountOfPiecesAtStartBoardPosition(int32_t p_num) {
    Log& log = engine().log();
    const int32_t cell = PlayerScoreComponent ? PlayerScoreComponent->StartingPositionOnBoard : 0;
    int32_t count = 0;
    for (int k = 1; k <= 4; ++k)
        if (const PlayerPiece* pp = rules::findPiece(engine(), p_num, k);
            pp && pp->positionOnBoard == cell)
            ++count;
    log.write("GetCountOfPiecesAtStartBoardPosition: StartingPositionOnBoard = " +
              std::to_string(cell));
    log.write("GetCountOfPiecesAtStartBoardPosition: CountOfPiecesAtStartBoardPosition = " +
              std::to_string(count) + "p_num= " + std::to_string(p_num));
    return count;
}

// Appends to BeatenPieces and reports whether it added anything. It neither clears the list nor
// sets isSomePiecesBeaten, without which MoveAllBeatenPlayerToHome does nothing.
bool DiceController::CheckifOpponentPiecesBeaten_V2() {
    if (!PlayerScoreComponent) return false;
    const MatchConfig& cfg = config();
    const int32_t cell = PlayerScoreComponent->positionOnBoard;
    // The walker's colour on its landing cell, the walker included, against each other colour
    // on its own: as many or more beats them, fewer is blocked by them.
    const int32_t mine = GetCountOfPiecesAtBoardPosition(whosturn);
    bool result = false;
    for (int p = 1; p <= cfg.NumPlayers && p <= 4; ++p) {
        if (p == whosturn || !takesPart(cfg, p)) continue;
        const int32_t theirs = GetCountOfPiecesAtBoardPosition(p);
        // With two of the walker's colour on the cell, two opponents are beaten and three are not.
        // Each colour is compared separately, so two colours with two pieces each both lose to
        // those two.
        if (theirs > mine) continue;
        for (int k = 1; k <= 4; ++k) {
            SceneObject* o = rules::findPieceObject(engine(), p, k);
            const PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr;
            // The counts above include pieces that isBeatable exempts; such a piece still adds to
            // its colour's strength but is never put on the list.
            if (!pp || pp->positionOnBoard != cell ||
                !rules::isBeatable(pp->playerScore, pp->positionOnBoard))
                continue;
            BeatenPieces.push_back(o);
            engine().log().write("CheckifOpponentPiecesBeaten: Piece added = " + o->name());
            result = true;
        }
    }
    return result;
}

// Compares on the cell left behind, with the roles turned round: the others' count decides, and
// the pieces listed belong to whosturn. It adds to the same BeatenPieces list as the landing
// check.
bool DiceController::CheckIfOwnPiecesBeaten_V2() {
    if (!PlayerScoreComponent) return false;
    const MatchConfig& cfg = config();
    const int32_t cell = PlayerScoreComponent->StartingPositionOnBoard;
    // The walker's companions left behind on the cell of its final step are beaten by any
    // colour that now matches them in number there; once per such colour.
    const int32_t left = GetCountOfPiecesAtStartBoardPosition(whosturn);
    bool result = false;
    for (int p = 1; p <= cfg.NumPlayers && p <= 4; ++p) {
        if (p == whosturn || !takesPart(cfg, p)) continue;
        const int32_t theirs = GetCountOfPiecesAtStartBoardPosition(p);
        // Two companions left against one opposing piece stay, against two they are beaten. With
        // none left, every count passes this test, but the loop below then finds no piece on the
        // cell.
        if (theirs < left) continue;
        for (int k = 1; k <= 4; ++k) {
            SceneObject* o = rules::findPieceObject(engine(), whosturn, k);
            const PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr;
            if (!pp || pp->positionOnBoard != cell ||
                !rules::isBeatable(pp->playerScore, pp->positionOnBoard))
                continue;
            // One companion facing single pieces of two other colours is pushed twice. The walk
            // home relies on no entry being unique.
            BeatenPieces.push_back(o);
            engine().log().write("CheckIfOwnPiecesBeaten: Piece added = " + o->name());
            result = true;
        }
    }
    return result;
}

// Meant to be called repeatedly: a call before nextMoveTime has passed does nothing, and the call
// that brings the last piece home also closes the move.
void DiceController::MoveAllBeatenPlayerToHome() {
    const float now = engine().now();
    if (!(isSomePiecesBeaten && !BeatenPieces.empty() && now > nextMoveTime)) return;
    // All beaten pieces retrace their own paths together, one cell per call; a piece listed
    // twice takes two.
    bool stillWalking = false;
    for (SceneObject* o : BeatenPieces) {
        PlayerPiece* pp = o->getComponent<PlayerPiece>();
        // Pieces with shorter paths reach 0 first and stay listed while the others walk; skipping
        // them keeps the score from going negative and indexing before the start of Position. It
        // also absorbs the second entry of a piece listed twice that had one cell to go.
        if (!pp || pp->playerScore <= 0) continue;
        // A piece at score 5 listed twice is at 3 after one call.
        pp->playerScore -= 1;
        const bool home = pp->playerScore == 0;
        engine().tweens().moveLocal(o->transform(),
                                    pp->Position[static_cast<size_t>(pp->playerScore)],
                                    home ? 0.5f : 0.01f);
        // Based on the time taken at the top, so it is the same for every piece moved in this call
        // and the group keeps step.
        nextMoveTime = now + moveRateForBeatenPieces;
        engine().log().write("MoveAllBeatenPlayerToHome: Moved player = " + o->name());
    }
    // Checked in a separate pass, after all steps are taken, because a later duplicate entry can
    // still lower a score.
    for (SceneObject* o : BeatenPieces)
        if (const PlayerPiece* pp = o->getComponent<PlayerPiece>(); pp && pp->playerScore > 0)
            stillWalking = true;
    if (stillWalking) return;
    // The flag and list are reset before closeMove, so it runs with no capture pending and these
    // pieces cannot be carried into the next walk home.
    isSomePiecesBeaten = false;
    BeatenPieces.clear();
    rules::closeMove(*this);
}

}  // namespace ludo
