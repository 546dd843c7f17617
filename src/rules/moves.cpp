/*
 * Gives DiceController's move steps empty bodies: calling them leaves the turn's state as it was,
 * and GetBestMove answers 0, which is no piece's number.
 */
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void DiceController::ShowValidPiecestoMove() {}
void DiceController::SelectPieceToMove(const std::string&) {}
int32_t DiceController::GetBestMove() { return 0; }
void DiceController::Perform_move() {}
void DiceController::SelectCameraView(bool) {}
void DiceController::MoveAllBeatenPlayerToHome() {}
void DiceController::ReachedGoal57() {}
void DiceController::Gameover() {}
void DiceController::AdjustPieces() {}

}  // namespace ludo
