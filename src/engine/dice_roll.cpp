#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void DiceController::RollDice() {}
void DiceController::SetdiceStopped() {}
void DiceController::PlaySixSound() {}
void DiceController::UpdateDiceNumber() {}
void DiceController::AddRigidBodies() {}
void DiceController::DestroyPiecesRigidBodies() {}

}  // namespace ludo
