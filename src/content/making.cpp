/*
 * Keeps the process-wide choices of what content to make, and a first-in, first-out queue of
 * postponed work: leaveForLater() appends a piece, each makeLate() call runs the oldest.
 */
#include "content/making.hpp"

#include <atomic>
#include <deque>
#include <utility>

namespace ludo::content {

namespace {
std::atomic<bool> pictures{true};
std::atomic<bool> sound{true};
std::atomic<bool> late{false};
std::string baked;  // set before any thread makes content

// Built on first call, so it is ready whenever work is left; it has no lock of its own.
std::deque<std::function<void()>>& waiting() {
    static std::deque<std::function<void()>> pieces;
    return pieces;
}
}  // namespace

void setMaking(Making m) {
    pictures = m.pictures;
    sound = m.sound;
    late = m.late;
    baked = std::move(m.baked);
}

void setMakingSound(bool s) {
    sound = s;
}

bool makingPictures() {
    return pictures;
}
bool makingSound() {
    return sound;
}
bool makingLate() {
    return late;
}
const std::string& bakedFolder() {
    return baked;
}

bool makeLate() {
    auto& pieces = waiting();
    if (pieces.empty()) return false;
    // Taken off first: a piece may leave another.
    std::function<void()> piece = std::move(pieces.front());
    pieces.pop_front();
    piece();
    // True even when that was the last piece; only a call that finds the queue empty returns
    // false.
    return true;
}

void leaveForLater(std::function<void()> piece) {
    waiting().push_back(std::move(piece));
}

}  // namespace ludo::content
