// Capture on the landing cell and on the cell the walker left, and the walk home of the beaten.
// Who is beaten the rules core says; here it is logged, recorded and walked.
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

// The lines a count of a colour's pieces on a cell has always written: every piece it looked
// at, then the count.
void logCount(Log& log, int p_num, int32_t count) {
    for (int k = 1; k <= 4; ++k)
        log.write("GetCountOfPiecesAtBoardPosition: " + board::pieceName(p_num, k));
    log.write("GetCountOfPiecesAtBoardPosition: CountOfPiecesAtBoardPosition = " +
              std::to_string(count) + "p_num= " + std::to_string(p_num));
}

void logStartCount(Log& log, int32_t cell, int p_num, int32_t count) {
    log.write("GetCountOfPiecesAtStartBoardPosition: StartingPositionOnBoard = " +
              std::to_string(cell));
    log.write("GetCountOfPiecesAtStartBoardPosition: CountOfPiecesAtStartBoardPosition = " +
              std::to_string(count) + "p_num= " + std::to_string(p_num));
}

// The beaten pieces join the list that walks home, each with the line of the check that found it.
void addBeaten(DiceController& dc, const std::vector<board::Piece>& beaten, const char* check) {
    for (const board::Piece& p : beaten) {
        SceneObject* o = turn::findPieceObject(dc.engine(), p.colour, p.index);
        dc.BeatenPieces.push_back(o);
        dc.engine().log().write(std::string(check) + ": Piece added = " + o->name());
    }
}

}  // namespace

int32_t DiceController::GetCountOfPiecesAtBoardPosition(int32_t p_num) {
    const int32_t cell = PlayerScoreComponent ? PlayerScoreComponent->positionOnBoard : 0;
    const int32_t count = rules::countAt(rulesState(), p_num, cell);
    logCount(engine().log(), p_num, count);
    return count;
}

int32_t DiceController::GetCountOfPiecesAtStartBoardPosition(int32_t p_num) {
    const int32_t cell = PlayerScoreComponent ? PlayerScoreComponent->StartingPositionOnBoard : 0;
    const int32_t count = rules::countAt(rulesState(), p_num, cell);
    logStartCount(engine().log(), cell, p_num, count);
    return count;
}

bool DiceController::CheckifOpponentPiecesBeaten_V2() {
    if (!PlayerScoreComponent) return false;
    Log& log = engine().log();
    const rules::CaptureCheck c =
        rules::opponentsBeaten(rulesState(), whosturn, PlayerScoreComponent->positionOnBoard);
    logCount(log, whosturn, c.mine);
    for (const auto& other : c.others) {
        logCount(log, other.colour, other.count);
        addBeaten(*this, other.beaten, "CheckifOpponentPiecesBeaten");
    }
    return c.anyBeaten();
}

bool DiceController::CheckIfOwnPiecesBeaten_V2() {
    if (!PlayerScoreComponent) return false;
    Log& log = engine().log();
    const int32_t cell = PlayerScoreComponent->StartingPositionOnBoard;
    const rules::CaptureCheck c = rules::ownPiecesBeaten(rulesState(), whosturn, cell);
    logStartCount(log, cell, whosturn, c.mine);
    for (const auto& other : c.others) {
        logStartCount(log, cell, other.colour, other.count);
        addBeaten(*this, other.beaten, "CheckIfOwnPiecesBeaten");
    }
    return c.anyBeaten();
}

void DiceController::MoveAllBeatenPlayerToHome() {
    const float now = engine().now();
    if (!(isSomePiecesBeaten && !BeatenPieces.empty() && now > nextMoveTime)) return;
    // All beaten pieces retrace their own paths together, one cell per call; a piece listed
    // twice takes two.
    bool stillWalking = false;
    for (SceneObject* o : BeatenPieces) {
        PlayerPiece* pp = o->getComponent<PlayerPiece>();
        if (!pp || pp->playerScore <= 0) continue;
        pp->playerScore = rules::stepHome({pp->playerScore, pp->positionOnBoard}).score;
        const bool home = pp->playerScore == 0;
        engine().tweens().moveLocal(o->transform(),
                                    pp->Position[static_cast<size_t>(pp->playerScore)],
                                    home ? 0.5f : 0.01f);
        nextMoveTime = now + moveRateForBeatenPieces;
        engine().log().write("MoveAllBeatenPlayerToHome: Moved player = " + o->name());
    }
    for (SceneObject* o : BeatenPieces)
        if (const PlayerPiece* pp = o->getComponent<PlayerPiece>(); pp && pp->playerScore > 0)
            stillWalking = true;
    if (stillWalking) return;
    isSomePiecesBeaten = false;
    BeatenPieces.clear();
    turn::closeMove(*this);
}

}  // namespace ludo
