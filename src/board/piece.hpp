#pragma once
// A piece as a plain value, and the names that the pieces' scene objects carry. A piece object
// is called "Player" + colour digit + piece digit ("Player32": yellow's second piece); those
// names are built and read here and nowhere else.
#include <optional>
#include <string>
#include <string_view>

namespace ludo::board {

// colour: the turn number (1 blue, 2 red, 3 yellow, 4 green); index: 1..4 within the colour.
struct Piece {
    int colour = 0;
    int index = 0;
    friend constexpr bool operator==(const Piece&, const Piece&) = default;
};

std::string pieceName(Piece p);
inline std::string pieceName(int colour, int index) {
    return pieceName(Piece{colour, index});
}

// The colour digit and the piece digit of a piece object's name, each on its own: nullopt when
// the name is too short or holds no digit there.
std::optional<int> colourInPieceName(std::string_view name);
std::optional<int> indexInPieceName(std::string_view name);
// Both digits, as a piece; nullopt when either is missing.
std::optional<Piece> pieceFromName(std::string_view name);

}  // namespace ludo::board
