#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace ludo {

// The frame clock. "now" is seconds since the program started as a 32-bit float, fixed for a
// whole frame. Headless it advances by a fixed step per frame; otherwise by the real time.
class Clock {
  public:
    float now() const { return static_cast<float>(now_); }
    double nowPrecise() const { return now_; }
    float deltaTime() const { return dt_; }
    uint64_t frame() const { return frame_; }
    bool fixed() const { return fixed_; }
    float step() const { return step_; }

    void useFixedStep(float step) {
        fixed_ = true;
        scripted_ = false;
        step_ = step;
    }
    void useRealTime() {
        fixed_ = false;
        scripted_ = false;
    }
    // Each frame lasts what the caller says before it (a replay of a run on the real clock):
    // "now" grows by exactly that many seconds, and the frame's length is bounded as the real
    // clock bounds it, so that the frames of the recorded run come back bit for bit.
    void useScriptedSteps(double firstStep) {
        fixed_ = true;
        scripted_ = true;
        scriptedStep_ = firstStep;
        step_ = static_cast<float>(firstStep);
    }
    void setScriptedStep(double step) {
        scriptedStep_ = step;
        step_ = static_cast<float>(step);
    }
    bool scripted() const { return scripted_; }
    // Called once per frame by the engine; realSeconds is the real time since start.
    void advance(double realSeconds);

  private:
    double now_ = 0;
    float dt_ = 0;
    uint64_t frame_ = 0;
    bool fixed_ = true;
    bool scripted_ = false;
    double scriptedStep_ = 0;
    float step_ = 1.0f / 60.0f;
};

enum class Key { Escape, Screenshot, Backspace, Return, Left, Right, Space, K, Other };

struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, Key, Text };
    Kind kind;
    Vec2 position{0, 0};
    Key key = Key::Other;
    std::string text;
};

// Pointer and keys as the game sees them in one frame. Backends and tests queue events;
// the engine applies the queue at the input step of the next frame.
class Input {
  public:
    bool pointerPressed() const { return pressed_; }  // this frame, not taken by a widget
    bool pointerPressedRaw() const { return pressedRaw_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    bool keyPressed(Key k) const { return keys_.count(k) != 0; }

    void queue(InputEvent e) { queue_.push_back(std::move(e)); }
    void queueTap(Vec2 p) {
        queue({InputEvent::Kind::PointerDown, p});
        queue({InputEvent::Kind::PointerUp, p});
    }
    void queueKey(Key k) { queue({InputEvent::Kind::Key, {}, k}); }
    void queueText(std::string t) { queue({InputEvent::Kind::Text, {}, Key::Other, std::move(t)}); }
    // Moves the pointer without a press (the last known position counts for CPU throws).
    void setPointerPosition(Vec2 p) { position_ = p; }
    bool hasQueued() const { return !queue_.empty(); }
    // Sees every event as the frame takes it in (before widgets and the scene do), for
    // recording a run.
    std::function<void(const InputEvent&)> observer;

  private:
    friend class Engine;
    std::deque<InputEvent> queue_;
    bool pressed_ = false, pressedRaw_ = false, held_ = false;
    Vec2 position_{0, 0};
    std::set<Key> keys_;
};

// Free-text diagnostics, one a line, to standard output (when echoing) and kept in memory.
class Log {
  public:
    void write(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }
    bool echo = false;
    // The oldest half is dropped past this many lines; 0 keeps none (a program that echoes
    // its log has no use for a copy).
    std::size_t keep = 100000;
    // Lines written since the start, kept or not.
    uint64_t written() const { return written_; }

  private:
    std::vector<std::string> lines_;
    uint64_t written_ = 0;
};

// The engine's one random generator (xoshiro256**), with our own mapping to ranges so that a
// seed gives the same draws on every standard library.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    // Uniform integer in [lo, hi], both included.
    int rangeInclusive(int lo, int hi);
    // Uniform integer in [lo, hi).
    int range(int lo, int hi) { return rangeInclusive(lo, hi - 1); }
    // Uniform float in [0, 1).
    float value01();
    float range(float lo, float hi) { return lo + (hi - lo) * value01(); }

  private:
    uint64_t s_[4];
};

struct Screen {
    int width = 1080;
    int height = 1920;
};

// Pixels at each edge of the screen that the layout leaves free.
struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

}  // namespace ludo
