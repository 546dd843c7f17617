// Clips made late, as on a page, whose sound device then turned out not to play them: the
// pieces left for later must not give them their samples after all. A program of its own, since
// the content is made once per process.
#include <gtest/gtest.h>

#include "content/making.hpp"
#include "content/sounds.hpp"
#include "platform/audio.hpp"

namespace ludo::content {
namespace {

TEST(MakingLate, ClipsDroppedBeforeTheirPiecesGetNoSamples) {
    setMaking({.late = true});
    const ClipRef clip = click();
    const ClipRef music = musicLoop();
    const size_t clipFrames = clip->frames, musicFrames = music->frames;
    ASSERT_GT(clipFrames, 0u);
    dropSoundSamples();
    int pieces = 0;
    while (makeLate()) ++pieces;
    EXPECT_GT(pieces, 0);  // the pieces ran, and left the samples out
    for (const ClipRef& c : {clip, music}) {
        SCOPED_TRACE(c->name);
        EXPECT_TRUE(c->pcm.empty());
        EXPECT_TRUE(c->silent());
    }
    // Their lengths, which the game's timing reads, stay.
    EXPECT_EQ(clip->frames, clipFrames);
    EXPECT_EQ(music->frames, musicFrames);
    // A clip asked for only now is made with its length alone.
    const ClipRef later = six();
    EXPECT_GT(later->frames, 0u);
    EXPECT_TRUE(later->pcm.empty());
}

}  // namespace
}  // namespace ludo::content
