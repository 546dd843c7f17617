#pragma once
// A monkey at the screen: random taps, drags, key presses and typing, at random places and
// moments, in whatever scene is loaded. Some taps go anywhere, some on an interface object
// (panels, buttons, disabled ones too), some on a piece or the board, whether the game waits for
// them or not (while the die rolls, while a piece walks, under a panel). Everything goes through
// the engine's input queue, the path a person's taps take. It has its own seeded generator, so a
// seed and the game's seed repeat a run exactly.
//
// It leaves alone what would only end the run: the quit key, the screenshot key (a windowed run
// would fill the screenshot folder), and, once it has used up its few, the confirmation that
// leaves a game (a restart or the way back to the menu), so that a match with a monkey at the
// table still comes to its end.
#include <cstdint>
#include <string>

#include "platform/services.hpp"

namespace ludo {
class Engine;
}

namespace ludo::app {

class Monkey {
  public:
    explicit Monkey(uint64_t seed);
    // Decides whether to do something this frame, and queues it.
    void beforeFrame(Engine& engine);
    int actions() const { return actions_; }
    int scenesLeft() const { return leavesLeft_; }

  private:
    bool allowed(Engine& engine, Vec2 p);
    Vec2 anywhere(Engine& engine);
    bool onInterface(Engine& engine, bool buttonsOnly, Vec2& p);
    bool onPiece(Engine& engine, Vec2& p);
    std::string randomText();

    Random random_;
    int actions_ = 0;
    int leavesLeft_;  // games it may still leave through their confirmation
    // A drag under way: the pointer is down and moves towards `to` over the frames left.
    int dragFramesLeft_ = 0;
    Vec2 dragAt_{0, 0}, dragTo_{0, 0};
};

}  // namespace ludo::app
