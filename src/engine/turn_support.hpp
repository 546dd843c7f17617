#pragma once
// What the turn engine's operations share: the pieces' scene objects, the closing of a move,
// and the game trace.
#include <nlohmann/json.hpp>
#include <string>

#include "board/piece.hpp"

namespace ludo {

class DiceController;
class Engine;
class PlayerPiece;
class SceneObject;

namespace turn {

// The active piece object of that piece, and its piece component; null when the colour has none.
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

}  // namespace turn
}  // namespace ludo
