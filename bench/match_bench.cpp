// Whole headless four-CPU matches at the default step: wall time to "Game Over", frames per
// match and the share of the time spent in physics. Usage: match_bench [seeds=20] [first=1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/scenes.hpp"

namespace {

struct Result {
    double seconds;
    double physics;
    uint64_t frames;
    uint64_t substeps;
    uint64_t quietSubsteps;
    bool over;
};

Result playOne(uint64_t seed) {
    ludo::EngineOptions o;
    o.fixedStep = true;
    o.seed = seed;
    ludo::Engine e(o);
    ludo::scenes::registerAll(e);
    e.service<ludo::MatchConfig>().p_types = {ludo::MenuPlayerType::CPU, ludo::MenuPlayerType::CPU,
                                             ludo::MenuPlayerType::CPU, ludo::MenuPlayerType::CPU};
    e.physics().timeSteps(true);
    const auto t0 = std::chrono::steady_clock::now();
    e.loadSceneNow("LudoGame");
    auto* dc = e.find("DiceHand")->getComponent<ludo::DiceController>();
    bool over = false;
    for (uint64_t f = 0; f < 2'000'000 && !over; ++f) {
        e.step();
        over = dc->gameOver;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto& st = e.physics().stats();
    return {s, e.physics().secondsInStep(), e.frameCount(), st.substeps, st.quietSubsteps, over};
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    std::vector<Result> rs;
    for (int s = first; s < first + seeds; ++s) {
        rs.push_back(playOne(static_cast<uint64_t>(s)));
        const Result& r = rs.back();
        std::printf("seed %d: %.3f s, %llu frames, physics %.0f%%, substeps %llu simulated, %llu quiet%s\n",
                    s, r.seconds, static_cast<unsigned long long>(r.frames), 100 * r.physics / r.seconds,
                    static_cast<unsigned long long>(r.substeps),
                    static_cast<unsigned long long>(r.quietSubsteps), r.over ? "" : " (no game over)");
    }
    auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::vector<double> secs, frames, share;
    for (auto& r : rs) {
        secs.push_back(r.seconds);
        frames.push_back(static_cast<double>(r.frames));
        share.push_back(r.physics / r.seconds);
    }
    std::printf("median over %d seeds: %.3f s per match, %.0f frames, %.1f us per frame, physics %.0f%%\n", seeds,
                med(secs), med(frames), 1e6 * med(secs) / med(frames), 100 * med(share));
    return 0;
}
