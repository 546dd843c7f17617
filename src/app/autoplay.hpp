#pragma once
// A robot finger for the people at the table: it closes the opening instructions, taps the
// board to throw, taps one of the marked pieces at random and taps "Continue" on the
// scoreboard, and closes a full-screen advert once it can, all as screen taps through the same
// input path as a person's. Any other panel left open (settings, credits, a confirmation, more
// games) it closes after a while, and from the menu it starts a game against the computer, so
// that whatever else taps the screen (a monkey), the match goes on to its end.
#include <cstdint>
#include <initializer_list>

#include "platform/services.hpp"

namespace ludo {
class Engine;
class SceneObject;
}  // namespace ludo

namespace ludo::app {

class Autoplay {
  public:
    explicit Autoplay(uint64_t seed) : random_(seed ^ 0xA5A5A5A5ull) {}
    // Looks at the scene and queues at most one tap for the next frame.
    void beforeFrame(Engine& engine);
    int taps() const { return taps_; }

  private:
    bool tapObject(Engine& engine, SceneObject& widget);
    // After kPatience of waiting, taps the first of these buttons that is shown and usable.
    void wayBack(Engine& engine, std::initializer_list<const char*> buttons);
    void tapScreen(Engine& engine, Vec2 p);
    Random random_;  // its own: the game's draws must not depend on the finger
    uint64_t lastTapFrame_ = 0;
    double waitingSince_ = -1;  // since when a stray panel or the menu has been in the way
    int taps_ = 0;
};

}  // namespace ludo::app
