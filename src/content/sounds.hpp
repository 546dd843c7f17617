#pragma once
// The game's sounds, synthesised in code: no sound files ship with the game. Each clip is made
// once per process on first use and shared from then on (clips are immutable, but for samples
// made later where making.hpp says so).
#include "platform/audio.hpp"

namespace ludo::content {

ClipRef click();     // a button's click
ClipRef dieHit();    // the die knocking on the board: short and wooden, it plays on every contact
ClipRef six();       // a throw shows 6: a bright rising arpeggio
ClipRef step();      // a piece hops one cell
ClipRef beaten();    // pieces are beaten: a descending "bonk"
ClipRef homeward();  // beaten pieces set off back to their yards: a falling whistle
ClipRef goal();      // a piece reaches its goal: a happy chime
ClipRef allHome();   // a participant's fourth piece is home: a short fanfare
ClipRef pop();       // the camera-mode choice and the game panels' buttons

// The background music: a cheerful loop of about 14.5 s whose last sample runs on into its
// first, to be played with loop set.
ClipRef musicLoop();

// For a program whose sound device turned out not to play what it is given: the clips made so
// far keep their lengths and lose their samples, and those made later have none. The one
// exception to clips being immutable, so only while nothing else reads them: no other thread
// makes a clip, and a device that mixes them is held off by the mixer's lock.
void dropSoundSamples();

}  // namespace ludo::content
