// The computer's choice of piece, also used for a person's single option.
#include <fmt/format.h>

#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "rules/move_rules.hpp"

namespace ludo {

int32_t DiceController::GetBestMove() {
    Log& log = engine().log();
    // The draw comes from the engine's one generator, so that a seed repeats a whole game. It
    // is made (and logged) even when the six rule below overrides it, keeping the sequence of
    // draws independent of the board.
    const int count = static_cast<int>(validMoves.size());
    if (count == 0) return 0;  // the marking never asks without an option
    const int r = engine().random().rangeInclusive(0, count - 1);
    log.write(fmt::format("GetBestMove - randon_index = {}", r));
    int32_t result = validMoves[static_cast<size_t>(r)] + 1;
    // With a six a yard piece comes out; of several, the last in list order.
    for (int32_t e : validMoves) {
        const SceneObject* piece =
            clones[static_cast<size_t>(whosturn - 1)][static_cast<size_t>(e)];
        const PlayerPiece* pp = piece ? piece->getComponent<PlayerPiece>() : nullptr;
        if (pp && pp->playerScore == 0 && currentValue == rules::kEntryValue) {
            result = e + 1;
            log.write(fmt::format("getBestMove  - validmove = {}", e));
        }
    }
    return result;
}

}  // namespace ludo
