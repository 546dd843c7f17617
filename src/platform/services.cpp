#include "platform/services.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/every_frame.hpp"

namespace ludo {

LUDO_EVERY_FRAME void Clock::advance(double realSeconds) {
    ++frame_;
    if (scripted_) {
        now_ += scriptedStep_;
        dt_ = std::min(static_cast<float>(scriptedStep_), 0.1f);
    } else if (fixed_) {
        // Counted from the frame number, so that no rounding piles up over a long run.
        const double next = static_cast<double>(frame_) * static_cast<double>(step_);
        dt_ = static_cast<float>(next - now_);
        now_ = next;
    } else {
        const double prev = now_;
        now_ = realSeconds;
        dt_ = static_cast<float>(now_ - prev);
        // A long stall (a debugger, a dragged window) must not become one huge physics step.
        if (dt_ > 0.1f) dt_ = 0.1f;
    }
}

void Log::write(std::string line) {
    ++written_;
    if (echo) {
        // One call into the stream's buffer (which the program makes large), not two.
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
        line.pop_back();
    }
    if (keep == 0) return;
    if (lines_.size() >= keep)
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>((keep + 1) / 2));
    lines_.push_back(std::move(line));
}

bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int Log::count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_) n += l == text ? 1 : 0;
    return n;
}

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

uint64_t Random::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::rangeInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::value01() {
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace ludo
