#pragma once
#include "board/board_geometry.hpp"

namespace ludo {
class Engine;
namespace scenes {

// Registers the menu "Menu_Ludo" and the game "LudoGame" with the engine.
void registerAll(Engine& engine);
void buildLudoGame(Engine& engine);
void buildMenu(Engine& engine);

// Where the board lies in the scene: its centre.
inline constexpr float kBoardX = board::kBoardCentre.x, kBoardY = board::kBoardCentre.y,
                       kBoardZ = board::kBoardCentre.z;

}  // namespace scenes
}  // namespace ludo
