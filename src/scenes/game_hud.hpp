#pragma once
// The game scene's interface, built in code for buildLudoGame: the display around the board,
// the score boards, the settings panel and the frame of the modal panels.
#include <array>
#include <string>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"

namespace ludo {
class DiceController;
class GameController;
struct MatchConfig;
}  // namespace ludo

namespace ludo::scenes {

inline constexpr Color kTurnColours[4] = {colors::blue, colors::red, colors::yellow, colors::green};

// What buildLudoGame hands on to the components that show the turn.
struct Hud {
    SceneObject* canvas = nullptr;
    SceneObject* namesPanel = nullptr;
    std::array<SceneObject*, 4> tags{};
    std::array<SceneObject*, 4> yardFrames{};
    std::array<Image*, 4> plates{};
    std::array<Label*, 4> names{};
    SceneObject* messageBack = nullptr;
    Label* message = nullptr;
    SceneObject* tray = nullptr;
    SceneObject* stacks = nullptr;
    SceneObject* trayDie = nullptr;
    Image* dieFrame = nullptr;
    SceneObject* noMove = nullptr;
    Label* noMoveText = nullptr;
    Label* time = nullptr;
    Label* round = nullptr;
    std::array<SceneObject*, 6> diceImages{};
    SceneObject* settingsButton = nullptr;
    SceneObject* scorecardButton = nullptr;
};

Hud buildHud(UiBuilder& ui, SceneObject& canvas, const MatchConfig& cfg);
SceneObject& modalPanel(UiBuilder& ui, SceneObject& canvas, const std::string& name, Vec2 size,
                        const std::string& title);
// The settings panel (music, sound, speed, camera, restart, menu), hidden; the panel
// controller and the turn engine hold its controls.
SceneObject& settingsPanel(UiBuilder& ui, SceneObject& canvas, GameController& gc,
                           DiceController& dc, const MatchConfig& cfg);
// The score board for a game of `players` participants.
SceneObject& scoreBoard(UiBuilder& ui, SceneObject& canvas, GameController& gc, DiceController& dc,
                        int players);

}  // namespace ludo::scenes
