#pragma once
// Timed sequences: coroutines owned by a component. A sequence runs at once up to its first
// wait when started, then resumes inside the frame loop:
//   waitSeconds(s)  after the frame updates of the first frame in which now >= start + s
//                   (never in the frame that started the wait)
//   nextFrame()     after the frame updates of the next frame
//   endOfFrame()    at the end of this frame, after rendering
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace ludo {

class Scheduler;

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        WaitKind kind = WaitKind::None;
        float until = 0;
        uint64_t frame = 0;  // frame in which the wait started

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter waitSeconds(float s) {
    return {WaitKind::Seconds, s};
}
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

}  // namespace ludo
