#pragma once
// The game scene with a colour about to bring its last piece home, for the goal's tests.
#include "platform/ui.hpp"
#include "support/throw_sim.hpp"

namespace ludo::testing {

class Goal : public RulesFixture {
  protected:
    // Colour `turn` brings its last piece home with `value`: three pieces already wait in the
    // goal, the fourth stands `value` cells before it.
    void finish(int turn, int value = 3) {
        DiceController& d = dc();
        for (int k = 1; k <= 3; ++k) testing::placePiece(*engine, turn, k, 57);
        testing::placePiece(*engine, turn, 4, 57 - value);
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, value);
        finishMove();
    }
    bool shown(Button* b) { return b && b->object().activeSelf(); }
};

}  // namespace ludo::testing
