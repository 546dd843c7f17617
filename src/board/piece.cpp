/*
 * Builds and reads piece names by position: the prefix's length fixes where the colour digit
 * stands, and the index digit follows it.
 */
#include "board/piece.hpp"

namespace ludo::board {

namespace {

constexpr std::string_view kPrefix = "Player";

std::optional<int> digitAt(std::string_view name, size_t i) {
    // Digits 0 to 9 all pass; limiting the turn to 1..4 is left to callers such as
    // PlayerPiece::onBegin.
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    return name[i] - '0';
}

}  // namespace

std::string pieceName(Piece p) {
    return std::string(kPrefix) + std::to_string(p.colour) + std::to_string(p.index);
}

std::optional<int> colourInPieceName(std::string_view name) {
    return digitAt(name, kPrefix.size());
}

std::optional<int> indexInPieceName(std::string_view name) {
    return digitAt(name, kPrefix.size() + 1);
}

std::optional<Piece> pieceFromName(std::string_view name) {
    const auto colour = colourInPieceName(name);
    const auto index = indexInPieceName(name);
    if (!colour || !index) return std::nullopt;
    return Piece{*colour, *index};
}

}  // namespace ludo::board
