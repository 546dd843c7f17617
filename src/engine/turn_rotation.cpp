#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void DiceController::PassTurn() {}
void DiceController::PassTurnWithoutMove() {}

}  // namespace ludo
