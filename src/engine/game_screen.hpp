#pragma once
// What the turn engine reads of the game scene's panel controller (ui/GameController, on the
// object "GameController"): the scoreboard panel it chose for this table and that panel's two
// buttons. The controller is the interface above the turn engine, which knows it only by this.
#include "platform/component.hpp"

namespace ludo {

class SceneObject;

class GameScreen : public Component {
  public:
    SceneObject* ScoreBoardPanel = nullptr;
    SceneObject* buttonContinue = nullptr;
    SceneObject* buttonPlayAgain = nullptr;
};

}  // namespace ludo
