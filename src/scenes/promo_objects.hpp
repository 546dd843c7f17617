#pragma once
// The objects of adverts and cross-promotion that both scenes hold, built the same way in each.
#include <functional>

#include "platform/audio.hpp"
#include "scenes/ui_builder.hpp"

namespace ludo {
class MoreGames;
}

namespace ludo::scenes {

// Adds the object "AdManager" with the ad component and its ids to the scene being built. A
// scene builds it before anything that asks for adverts in its onBegin; only the first one of
// a run stays (the game scene's and the menu's alike).
SceneObject& addAdManager(Engine& engine);

// Adds the object "MoreGames" with `MoreGames`, `MoreGamesIOS` and `MoreGames_Amazon`, and
// their three panels (hidden) on the canvas. `settingsPanel` is the panel that the more-games
// panel takes the place of when it opens from it (none in the menu). The Google Play panel's
// all-games button calls `googlePlayAllGames` where one is given, else MoreGames::URLmoreGames.
MoreGames& addMoreGames(UiBuilder& ui, SceneObject& canvas, ClipRef click,
                        SceneObject* settingsPanel, std::function<void()> googlePlayAllGames = {});

}  // namespace ludo::scenes
