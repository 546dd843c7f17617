/*
 * Tests the score before the cell, so a piece at 0 or 1 fails without a cell lookup.
 */
#include "rules/move_rules.hpp"

#include "board/board_geometry.hpp"

namespace ludo::rules {

bool isBeatable(int playerScore, int positionOnBoard) {
    return playerScore >= 2 && playerScore <= board::kLastTrackScore &&
           !board::isSafeCell(positionOnBoard);
}

}  // namespace ludo::rules
