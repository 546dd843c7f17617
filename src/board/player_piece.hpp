#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "board/board_geometry.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

// A piece's progress on the board and the waypoints of its path, built before its first frame
// from its object's name ("Player" + turn digit + piece digit).
class PlayerPiece : public ComponentOf<PlayerPiece> {
  public:
    enum PlayerType : int32_t { human = 1, CPU = 2 };

    std::array<Vec3, board::kPosTableSize> pos{};  // the board table, entries 1 to 72
    std::array<Vec3, board::kPathLength>
        Position{};  // this piece's waypoint per playerScore 0 to 57
    float speed = 0.2f;
    int32_t playerScore = 0;
    int32_t StartingPlayerScore = 0;
    int32_t positionOnBoard = 0;
    int32_t StartingPositionOnBoard = 0;
    int32_t finalValue = 0;
    std::string Name;
    bool isOutofgame = false;
    PlayerType player_type = CPU;

    void onBegin() override;

    void Position_P1();
    void Position_P2();
    void Position_P3();
    void Position_P4();
    void Position_P10(int32_t SubNum);
    void Position_P20(int32_t SubNum);
    void Position_P30(int32_t SubNum);
    void Position_P40(int32_t SubNum);
};

}  // namespace ludo
