// The windowed loop's waits between frames that draw nothing.
#include "app/still_wait.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludo::app {
namespace {

// A run of frames, each '.' undrawn, 'd' drawn, 'p' drawn with a press, 'u' undrawn with a
// press; the wait after the last one.
int waitAfter(const std::string& frames) {
    StillWait w;
    int last = 0;
    for (char f : frames) last = w.after(f == 'd' || f == 'p', f == 'p' || f == 'u');
    return last;
}

TEST(StillWait, TheClocksRedrawOnceASecondKeepsTheLongWait) {
    const std::string still(StillWait::kQuickFrames, '.');
    struct Case {
        const char* what;
        std::string frames;
        int wait;
    };
    const std::vector<Case> cases{
        {"a drawn frame is paced, not waited after", "d", -1},
        {"the first undrawn frames wait briefly", ".", StillWait::kQuickMs},
        {"up to the last quick one", still, StillWait::kQuickMs},
        {"then the long wait", still + ".", StillWait::kSlowMs},
        {"one drawn frame among still ones keeps it", still + "..d.", StillWait::kSlowMs},
        {"every second's redraw keeps it",
         still + ".." + std::string(29, '.') + "d" + std::string(29, '.') + "d.",
         StillWait::kSlowMs},
        {"two drawn in a row end it", still + "..dd.", StillWait::kQuickMs},
        {"a drawn frame with a press ends it", still + "..p.", StillWait::kQuickMs},
        {"a press in an undrawn frame does not", still + "..u.", StillWait::kSlowMs},
        {"a fresh still run waits briefly again", still + "..dd" + still, StillWait::kQuickMs},
        {"and long after it", still + "..dd" + still + ".", StillWait::kSlowMs},
    };
    for (const Case& c : cases) EXPECT_EQ(waitAfter(c.frames), c.wait) << c.what;
}

}  // namespace
}  // namespace ludo::app
