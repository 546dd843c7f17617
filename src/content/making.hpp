#pragma once
// What a process makes of the content that only a window or a sound device shows. Without a
// window the pictures are made with their names and sizes alone, without a sound device the
// clips with their lengths alone: that is all the game itself reads of them.
#include <functional>
#include <string>

namespace ludo::content {

struct Making {
    bool pictures = true;
    bool sound = true;
    // For a process with one thread (a page), which would otherwise make everything before
    // its first frame: each clip is made first with its length alone, its samples later, by
    // makeLate() between frames; the interface's pictures are left to the sprite registry to
    // make when a frame first shows one, or between frames (registerSprites).
    bool late = false;
    // Where the pictures painted when the program was built are (baked.hpp); none if empty.
    std::string baked;
};

// Set before the first asset is made: each is made once per process and kept.
void setMaking(Making m);
// For a program that learns whether it has a sound device only as it starts: set before the
// first clip is made.
void setMakingSound(bool sound);
bool makingPictures();
bool makingSound();
bool makingLate();
const std::string& bakedFolder();

// Does one piece of the content left for later (a few milliseconds at most); false once
// nothing is left. Only on the thread that makes the content and plays the sound.
bool makeLate();
// Leaves a piece of work to makeLate(), after those already waiting.
void leaveForLater(std::function<void()> piece);

}  // namespace ludo::content
