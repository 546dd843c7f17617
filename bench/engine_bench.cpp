// Costs of the engine core: one headless frame of the game scene while it waits for a throw,
// and finding one object by name among many.
#include <benchmark/benchmark.h>

#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "scenes/scenes.hpp"

namespace {

ludo::EngineOptions headless() {
    ludo::EngineOptions o;
    o.fixedStep = true;
    o.seed = 1;
    return o;
}

void BM_GameFrameWaitingForThrow(benchmark::State& state) {
    ludo::Engine e(headless());
    ludo::scenes::registerAll(e);
    e.loadSceneNow("LudoGame");
    for (int i = 0; i < 10; ++i) e.step();
    // The instructions closed and the turn a person's: nothing happens until a tap.
    auto* gc = e.find("GameController");
    (void)gc;
    e.service<ludo::MatchConfig>().PanelActive = false;
    for (auto _ : state) e.step();
    state.counters["objects"] = static_cast<double>(e.objectCount());
}
BENCHMARK(BM_GameFrameWaitingForThrow)->MinTime(1.0);

void BM_FindByNameAmong500(benchmark::State& state) {
    ludo::Engine e(headless());
    for (int i = 0; i < 500; ++i) e.createObject("Object" + std::to_string(i));
    int k = 0;
    const std::string names[4] = {"Object17", "Object250", "Object499", "Object3"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.find(names[k & 3]));
        ++k;
    }
}
BENCHMARK(BM_FindByNameAmong500);

}  // namespace

BENCHMARK_MAIN();
