#pragma once
// What a build sets on its scenes, as a scene editor would for each build: the menu's store
// platform and its advert interval (platform_Inspector, AdInterval_Inspector), which the menu
// copies into the match configuration when it is created. The program sets them from its
// command line before the first scene loads (engine.service<SceneSettings>()).
#include "ui/menu_controller.hpp"

namespace ludo::scenes {

// Three minutes between two full-screen adverts: at most about one in a game of two players
// (ten to twenty minutes), none at a restart soon after the last one, and none in the menu
// while a player sets up the first game of a run.
inline constexpr float kAdInterval = 180;

struct SceneSettings {
    MenuController::Platform platform = MenuController::Platform::Android;
    float adInterval = kAdInterval;
};

}  // namespace ludo::scenes
