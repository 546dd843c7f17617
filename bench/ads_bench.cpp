// The adverts' costs in the windowed game (SDL's offscreen driver without an X server):
//   ads_bench rolling house|banner|none [seconds=40] [seed=1] [delay=0.05] [frames-file]
//       a four-CPU game on the fixed-step clock, so that every run of a seed plays the same
//       game frame by frame, as fast as it can be drawn. With `house` an interstitial request
//       is kept loading the whole time (a new one as soon as the last has loaded, each made on
//       the loading thread and taking `delay` seconds of game time); `banner` has the house
//       adverts' banner (the same picture on screen) and no other request; `none` has no
//       adverts. Prints the main thread's CPU per frame while a die rolls: frames, median, p99
//       (us); with a file, appends each of those frames' CPU to it, a line each.
//   ads_bench make
//       the time the loading thread takes to make one advert of each kind (ms).
//   ads_bench show [seed=1]
//       the same game without requests of its own for 20 s, then an interstitial shown over it
//       and closed after 2.5 s, three times. Prints the longest frame (main-thread CPU and wall,
//       us) of the game's own frames (the first, start-up, apart) and of the frames from each
//       show to a second after each close.
//   ads_bench restarts [count=100] [seed=1] [house|none]
//       restarts the game that often, with house adverts each restart showing an interstitial
//       that is then closed. Prints the peak memory (VmHWM, KB) after the first restart and
//       after the last.
// bench/ads_bench.sh alternates the two kinds of rolling runs and gives the ratio of their p99.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ads/mobile_ads.hpp"
#include "app/program.hpp"
#include "content/house_ads.hpp"
#include "platform/engine.hpp"
#include "platform/house_ads.hpp"
#include "ui/game_controller.hpp"

namespace {

using namespace ludo;

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double wallUs() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long peakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

app::Options gameOptions(const std::string& ads, uint64_t seed) {
    app::Options o;
    o.scene = "LudoGame";
    o.players = {"cpu", "cpu", "cpu", "cpu"};
    o.skipInstructions = true;
    o.ads = ads;
    o.seed = seed;
    o.seedGiven = true;
    o.adIntervalGiven = true;
    o.adInterval = 0;
    return o;
}

struct Frame {
    double cpu, wall;
    bool rolling;
};

// One frame of the program as its loop runs it, paced to the display.
Frame step(app::Program& p, bool& going) {
    const double c0 = threadCpuUs(), w0 = wallUs();
    going = p.frame();
    Frame f{threadCpuUs() - c0, wallUs() - w0, app::dieRolling(p.engine())};
    p.pace();
    return f;
}

HouseAds* house(Engine& e) {
    return dynamic_cast<HouseAds*>(&e.service<Advertising>().sdk());
}

void closeWhenItCan(Engine& e) {
    HouseAds* h = house(e);
    if (!h || !h->interstitialShowing()) return;
    if (auto c = h->closeButton(e.screen())) e.input().queueTap({c->x + c->w / 2, c->y + c->h / 2});
}

int rolling(const std::string& variant, double seconds, uint64_t seed, float delay,
            const char* framesFile) {
    const bool loading = variant == "house";
    app::Options o = gameOptions(variant == "none" ? "none" : "house", seed);
    o.seconds = seconds;
    o.adDelay = delay;
    o.stepGiven = true;
    app::Program p(o);
    if (int st = p.start(); st >= 0) return st;
    Engine& e = p.engine();
    std::vector<double> rollingCpu;
    int requests = 0;
    for (bool going = true; going;) {
        MobileAdsScript* ads = findAdComponent(e);
        if (ads && loading && (!ads->interstitial || ads->interstitial->isLoaded())) {
            ads->RequestInterstitial();
            ++requests;
        }
        const Frame f = step(p, going);
        if (f.rolling) rollingCpu.push_back(f.cpu);
    }
    p.finish();
    if (framesFile)
        if (std::FILE* f = std::fopen(framesFile, "a")) {
            for (double c : rollingCpu) std::fprintf(f, "%.0f\n", c);
            std::fclose(f);
        }
    std::sort(rollingCpu.begin(), rollingCpu.end());
    const size_t n = rollingCpu.size();
    if (n == 0) return 1;
    std::printf("%s rolling frames %zu median %.0f p99 %.0f requests %d\n", variant.c_str(), n,
                rollingCpu[n / 2], rollingCpu[std::min(n - 1, n * 99 / 100)], requests);
    return 0;
}

int make() {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial}) {
        const double t0 = wallUs();
        constexpr int kTimes = 30;
        for (int i = 0; i < kTimes; ++i) content::houseAd(f, i);
        std::printf("%s %.2f ms\n", adFormatName(f), (wallUs() - t0) / 1000 / kTimes);
    }
    return 0;
}

int show(uint64_t seed) {
    app::Options o = gameOptions("house", seed);
    o.seconds = 60;
    app::Program p(o);
    if (int st = p.start(); st >= 0) return st;
    Engine& e = p.engine();
    HouseAds* h = house(e);
    if (!h) return 1;
    Frame own{0, 0, false}, withAd{0, 0, false};
    int shows = 0;
    double openedAt = -1, closedAt = -1;
    bool first = true;
    for (bool going = true; going;) {
        MobileAdsScript* ads = findAdComponent(e);
        const double t = e.now();
        // From 20 s on, an interstitial every 10 s, shown once it has loaded, closed 2.5 s later.
        if (!h->interstitialShowing()) {
            if (ads && shows < 3 && t >= 20 + 10.0 * shows && ads->interstitial &&
                ads->interstitial->isLoaded()) {
                ads->ShowInterstitial();
                ++shows;
                openedAt = t;
            }
        } else if (t >= openedAt + 2.5) {
            closeWhenItCan(e);
        }
        const bool before = h->interstitialShowing();
        const Frame f = step(p, going);
        const bool after = h->interstitialShowing();
        if (before && !after) {
            closedAt = e.now();
            if (ads) ads->RequestInterstitial();
        }
        if (first) {
            first = false;
            std::printf("first frame (start-up): cpu %.0f wall %.0f\n", f.cpu, f.wall);
            continue;
        }
        const bool during = before || after || (closedAt >= 0 && e.now() < closedAt + 1);
        Frame& into = during ? withAd : own;
        into.cpu = std::max(into.cpu, f.cpu);
        into.wall = std::max(into.wall, f.wall);
    }
    p.finish();
    std::printf(
        "shows %d\ngame's own longest: cpu %.0f wall %.0f\nwith an interstitial: cpu %.0f wall "
        "%.0f\n",
        shows, own.cpu, own.wall, withAd.cpu, withAd.wall);
    return shows == 3 ? 0 : 1;
}

int restarts(int count, uint64_t seed, const std::string& ads) {
    app::Options o = gameOptions(ads, seed);
    app::Program p(o);
    if (int st = p.start(); st >= 0) return st;
    Engine& e = p.engine();
    long afterFirst = -1;
    bool going = true;
    for (int r = 0; r < count && going; ++r) {
        // Long enough for the game's interstitial to load.
        for (int i = 0; i < 90 && going; ++i) step(p, going);
        auto* gc = e.find("GameController")->getComponent<GameController>();
        gc->ShowConfirmPanel(1);
        gc->Confirm_Yes();
        // Shown; closed once its button has appeared; the new game begins.
        for (int i = 0; i < 400 && going; ++i) {
            closeWhenItCan(e);
            step(p, going);
            HouseAds* h = house(e);
            if ((!h || !h->interstitialShowing()) && i > 2) break;
        }
        if (r == 0) afterFirst = peakKb();
    }
    for (int i = 0; i < 90 && going; ++i) step(p, going);
    const long end = peakKb();
    size_t logBytes = 0;
    for (const std::string& l : e.log().lines()) logBytes += l.capacity() + sizeof(std::string);
    std::printf("log: %zu lines held, about %zu KB\n", e.log().lines().size(), logBytes / 1024);
    p.finish();
    std::printf(
        "%s restarts %d peak after the first %ld KB, after the last %ld KB, difference %ld KB; "
        "shown %d\n",
        ads.c_str(), count, afterFirst, end, end - afterFirst, e.service<MatchConfig>().AdCount);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "rolling" && argc > 2)
        return rolling(argv[2], argc > 3 ? std::atof(argv[3]) : 40,
                       argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1,
                       argc > 5 ? static_cast<float>(std::atof(argv[5])) : 0.05f,
                       argc > 6 ? argv[6] : nullptr);
    if (what == "make") return make();
    if (what == "show") return show(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    if (what == "restarts")
        return restarts(argc > 2 ? std::atoi(argv[2]) : 100,
                        argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1,
                        argc > 4 ? argv[4] : "house");
    std::fprintf(stderr,
                 "usage: ads_bench rolling house|banner|none [seconds] [seed] [delay] | make | "
                 "show [seed] | restarts [n] [seed]\n");
    return 2;
}
