#pragma once
// The rules about a single piece and a value, for the rules core (rules/core.hpp) and whoever
// needs one of them alone.

#include "board/board_geometry.hpp"

namespace ludo::rules {

inline constexpr int kEntryValue = 6;  // the value that brings a piece out of its yard

// A die value the rules can play. The die reports 1 to 6; anything else (no face sensor has
// fired yet) moves no piece, so a walk always ends after a value that the marking accepted.
constexpr bool isPlayableValue(int value) {
    return value >= 1 && value <= 6;
}

// The marking rule: a piece in its yard needs a six, a piece on the board may not overshoot
// its goal, a piece in its goal never moves.
constexpr bool isMovable(int playerScore, int value) {
    return isPlayableValue(value) && (playerScore > 0 || value == kEntryValue) &&
           playerScore + value <= board::kGoalScore && playerScore != board::kGoalScore;
}

// The no-move check also counts the yard pieces once a six has been turned into a one-cell
// entry (the check runs in the frame of the choice, after the conversion).
constexpr bool isMovableForNoMoveCheck(int playerScore, int value, bool isEnteringPlay) {
    if (isMovable(playerScore, value)) return true;
    return isPlayableValue(value) && playerScore == 0 && value != kEntryValue &&
           playerScore + value <= board::kGoalScore && isEnteringPlay;
}

// Only pieces on the shared track past their own start cell, and off the safe cells, are beaten.
bool isBeatable(int playerScore, int positionOnBoard);

}  // namespace ludo::rules
