#include "board/player_piece.hpp"

#include <algorithm>
#include <optional>

#include "board/board_geometry.hpp"
#include "board/piece.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

// Scores 1..57 of a colour's path, the board's: the track from the colour's start cell once
// round, its home column, then its goal. Entry 0, the home slot, is the piece's own.
void fillPath(PlayerPiece& p, int turn) {
    const auto path = board::pathFor(turn, 0);
    std::copy(path.begin() + 1, path.end(), p.Position.begin() + 1);
}

void fillHomeSlot(PlayerPiece& p, int turn, int32_t subNum) {
    if (auto slot = board::homeSlot(turn, subNum)) p.Position[0] = *slot;
}

}  // namespace

void PlayerPiece::onBegin() {
    pos = board::posTable();
    const std::string& name = object().name();
    // A name without a turn digit builds nothing more; one without a piece digit gets its path
    // but no home slot.
    const std::optional<int> turn = board::colourInPieceName(name);
    if (!turn) return;
    if (*turn < 1 || *turn > 4) return;
    engine().log().write("Parse player" + std::to_string(*turn));
    switch (*turn) {
        case 1:
            Position_P1();
            break;
        case 2:
            Position_P2();
            break;
        case 3:
            Position_P3();
            break;
        default:
            Position_P4();
            break;
    }
    const std::optional<int> subNum = board::indexInPieceName(name);
    if (!subNum) return;
    switch (*turn) {
        case 1:
            Position_P10(*subNum);
            break;
        case 2:
            Position_P20(*subNum);
            break;
        case 3:
            Position_P30(*subNum);
            break;
        default:
            Position_P40(*subNum);
            break;
    }
}

void PlayerPiece::Position_P1() {
    fillPath(*this, 1);
}
void PlayerPiece::Position_P2() {
    fillPath(*this, 2);
}
void PlayerPiece::Position_P3() {
    fillPath(*this, 3);
}
void PlayerPiece::Position_P4() {
    fillPath(*this, 4);
}
void PlayerPiece::Position_P10(int32_t SubNum) {
    fillHomeSlot(*this, 1, SubNum);
}
void PlayerPiece::Position_P20(int32_t SubNum) {
    fillHomeSlot(*this, 2, SubNum);
}
void PlayerPiece::Position_P30(int32_t SubNum) {
    fillHomeSlot(*this, 3, SubNum);
}
void PlayerPiece::Position_P40(int32_t SubNum) {
    fillHomeSlot(*this, 4, SubNum);
}

}  // namespace ludo
