// Whole headless four-CPU matches at the default step: wall time to "Game Over", frames per
// match and the share of the time spent in physics; with several processes (0: one per core),
// as many matches at once, one process each at a time, and the matches per second of them all
// (what bounds a soak of many matches). Usage: match_bench [seeds=20] [first=1] [processes=1]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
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

void print(int seed, const Result& r) {
    std::printf(
        "seed %d: %.3f s, %llu frames, physics %.0f%%, substeps %llu simulated, %llu quiet%s\n",
        seed, r.seconds, static_cast<unsigned long long>(r.frames), 100 * r.physics / r.seconds,
        static_cast<unsigned long long>(r.substeps),
        static_cast<unsigned long long>(r.quietSubsteps), r.over ? "" : " (no game over)");
}

// Seeds first + k, first + k + n, ... in each of n child processes (an engine per process, as a
// soak runs them); the results come back through a pipe in the order they end.
std::vector<Result> playInProcesses(int seeds, int first, int n) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    for (int k = 0; k < n; ++k) {
        if (fork() != 0) continue;
        close(fds[0]);
        for (int s = first + k; s < first + seeds; s += n) {
            struct {
                int seed;
                Result r;
            } rec{s, playOne(static_cast<uint64_t>(s))};
            if (write(fds[1], &rec, sizeof rec) != static_cast<ssize_t>(sizeof rec)) _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<Result> rs;
    struct {
        int seed;
        Result r;
    } rec{};
    while (read(fds[0], &rec, sizeof rec) == static_cast<ssize_t>(sizeof rec)) {
        print(rec.seed, rec.r);
        rs.push_back(rec.r);
    }
    while (wait(nullptr) > 0) {
    }
    return rs;
}

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    int processes = argc > 3 ? std::atoi(argv[3]) : 1;
    if (processes <= 0)
        processes = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Result> rs;
    const auto t0 = std::chrono::steady_clock::now();
    if (processes == 1) {
        for (int s = first; s < first + seeds; ++s) {
            rs.push_back(playOne(static_cast<uint64_t>(s)));
            print(s, rs.back());
        }
    } else {
        std::fflush(stdout);
        rs = playInProcesses(seeds, first, processes);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    std::printf(
        "median over %d seeds: %.3f s per match, %.0f frames, %.1f us per frame, physics %.0f%%\n",
        seeds, med(secs), med(frames), 1e6 * med(secs) / med(frames), 100 * med(share));
    std::printf("%zu matches in %.2f s on %d processes at once: %.1f matches per second\n",
                rs.size(), wall, processes, static_cast<double>(rs.size()) / wall);
    return rs.size() == static_cast<std::size_t>(seeds) ? 0 : 1;
}
