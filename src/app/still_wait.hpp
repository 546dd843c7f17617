#pragma once
// How long the windowed loop waits for an event after a frame that drew nothing.

namespace ludo::app {

class StillWait {
  public:
    // After each frame: whether it was drawn and whether it took a press. The milliseconds to
    // wait for an event after an undrawn frame (input wakes the wait at once where the display
    // can say so); -1 after a drawn one, which is paced to 60 a second instead.
    int after(bool drawn, bool pressed) {
        // A single drawn frame between still ones (the clock's label, once a second) does not
        // end the waiting; two in a row (something moves) or a press do.
        if (drawn && (drawnBefore_ || pressed)) undrawn_ = 0;
        drawnBefore_ = drawn;
        if (drawn) return -1;
        // After half a second of an unchanged picture, the game looks about 30 times a second
        // instead of 80.
        return ++undrawn_ > kQuickFrames ? kSlowMs : kQuickMs;
    }
    static constexpr int kQuickFrames = 40, kQuickMs = 12, kSlowMs = 30;

  private:
    int undrawn_ = 0;           // frames in a row with nothing new to show
    bool drawnBefore_ = false;  // whether the frame before the last was drawn
};

}  // namespace ludo::app
