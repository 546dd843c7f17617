#include "content/making.hpp"

#include <atomic>

namespace ludo::content {

namespace {
std::atomic<bool> pictures{true};
std::atomic<bool> sound{true};
}  // namespace

void setMaking(Making m) {
    pictures = m.pictures;
    sound = m.sound;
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

}  // namespace ludo::content
