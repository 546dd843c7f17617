// The monkey: every kind of input, in both scenes, through the engine's input queue, never the
// quit or screenshot key, and the same seed the same run.
#include "app/monkey.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using Seen = std::vector<std::tuple<uint64_t, InputEvent::Kind, Key, float, float, std::string>>;

// Plays a scene on a fresh engine for the given number of frames and returns each input event with
// the frame count at which it was seen. Nothing but the seed and the length differs between runs
// of one scene, which is what makes their lists comparable.
Seen watch(const std::string& scene, uint64_t seed, int frames = 4000) {
    Engine e(testing::headlessOptions(9));
    scenes::registerAll(e);
    Seen seen;
    // Set before the scene loads and the monkey starts, so no event is missed. It writes to locals
    // by reference, and the engine does not outlive this call.
    e.input().observer = [&](const InputEvent& ev) {
        seen.emplace_back(e.frameCount(), ev.kind, ev.key, ev.position.x, ev.position.y, ev.text);
    };
    e.loadSceneNow(scene);
    app::Monkey monkey(seed);
    for (int f = 0; f < frames; ++f) {
        monkey.beforeFrame(e);
        e.step();
    }
    return seen;
}

TEST(Monkey, EveryKindOfInputInBothScenesRepeatably) {
    for (const char* scene : {"Menu_Ludo", "LudoGame"}) {
        const Seen seen = watch(scene, 5);
        int counts[5] = {};
        for (const auto& [frame, kind, key, x, y, text] : seen) {
            ++counts[static_cast<int>(kind)];
            if (kind == InputEvent::Kind::Key) {
                EXPECT_NE(key, Key::Escape) << scene;
                EXPECT_NE(key, Key::K) << scene;
                EXPECT_NE(key, Key::Screenshot) << scene;
            }
            // Key and text events are left out, as the bounds are meant for pointer positions.
            // Both edges of the 1080 by 1920 area count as inside.
            if (kind != InputEvent::Kind::Key && kind != InputEvent::Kind::Text) {
                EXPECT_TRUE(x >= 0 && x <= 1080 && y >= 0 && y <= 1920)
                    << scene << ": " << x << ", " << y;
            }
        }
        EXPECT_GT(counts[static_cast<int>(InputEvent::Kind::PointerDown)], 100) << scene;
        EXPECT_EQ(counts[static_cast<int>(InputEvent::Kind::PointerDown)],
                  counts[static_cast<int>(InputEvent::Kind::PointerUp)])
            << scene << ": every press is let go";
        EXPECT_GT(counts[static_cast<int>(InputEvent::Kind::PointerMove)], 10)
            << scene << ": drags";
        EXPECT_GT(counts[static_cast<int>(InputEvent::Kind::Key)], 5) << scene;
        EXPECT_GT(counts[static_cast<int>(InputEvent::Kind::Text)], 5) << scene;
        // The short run must equal the start of the long one. Events are in frame order, so
        // cutting at the first one past frame 1500 keeps exactly that start.
        EXPECT_EQ(
            watch(scene, 5, 1500),
            Seen(seen.begin(), std::find_if(seen.begin(), seen.end(),
                                            [](const auto& s) { return std::get<0>(s) > 1500; })))
            << scene << ": the same seed, the same inputs";
        // Guards against a monkey that ignores its seed, which would pass the check above.
        EXPECT_NE(watch(scene, 6, 1500), watch(scene, 5, 1500)) << scene;
    }
}

}  // namespace
}  // namespace ludo
