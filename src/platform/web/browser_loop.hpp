#pragma once
// The main loop of the browser build. A page may not block: the browser calls the game back,
// once per animation frame for a window, and the game returns to it after every frame.
#include <functional>

namespace ludo::web {

enum class Pace {
    // One step per animation frame of the page (the display's rate; none while hidden), the
    // first at once.
    AnimationFrames,
    // Without a window: steps back to back in slices of a few milliseconds, returning to the
    // page's event loop between slices so that it stays responsive.
    AsFastAsPossible,
};

// Hands the loop to the browser and returns at once; the page keeps the program alive. step()
// runs until it returns false, then end() runs once with nothing after it. With animation
// frames, between() runs after each step but the first, once the page has shown its frame.
void runLoop(Pace pace, std::function<bool()> step, std::function<void()> between,
             std::function<void()> end);

// Tells the page that the program has ended with this status (the page's `onGameEnd`).
void reportEnd(int status);

}  // namespace ludo::web
