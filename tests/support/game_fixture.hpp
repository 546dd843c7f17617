#pragma once
// A headless engine with the game's scenes registered, for tests that play frames.
#include <gtest/gtest.h>

#include <memory>

#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "scenes/scenes.hpp"

namespace ludo::testing {

inline EngineOptions headlessOptions(uint64_t seed = 1) {
    EngineOptions o;
    o.fixedStep = true;
    o.step = 1.0f / 60.0f;
    o.seed = seed;
    o.screen = {1080, 1920};
    return o;
}

class GameFixture : public ::testing::Test {
  protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(headlessOptions());

    MatchConfig& config() { return engine->service<MatchConfig>(); }
    void setPlayers(PlayerTypeValue b, PlayerTypeValue r, PlayerTypeValue y, PlayerTypeValue g) {
        config().p_types = {b, r, y, g};
    }
    void load(const std::string& scene = "LudoGame") {
        scenes::registerAll(*engine);
        engine->loadSceneNow(scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    // Taps the centre of the one active control called `name` (or whose path ends with
    // "/name") through the same input path as a person's tap, and plays the frame that takes
    // the tap in and one more, for what it loads or shows.
    void tap(const std::string& name) {
        engine->ui().layout();
        const auto found = engine->ui().controlsNamed(name);
        ASSERT_EQ(found.size(), 1u) << "controls called " << name;
        engine->input().queueTap(UiSystem::centreOf(*found[0]));
        frames(2);
    }
    // Types text into the focused field, as a keyboard would.
    void type(const std::string& text) {
        engine->input().queueText(text);
        frames(1);
    }
    bool shown(const std::string& objectName) const {
        SceneObject* o = engine->find(objectName);
        return o && o->activeInHierarchy();
    }
    template <class T>
    T& component(const std::string& objectName) {
        SceneObject* o = engine->find(objectName);
        EXPECT_NE(o, nullptr) << objectName;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << objectName;
        return *c;
    }
};

}  // namespace ludo::testing
