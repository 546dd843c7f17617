// Costs of the engine core: one headless frame of the game scene while it waits for a throw,
// and finding one object by name among many.
#include <benchmark/benchmark.h>

#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/frame.hpp"
#include "scenes/scenes.hpp"
#include "ui/game_controller.hpp"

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

// A renderer that draws nothing; with `always` it asks for every frame, as if something
// changed in each.
class NullRenderer : public ludo::RenderBackend {
  public:
    explicit NullRenderer(bool always) : always_(always) {}
    void render(const ludo::FrameData& f, ludo::Log&) override {
        benchmark::DoNotOptimize(f.meshes.data());
    }
    bool wantsFrame() const override { return always_; }
    bool capture(const std::string&, int) override { return false; }

  private:
    bool always_;
};

// One loop iteration of the game waiting for a person's tap, with a renderer: arg 0 as it
// runs (nothing changed, so no frame is gathered), arg 1 gathering every frame (the layout
// and the walk over the scene that a still frame no longer pays).
void BM_GameLoopStandingStill(benchmark::State& state) {
    ludo::Engine e(headless());
    NullRenderer renderer(state.range(0) != 0);
    e.setScreen({540, 960});
    e.setRenderer(&renderer);
    ludo::scenes::registerAll(e);
    e.loadSceneNow("LudoGame");
    e.step();
    e.find("GameController")->getComponent<ludo::GameController>()->HideInstructions3D();
    for (int i = 0; i < 300; ++i) e.step();  // the camera's move and the turn's looks are over
    const uint64_t before = e.framesGathered();
    int frames = 0;
    for (auto _ : state) {
        e.step();
        ++frames;
    }
    state.counters["gathered_share"] =
        static_cast<double>(e.framesGathered() - before) / static_cast<double>(std::max(frames, 1));
}
BENCHMARK(BM_GameLoopStandingStill)->Arg(0)->Arg(1)->MinTime(1.0);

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
