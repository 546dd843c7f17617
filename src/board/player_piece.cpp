#include "board/player_piece.hpp"

#include "platform/engine.hpp"

namespace ludo {

void PlayerPiece::onBegin() {}
void PlayerPiece::Position_P1() {}
void PlayerPiece::Position_P2() {}
void PlayerPiece::Position_P3() {}
void PlayerPiece::Position_P4() {}
void PlayerPiece::Position_P10(int32_t) {}
void PlayerPiece::Position_P20(int32_t) {}
void PlayerPiece::Position_P30(int32_t) {}
void PlayerPiece::Position_P40(int32_t) {}

}  // namespace ludo
