// Throws the game's die (its template, the walls, the throw set on "DiceHand") many times on a
// bare table and reports what a game depends on: how long a throw takes to come to rest, how
// often the face sensors disagree with the number on top or none fired, how often the die came
// to rest off the board, how often it reached a wall or rests on a yard (hiding the pieces
// there) or flew through a yard's pieces, and whether the values are fair.
//
//   die_bench [throws=10000] [threads=8] [seed=1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/die_rig.hpp"

using namespace ludo;
using ludo::testing::ThrowOutcome;

namespace {

struct Batch {
    std::vector<ThrowOutcome> outcomes;
    std::vector<int> boardEntries;  // sensor entries into the board per throw: how much it tumbled
    uint64_t edgeWakeUps = 0;
};

void run(Batch& batch, int throws, uint64_t seed) {
    ludo::testing::DieRig rig(seed);
    rig.engine->log().keep = 1000;
    batch.outcomes.reserve(static_cast<size_t>(throws));
    for (int i = 0; i < throws; ++i) {
        rig.engine->log().clear();
        batch.outcomes.push_back(rig.throwOnce());
        int entries = 0;
        for (const std::string& line : rig.engine->log().lines())
            entries += line.ends_with("touched Board");
        batch.boardEntries.push_back(entries);
    }
    batch.edgeWakeUps = rig.engine->physics().stats().edgeWakeUps;
}

}  // namespace

int main(int argc, char** argv) {
    const int throws = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int threads = std::max(1, argc > 2 ? std::atoi(argv[2]) : 8);
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;

    const auto start = std::chrono::steady_clock::now();
    std::vector<Batch> batches(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        const int n = throws / threads + (t < throws % threads ? 1 : 0);
        pool.emplace_back(run, std::ref(batches[static_cast<size_t>(t)]), n,
                          seed * 1000 + static_cast<uint64_t>(t));
    }
    for (auto& th : pool) th.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<float> times, fromCentre;
    std::vector<int> entries;
    int notRested = 0, disagree = 0, noSensor = 0, offBoard = 0, nearWall = 0, countedNotTop = 0;
    int onYard = 0, throughYard = 0;
    int counts[7] = {};
    uint64_t wakeUps = 0;
    for (const Batch& b : batches) {
        wakeUps += b.edgeWakeUps;
        entries.insert(entries.end(), b.boardEntries.begin(), b.boardEntries.end());
        for (const ThrowOutcome& o : b.outcomes) {
            if (!o.rested) {
                ++notRested;
                continue;
            }
            times.push_back(o.secondsToRest);
            fromCentre.push_back(
                glm::length(Vec2(o.position.x - scenes::kBoardX, o.position.z - scenes::kBoardZ)));
            if (o.sensed == 0)
                ++noSensor;
            else if (o.sensed != o.top)
                ++disagree;
            if (o.counted != o.top) ++countedNotTop;
            if (!o.onBoard) ++offBoard;
            onYard += o.restYard != 0;
            throughYard += o.framesThroughYard > 0;
            // The centre comes within half an edge (and a little) of a wall only against it.
            if (o.closestToEdge < scenes::kDieEdge * 0.75f) ++nearWall;
            if (o.counted >= 1 && o.counted <= 6) ++counts[o.counted];
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(fromCentre.begin(), fromCentre.end());
    std::sort(entries.begin(), entries.end());
    auto pctOf = [](const std::vector<float>& v, double p) {
        return v.empty() ? 0.0f
                         : v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
    };
    auto pct = [&](double p) { return pctOf(times, p); };
    const size_t rested = times.size();
    const double chi = ludo::testing::chiSquareUniform(counts);
    auto share = [&](int k) { return rested ? 100.0 * k / double(rested) : 0.0; };

    std::printf("throws %d on %d threads in %.1f s; at rest %zu, not at rest within 15 s %d\n",
                throws, threads, wall, rested, notRested);
    std::printf(
        "throw to rest: median %.3f s, p90 %.3f s, p99 %.3f s, max %.3f s (goal: median 1.2-2.5, "
        "p99 < 4)\n",
        pct(0.5), pct(0.9), pct(0.99), times.empty() ? 0.0f : times.back());
    std::printf("sensors disagree with the top face: %d (%.3f%%); no sensor fired: %d (%.3f%%)\n",
                disagree, share(disagree), noSensor, share(noSensor));
    std::printf("counted value differs from the top face: %d\n", countedNotTop);
    std::printf("at rest off the board: %d (%.3f%%); reached a wall: %d (%.2f%%)\n", offBoard,
                share(offBoard), nearWall, share(nearWall));
    std::printf(
        "at rest on a yard: %d (%.2f%%, goal < 2%%); passed through a yard's pieces: %d (%.2f%%)\n",
        onYard, share(onYard), throughYard, share(throughYard));
    std::printf(
        "at rest this far from the board's middle: p1 %.2f, median %.2f, p99 %.2f units (edge at "
        "%.2f)\n",
        pctOf(fromCentre, 0.01), pctOf(fromCentre, 0.5), pctOf(fromCentre, 0.99),
        (content::boardArea().x1 - content::boardArea().x0) / 2);
    if (!entries.empty())
        std::printf("faces landing flat on the board per throw: min %d, median %d, max %d\n",
                    entries.front(), entries[entries.size() / 2], entries.back());
    std::printf(
        "values 1..6: %d %d %d %d %d %d; chi-square %.2f (5 dof), p = %.4f (goal p > 0.01)\n",
        counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], chi,
        ludo::testing::chiSquarePValue5(chi));
    std::printf("edge wake-ups: %llu\n", static_cast<unsigned long long>(wakeUps));
    return 0;
}
