#pragma once
namespace ludo {
class Engine;
class SceneObject;
namespace scenes {

// Registers the menu "Menu_Ludo" and the game "LudoGame" with the engine.
void registerAll(Engine& engine);
void buildLudoGame(Engine& engine);
void buildMenu(Engine& engine);

// Adds the object "AdManager" with the ad component and its ids to the scene being built; a
// scene that holds it must build it before anything that asks for adverts in its onBegin. Only
// the first one of a run stays (the game scene's and the menu's alike).
SceneObject& addAdManager(Engine& engine);

// Where the board lies in the scene.
inline constexpr float kBoardX = 103.03f, kBoardY = 141.6f, kBoardZ = 208.55f;

}  // namespace scenes
}  // namespace ludo
