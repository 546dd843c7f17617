/*
 * Keeps suspended coroutines in a list and resumes them from the frame loop. A wait writes its
 * kind, frame and deadline into the coroutine's promise; two passes, one for frame and timed waits
 * and one for the end of the frame, pick the entries whose promise matches. While a pass walks
 * entries_, new sequences collect in added_ and stopping an owner only empties slots; the
 * outermost pass tidies both. A summary of pending waits lets a frame with nothing due skip its
 * pass.
 */
#include "platform/sequence.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/every_frame.hpp"

namespace ludo {

void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept {
    auto& p = h.promise();
    Engine& e = p.scheduler->engine();
    p.kind = kind;
    p.frame = e.frameCount();
    p.until = e.now() + seconds;
    p.scheduler->noteWait(kind, p.until);
}

Scheduler::~Scheduler() {
    stopAll();
}

void Scheduler::start(Component& owner, Sequence s) {
    Sequence::Handle h = s.release();
    if (!h) return;
    h.promise().scheduler = this;
    ++resumes_;
    // A running sequence may start another, so the outer handle and its cancel flag are saved here
    // and put back after the inner one suspends.
    Sequence::Handle outer = std::exchange(running_, h);
    const bool outerCancel = std::exchange(cancelRunning_, false);
    h.resume();
    const bool cancelled = cancelRunning_;
    running_ = outer;
    cancelRunning_ = outerCancel;
    if (h.done() || cancelled) {
        h.destroy();
        return;
    }
    (passes_ > 0 ? added_ : entries_).push_back({&owner, h});
}

void Scheduler::stopOwnedBy(const Component& owner) {
    auto kill = [&](std::vector<Entry>& v) {
        for (auto& e : v) {
            if (e.owner != &owner || !e.handle) continue;
            // A coroutine cannot be destroyed while it is executing; resumeWhere() does it after
            // resume() returns.
            if (e.handle == running_) {
                cancelRunning_ = true;  // destroyed once it suspends
            } else {
                e.handle.destroy();
            }
            e.handle = {};
        }
    };
    kill(entries_);
    kill(added_);
    // During a pass erasing would shift the indices resumeWhere() walks by, so emptied slots stay
    // until it ends.
    if (passes_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void Scheduler::stopAll() {
    for (auto* v : {&entries_, &added_})
        for (auto& e : *v)
            if (e.handle && e.handle != running_) e.handle.destroy();
    entries_.clear();
    added_.clear();
}

int Scheduler::count() const {
    int n = 0;
    for (auto& e : entries_) n += e.handle ? 1 : 0;
    for (auto& e : added_) n += e.handle ? 1 : 0;
    return n;
}

template <class Ready>
void Scheduler::resumeWhere(Ready ready) {
    // An inner pass sets this to true and it stays so for the outer one to test at its end.
    nested_ = passes_ > 0;
    ++passes_;
    // The waits as this pass leaves them, entry by entry.
    float due = std::numeric_limits<float>::infinity();
    bool frameWaits = false, endWaits = false;
    auto fold = [&](Sequence::Handle h) {
        if (!h) return;
        const Sequence::promise_type& p = h.promise();
        if (p.kind == WaitKind::Seconds) due = std::min(due, p.until);
        frameWaits = frameWaits || p.kind == WaitKind::NextFrame;
        endWaits = endWaits || p.kind == WaitKind::EndOfFrame;
    };
    for (size_t i = 0; i < entries_.size(); ++i) {
        Sequence::Handle h = entries_[i].handle;
        if (!h) continue;
        if (!ready(h.promise())) {
            fold(h);
            continue;
        }
        // With no kind set, neither pass's test matches, so a nested pass cannot resume a
        // coroutine that is already running.
        h.promise().kind = WaitKind::None;
        ++resumes_;
        running_ = h;
        cancelRunning_ = false;
        h.resume();
        running_ = {};
        const bool cancelled = cancelRunning_;
        cancelRunning_ = false;
        if (h.done() || cancelled) {
            h.destroy();
            // The sequence may have emptied its own slot or the whole list while it ran, hence
            // both checks.
            if (i < entries_.size() && entries_[i].handle == h) entries_[i].handle = {};
        } else {
            fold(h);
        }
    }
    --passes_;
    if (passes_ == 0) {
        std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
        for (auto& e : added_)
            if (e.handle) {
                entries_.push_back(e);
                // The totals replace the noted waits below, so newly started sequences must be
                // counted too.
                fold(e.handle);
            }
        added_.clear();
        // A nested pass may have resumed an entry already folded: then the waits noted as they
        // began stand.
        if (!nested_) {
            due_ = due;
            frameWaits_ = frameWaits;
            endWaits_ = endWaits;
        }
    }
}

LUDO_EVERY_FRAME void Scheduler::resumeFrameWaits() {
    const float now = engine_.now();
    if (!frameWaits_ && !(now >= due_)) return;
    const uint64_t frame = engine_.frameCount();
    resumeWhere([&](const Sequence::promise_type& p) {
        // A wait of 0 seconds begun in frame 120 is already due, yet this holds it until frame
        // 121.
        if (p.frame >= frame) return false;
        if (p.kind == WaitKind::NextFrame) return true;
        return p.kind == WaitKind::Seconds && now >= p.until;
    });
}

LUDO_EVERY_FRAME void Scheduler::resumeEndOfFrame() {
    if (!endWaits_) return;
    resumeWhere([](const Sequence::promise_type& p) { return p.kind == WaitKind::EndOfFrame; });
}

}  // namespace ludo
