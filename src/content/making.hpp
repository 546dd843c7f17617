#pragma once
// What a process makes of the content that only a window or a sound device shows. Without a
// window the pictures are made with their names and sizes alone, without a sound device the
// clips with their lengths alone: that is all the game itself reads of them.

namespace ludo::content {

struct Making {
    bool pictures = true;
    bool sound = true;
};

// Set before the first asset is made: each is made once per process and kept.
void setMaking(Making m);
// For a program that learns whether it has a sound device only as it starts: set before the
// first clip is made.
void setMakingSound(bool sound);
bool makingPictures();
bool makingSound();

}  // namespace ludo::content
