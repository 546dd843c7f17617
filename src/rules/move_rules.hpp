#pragma once
// The rules of play that need no engine, and the small lookups every move operation shares.
// The turn engine's operations (move options, stepping, capture, goal, turn rotation) are
// built on these; tests call the pure ones directly.
#include <nlohmann/json.hpp>
#include <string>

namespace ludo {

class DiceController;
class Engine;
class PlayerPiece;
class SceneObject;

namespace rules {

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
           playerScore + value <= 57 && playerScore != 57;
}

// The no-move check also counts the yard pieces once a six has been turned into a one-cell
// entry (the check runs in the frame of the choice, after the conversion).
constexpr bool isMovableForNoMoveCheck(int playerScore, int value, bool isEnteringPlay) {
    if (isMovable(playerScore, value)) return true;
    return isPlayableValue(value) && playerScore == 0 && value != kEntryValue &&
           playerScore + value <= 57 && isEnteringPlay;
}

// Only pieces on the shared track past their own start cell, and off the safe cells, are beaten.
bool isBeatable(int playerScore, int positionOnBoard);

// "Player" + turn digit + piece digit.
std::string pieceName(int turn, int pieceNumber);
// The active piece object of that name, and its piece component; null when the colour has none.
SceneObject* findPieceObject(const Engine& e, int turn, int pieceNumber);
PlayerPiece* findPiece(const Engine& e, int turn, int pieceNumber);

// Ends a move whose walk (and any walk home of beaten pieces) is over: lays out the shared
// cells, records the closing time, keeps or passes the turn and opens the next throw.
void closeMove(DiceController& dc);

// Adds an event to the game trace when one is recorded.
void trace(DiceController& dc, const std::string& event,
           nlohmann::json fields = nlohmann::json::object());
// Every piece of the game as {"PlayerTK": [playerScore, positionOnBoard], ...}.
nlohmann::json piecesSnapshot(DiceController& dc);

}  // namespace rules
}  // namespace ludo
