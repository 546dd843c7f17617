#pragma once
namespace ludo {
class Engine;
namespace scenes {

// Registers the menu "Menu_Ludo" and the game "LudoGame" with the engine.
void registerAll(Engine& engine);
void buildLudoGame(Engine& engine);
void buildMenu(Engine& engine);

// Where the board lies in the scene.
inline constexpr float kBoardX = 103.03f, kBoardY = 141.6f, kBoardZ = 208.55f;

}  // namespace scenes
}  // namespace ludo
