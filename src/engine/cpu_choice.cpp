// The computer's choice of piece, also used for a person's single option: the rules core
// chooses, with the engine's one generator (so that a seed repeats a whole game); here it is
// logged.
#include <fmt/format.h>

#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

int32_t DiceController::GetBestMove() {
    if (validMoves.empty()) return 0;  // the marking never asks without an option
    const rules::CpuChoice choice = rules::chooseCpuPiece(
        rulesState(PieceLookup::created), whosturn, validMoves, currentValue, engine().random());
    Log& log = engine().log();
    log.write(fmt::format("GetBestMove - randon_index = {}", choice.randomIndex));
    for (int e : choice.yardOverrides) log.write(fmt::format("getBestMove  - validmove = {}", e));
    return choice.piece;
}

}  // namespace ludo
