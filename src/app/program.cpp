#include "app/program.hpp"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/autoplay.hpp"
#include "app/input_script.hpp"
#include "app/monkey.hpp"
#include "app/output_file.hpp"
#include "app/still_wait.hpp"
#include "app/trace_file.hpp"
#include "board/board_geometry.hpp"
#include "content/house_ads.hpp"
#include "content/icons.hpp"
#include "content/making.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/house_ads.hpp"
#include "platform/links.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"
#include "ui/game_controller.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_services.hpp"
#endif
#include "platform/every_frame.hpp"
#include "scenes/scene_settings.hpp"
#include "scenes/scenes.hpp"

namespace ludo::app {

namespace {

PlayerTypeValue typeOf(const std::string& t) {
    if (t == "human") return MenuPlayerType::Human;
    if (t == "cpu") return MenuPlayerType::CPU;
    return MenuPlayerType::None;
}

void dump(const SceneObject& o, std::FILE* out) {
    std::string line = o.path() + "\t" + (o.activeInHierarchy() ? "on" : "off");
    if (auto* b = o.getComponent<Button>())
        line += b->interactable ? "\tinteractable" : "\tdisabled";
    if (auto* l = o.getComponent<Label>()) {
        // One line per object: line breaks inside a label are written as \n.
        std::string text;
        for (char ch : l->text.get()) text += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        line += "\t\"" + text + "\"";
    }
    std::fprintf(out, "%s\n", line.c_str());
    for (auto* ch : o.transform().children()) dump(ch->object(), out);
}

}  // namespace

namespace {

constexpr const char* kColourNames[4] = {"blue", "red", "yellow", "green"};

double threadCpuSeconds() {
#ifdef __EMSCRIPTEN__
    // A page has no processor clock, and the program has the page's one thread to itself
    // while a frame runs: the frame's time on it is the time it took.
    return emscripten_get_now() * 1e-3;
#else
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

// The wall clock, for telling from outside when a frame was shown.
long long wallMicros() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// CPU time of the whole process (every thread), for the frame statistics.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without WebAssembly threads makes the content on its one thread, one piece after
// another.
constexpr std::launch kContentLaunch = std::launch::deferred;
#else
constexpr std::launch kContentLaunch = std::launch::async;
#endif
#ifdef __EMSCRIPTEN__
// SDL's Web Audio device opens only on the page's own thread: after the first frame, which it
// would hold up (the browser starts its sound with the first touch on the page anyway).
constexpr SdlAudioOutput::Opening kAudioOpening = SdlAudioOutput::Opening::Later;
#else
constexpr SdlAudioOutput::Opening kAudioOpening = SdlAudioOutput::Opening::InBackground;
#endif

// The signal that asked the program to stop (SIGINT, SIGTERM); 0 while none has. The frame
// loop looks at it, so that the run ends as after its last frame: the files are closed whole
// and the sound device silenced.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int sig) {
    if (stopSignal != 0) {
        // A second one ends the program at once, as it would have without us.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopSignal = sig;
}

// Installed before SDL starts, which then leaves them in place.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The turn engine's own end of the game (what its message shows is only the picture of it).
bool gameIsOver(Engine& engine, Engine::NamedLookup& diceHand) {
    SceneObject* hand = engine.find(diceHand);
    auto* dc = hand ? hand->getComponent<DiceController>() : nullptr;
    return dc && dc->gameOver;
}

}  // namespace

bool dieRolling(Engine& engine) {
    if (!engine.find("diceClone")) return false;
    SceneObject* hand = engine.find("DiceHand");
    auto* dc = hand ? hand->getComponent<DiceController>() : nullptr;
    return dc && !dc->diceStopped;
}

struct Program::State {
    explicit State(const Options& options) : o(options) {}
    const Options& o;
    EngineOptions eo;
    // The content made while the window opens (startWindow()), waited for by startScene().
    std::vector<std::future<void>> content;
    std::unique_ptr<Engine> engine;
    OutputFile trace{"the trace file"};
    OutputFile stats{"the frame statistics file"};
    std::vector<Finisher> finishers;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SdlAudioOutput> audio;
    std::unique_ptr<Autoplay> robot;
    std::unique_ptr<Monkey> monkey;
    std::optional<InputScript> script;
    std::unique_ptr<InputRecorder> recorder;
    int failed = 0;  // an exit status set by a frame that could not go on
    long long frame = 0;
    bool over = false;
    bool flushEachFrame = false;  // standard output is a terminal
    bool preparing = true;        // the renderer has more to make ahead of need
    uint64_t logFlushed = 0;      // log lines written when it was last emptied
    StillWait stillWait;
    bool soundSettled = false;  // the sound device's opening is over and acted on
    std::chrono::steady_clock::time_point frameStart;
    Engine::NamedLookup diceHand{"DiceHand"};  // asked after every frame with --until-game-over
    std::unique_ptr<DesktopShare> share;       // goes before the engine it shows its message in
#ifdef __EMSCRIPTEN__
    std::unique_ptr<web::WebServices> web;  // as the share sheet
#endif
};

namespace {

MenuController::Platform platformOf(const std::string& name) {
    if (name == "amazon") return MenuController::Platform::Amazon;
    if (name == "ios") return MenuController::Platform::IOS;
    return MenuController::Platform::Android;
}

}  // namespace

// The advertising SDK, the build's store and advert interval, the link opener and the share
// sheet, before the first scene loads.
void Program::startAdvertsAndLinks(State& s, Engine& engine) {
    const Options& o = s.o;
    if (o.ads == "house") {
        HouseAdsOptions ho;
        ho.loadSeconds = o.adDelay;
        ho.fill = o.adFill;
        ho.seed = s.eo.seed;
        ho.make = content::houseAd;
        engine.service<Advertising>().use(std::make_shared<HouseAds>(engine, ho));
    }
    auto& settings = engine.service<scenes::SceneSettings>();
    settings.platform = platformOf(o.platform);
    if (o.adIntervalGiven) settings.adInterval = o.adInterval;
    // Without the menu nothing copies the build's values into the configuration: those given
    // on the command line are copied at the start instead.
    if (o.scene != "Menu_Ludo") {
        MatchConfig& cfg = engine.service<MatchConfig>();
        if (o.platformGiven)
            cfg.platform = static_cast<StorePlatform>(static_cast<int32_t>(settings.platform));
        if (o.adIntervalGiven) cfg.AdInterval = o.adInterval;
    }
    // Headless, links and shared texts are written to the log.
    if (s.window) {
#ifdef __EMSCRIPTEN__
        s.web = std::make_unique<web::WebServices>(engine);
        engine.service<Links>().opener = [w = s.web.get()](const std::string& url) {
            return w->openLink(url);
        };
        engine.service<ShareSheet>().share = [w = s.web.get()](const SharedText& t) {
            w->share(t);
        };
#else
        engine.service<Links>().opener = openLinkWithSdl;
        s.share = std::make_unique<DesktopShare>(engine);
        engine.service<ShareSheet>().share = [d = s.share.get()](const SharedText& t) {
            d->share(t);
        };
#endif
    }
}

Program::Program(const Options& options) : s_(std::make_unique<State>(options)) {}

Program::~Program() = default;

Engine& Program::engine() {
    return *s_->engine;
}

int Program::start() {
    const int status = startWindow();
    return status >= 0 ? status : startScene();
}

int Program::startWindow() {
#ifdef __GLIBC__
    // Large blocks (pictures, meshes, a scene's worth of objects) are mapped and unmapped on
    // their own. By default glibc raises that threshold as such blocks are freed, after which
    // they come from the heap and leave it fragmented: every restart of a game then left peak
    // memory a little higher (some 2 MB over a hundred restarts, 0.1 MB with a fixed threshold).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    State& s = *s_;
    const Options& o = s.o;
    EngineOptions& eo = s.eo;
    catchStopSignals();
    eo.fixedStep = o.headless || o.stepGiven;
    eo.step = o.step;
    eo.seed =
        o.seedGiven
            ? o.seed
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eo.echoLog = true;
    eo.screen = {1080, 1920};
    if (o.sizeGiven) eo.screen = {o.width, o.height};
    if (!o.input.empty()) {
        std::string error;
        s.script = InputScript::read(o.input, error);
        if (!s.script) {
            std::fprintf(stderr, "ludo: --input: %s\n", error.c_str());
            return 2;
        }
        if (auto size = s.script->firstSize(); size && o.headless) eo.screen = *size;
    }
    s.engine = std::make_unique<Engine>(eo);
    Engine& engine = *s.engine;
    // The log goes to standard output and nowhere else: no copy is kept. Its lines are
    // written into a large buffer; on a terminal it is emptied once a frame rather than at
    // every line.
    engine.log().keep = 0;
#ifndef __EMSCRIPTEN__
    static char logBuffer[1 << 16];
    static const bool buffered = std::setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer) == 0;
    (void)buffered;  // once a process, before its first line
    s.flushEachFrame = isatty(STDOUT_FILENO) != 0;
#endif
    if (s.script && s.script->hasSteps()) engine.clock().useScriptedSteps(eo.step);
    scenes::registerAll(engine);
    if (!engine.hasScene(o.scene)) {
        std::string names;
        for (const std::string& n : engine.sceneNames()) names += (names.empty() ? "" : " or ") + n;
        std::fprintf(stderr, "ludo: --scene takes %s, not '%s'\n", names.c_str(),
                     printable(o.scene).c_str());
        return kExitBadArgument;
    }
    MatchConfig& cfg = engine.service<MatchConfig>();
    if (!o.players.empty())
        for (size_t i = 0; i < 4; ++i) cfg.p_types[i] = typeOf(o.players[i]);

    // The files asked for are made before anything else starts, so that one that cannot be
    // written stops the program at once.
    for (auto [path, file] : {std::pair{&o.trace, &s.trace}, std::pair{&o.frameStats, &s.stats}})
        if (!path->empty() && !file->open(*path)) {
            std::fprintf(stderr, "ludo: %s\n", file->error().c_str());
            return kExitFailed;
        }
    keepTrace(engine, s.trace, s.finishers);

    // Headless, nothing is drawn or heard: the pictures and clips are made with their sizes
    // and lengths alone. In a window, the clips are made with their samples unless the sound
    // driver asked for is known not to play them (SDL's dummy driver, one this SDL does not
    // have); if the device then does not open, frame() drops them.
    if (o.headless) {
        content::setMaking({.pictures = false, .sound = false});
    } else {
#ifdef __EMSCRIPTEN__
        // The page's one thread would make it all before the first frame: what that frame
        // does not show is made between frames (betweenFrames()).
        content::setMaking({.late = true, .baked = "/baked"});
#endif
        content::setMakingSound(SdlAudioOutput::mayBeHeard());
    }
    // The pictures and sounds are made in code; they are made on other cores while the window
    // and its context come up, so the first frame does not wait for them one by one.
    std::vector<std::future<void>>& content = s.content;
    if (!o.headless) {
        content.push_back(std::async(kContentLaunch, [] { content::boardTexture(); }));
        content.push_back(std::async(kContentLaunch, [] { content::tableTexture(); }));
        if (!content::makingLate())
            content.push_back(std::async(kContentLaunch, [] { content::icons(); }));
        content.push_back(std::async(kContentLaunch, [] { content::musicLoop(); }));
        content.push_back(std::async(kContentLaunch, [] {
            content::click();
            content::dieHit();
            content::six();
            content::step();
            content::beaten();
            content::goal();
            content::allHome();
            content::pop();
            content::dieMesh();
            content::dieTexture();
            content::boardMesh();
            content::tableMesh();
            for (int t = 1; t <= 4; ++t) content::pieceMesh(t);
            content::handCursorMesh();
        }));
    }
    if (!o.headless) {
        WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.fullscreen = o.fullscreen;
        wo.requireDisplay = true;
        std::string error;
        s.window = SdlWindow::open(wo, error);
        if (!s.window && error == kNoDisplay) {
            std::fprintf(stderr, "ludo: %s (--headless runs the game without a window)\n",
                         kNoDisplay);
            return kExitFailed;
        }
        if (!s.window) {
            std::fprintf(stderr, "ludo: cannot open a window: %s (try --headless)\n",
                         error.c_str());
            return kExitFailed;
        }
        // A sound server can take a tenth of a second to answer: the device opens beside the
        // renderer's start and the first frames, which keep time for the voices meanwhile.
        // Started only now that SDL's video is up, as no two threads may start subsystems at
        // once. With no sound device, poll() logs one line and the game plays on, silent.
        s.audio = std::make_unique<SdlAudioOutput>(engine, kAudioOpening);
        RendererOptions ro;
        ro.releaseUploadedPixels = true;  // one renderer; the pictures are only drawn
        ro.largestWindowSide = s.window->largestSide();  // what a grown window can show
        ro.shadowCentre = board::kBoardCentre;
        // Built by the driver (a browser's graphics process) while the content is made.
        ro.checkProgramsLater = true;
#ifdef __EMSCRIPTEN__
        ro.save = web::download;  // a page's screenshots are downloads
        ro.driverName = web::glDriver();
#endif
        s.renderer = GlRenderer::create(*s.window, error, ro);
        if (!s.renderer) {
            std::fprintf(stderr, "ludo: cannot draw in the window: %s (try --headless)\n",
                         error.c_str());
            return kExitFailed;
        }
        engine.setWindow(s.window.get());
        engine.setRenderer(s.renderer.get());
        engine.setScreen(s.window->size());
    }
    return -1;
}

int Program::startScene() {
    State& s = *s_;
    const Options& o = s.o;
    Engine& engine = *s.engine;
    MatchConfig& cfg = engine.service<MatchConfig>();
    const EngineOptions& eo = s.eo;
    for (auto& f : s.content) f.get();
    s.content.clear();
    startAdvertsAndLinks(s, engine);
    if (o.autoplay) s.robot = std::make_unique<Autoplay>(eo.seed);
    if (o.monkey) s.monkey = std::make_unique<Monkey>(o.monkeySeed);
    if (!o.record.empty()) {
        s.recorder = std::make_unique<InputRecorder>();
        std::string players;
        for (PlayerTypeValue t : cfg.p_types)
            players +=
                std::string(players.empty() ? "" : ",") + (t == MenuPlayerType::Human ? "human"
                                                           : t == MenuPlayerType::CPU ? "cpu"
                                                                                      : "none");
        const std::string header =
            "ludo inputs; play again with: ludo --headless --input FILE --seed " +
            std::to_string(eo.seed) + " --scene " + o.scene + " --players " + players;
        std::string error;
        if (!s.recorder->open(o.record, header, error)) {
            std::fprintf(stderr, "ludo: --record: %s\n", error.c_str());
            return kExitFailed;
        }
        s.recorder->attach(engine);
    }

    engine.loadSceneNow(o.scene);
    // Asked only now, after the content and the scene.
    if (s.renderer) {
        std::string error;
        if (!s.renderer->programsReady(error)) {
            std::fprintf(stderr, "ludo: cannot draw in the window: %s (try --headless)\n",
                         error.c_str());
            return kExitFailed;
        }
    }
    return -1;
}

LUDO_EVERY_FRAME bool Program::frame() {
    State& s = *s_;
    const Options& o = s.o;
    Engine& engine = *s.engine;
    if (engine.quitRequested() || stopSignal != 0) return false;
    if (o.frames >= 0 && s.frame >= o.frames) return false;
    if (o.maxFrames >= 0 && s.frame >= o.maxFrames) return false;
    if (o.seconds >= 0 && engine.now() >= o.seconds) return false;
    if (s.robot) s.robot->beforeFrame(engine);
    if (s.monkey) s.monkey->beforeFrame(engine);
    if (s.script) {
        std::string error;
        if (!s.script->beforeFrame(engine, error)) {
            std::fprintf(stderr, "ludo: --input: %s\n", error.c_str());
            s.failed = 2;
            return false;
        }
    }
    const bool last = o.frames >= 0 && s.frame + 1 == o.frames;
    if (last && !o.screenshot.empty())
        engine.requestCapture(o.screenshot, [&s](bool ok) {
            if (ok) return;
            const std::string why = s.renderer ? s.renderer->captureError() : "nothing is drawn";
            std::fprintf(stderr, "ludo: cannot save the screenshot '%s': %s\n",
                         printable(s.o.screenshot).c_str(), why.c_str());
            s.failed = kExitFailed;
        });
    // Only the window's pace needs the frame's start.
    if (s.renderer) s.frameStart = std::chrono::steady_clock::now();
    const double cpu0 = s.stats.isOpen() ? threadCpuSeconds() : 0;
    engine.step();
    // The instructions close once the first frame has begun the scene.
    if (o.skipInstructions && s.frame == 0)
        if (SceneObject* gcObj = engine.find("GameController"))
            if (auto* gc = gcObj->getComponent<GameController>()) gc->HideInstructions3D();
    if (s.recorder) s.recorder->afterFrame(engine);
    if (s.audio && !s.soundSettled && s.audio->poll()) {
        s.soundSettled = true;
        // Every clip of the start is made; a device that only keeps time mixes under the lock.
        if (!s.audio->heard() && content::makingSound()) {
            std::lock_guard guard(engine.audio().lock());
            content::dropSoundSamples();
        }
    }
    if (s.flushEachFrame && engine.log().written() != s.logFlushed) {
        s.logFlushed = engine.log().written();
        std::fflush(stdout);
    }
    if (s.stats.isOpen()) {
        // Read before anything the line itself asks for: the figure is the frame's alone.
        const double cpu = threadCpuSeconds() - cpu0;
        char line[200];
        const bool drawn = s.renderer && s.renderer->lastFrameDrawn();
        const GlRenderer::FrameStats none{};
        const GlRenderer::FrameStats& st = drawn ? s.renderer->stats() : none;
        std::snprintf(line, sizeof line, "%.1f %d %d %.0f %.3f %lld %d %d %d %d", cpu * 1e6,
                      dieRolling(engine) ? 1 : 0, drawn ? 1 : 0, processCpuSeconds() * 1e6,
                      engine.now(), wallMicros(), st.driverDraws, st.programChanges,
                      st.textureChanges, st.targetChanges);
        s.stats.line(line, false);
    }
    ++s.frame;
    // A file that can no longer be written ends the run; finish() says which and why.
    if (s.trace.failed() || s.stats.failed()) {
        s.failed = kExitFailed;
        return false;
    }
    if (engine.input().keyPressed(Key::Escape)) {
#ifdef __EMSCRIPTEN__
        if (s.web) s.web->sayCannotQuit();
#else
        engine.requestQuit();
#endif
    }
    if (o.untilGameOver && gameIsOver(engine, s.diceHand)) {
        s.over = true;
        return false;
    }
    return true;
}

LUDO_EVERY_FRAME void Program::betweenFrames() {
    State& s = *s_;
    if (!s.renderer || s.frame == 0) return;
    // What later frames may need is made between frames, one piece at a time, from the second
    // frame on: the first is not held up, and a frame that draws it later has it ready (a
    // picture that no piece has made yet is made by the frame that first shows it).
    if (s.audio && s.audio->openIfLater()) {
#ifdef __EMSCRIPTEN__
        if (s.web && !s.audio->isOpen()) s.web->sayNoSound();
#endif
        return;
    }
    if (s.preparing) {
#ifdef __GLIBC__
        // The start's freed blocks (the content threads' pictures and meshes, the driver's
        // compiling) go back to the system before the renderer's kept pictures are made, which
        // come from mappings of their own and would not reuse them: 1 MB less at the peak.
        if (s.frame == 1) malloc_trim(0);
#endif
        s.preparing = s.renderer->prepareAhead();
        return;
    }
    if (content::makeLate()) return;
    s.engine->service<SpriteRegistry>().paintOne();
}

LUDO_EVERY_FRAME void Program::pace() {
    State& s = *s_;
    if (!s.renderer) return;
    betweenFrames();
    if (s.o.stepGiven) return;
    const int wait =
        s.stillWait.after(s.renderer->lastFrameDrawn(), s.engine->input().pointerPressedRaw());
    if (wait >= 0) {
        s.window->waitForEvent(wait);
    } else {
        // At most 60 drawn frames a second. Vsync alone does not hold a frame to that
        // everywhere (offscreen it returns at once, and some drivers ignore it), and a board
        // game gains nothing from more: a moving picture would be drawn as fast as the machine
        // can, for nothing.
        std::this_thread::sleep_until(s.frameStart + std::chrono::microseconds(16667));
    }
}

int Program::finish() {
    State& s = *s_;
    const Options& o = s.o;
    Engine& engine = *s.engine;
    const MatchConfig& cfg = engine.service<MatchConfig>();
    // The game is over for the sound device: closing it properly would hold the exit up.
    if (s.audio) s.audio->leaveOpenAtExit();
    int status = s.failed;
    for (OutputFile* file : {&s.trace, &s.stats})
        if (!file->close()) {
            std::fprintf(stderr, "ludo: %s\n", file->error().c_str());
            status = kExitFailed;
        }
    if (stopSignal != 0) {
        std::fprintf(stderr, "ludo: stopped by %s after %lld frames\n",
                     stopSignal == SIGINT ? "SIGINT" : "SIGTERM", s.frame);
        if (status == 0) status = 128 + stopSignal;
    }
    if (s.recorder) {
        std::string error;
        if (!s.recorder->close(error)) {
            std::fprintf(stderr, "ludo: %s\n", error.c_str());
            if (status == 0) status = 1;
        }
    }
    std::fflush(stdout);
    if (o.untilGameOver || !s.finishers.empty()) {
        std::printf("%s after %lld frames\n", s.over ? "Game Over" : "Stopped", s.frame);
        for (const Finisher& f : s.finishers) {
            const size_t i = static_cast<size_t>(f.turn - 1);
            const std::string name = f.turn >= 1 && f.turn <= 4 ? cfg.pnames[i] : "?";
            const char* type = f.turn >= 1 && f.turn <= 4 ? playerTypeName(cfg.p_types[i]) : "?";
            std::printf("%d. %s (%s, %s) in round %d\n", f.rank, name.c_str(),
                        f.turn >= 1 && f.turn <= 4 ? kColourNames[i] : "?", type, f.round);
        }
    }
    if (o.dumpScene)
        for (SceneObject* r : engine.roots()) dump(*r, stdout);
    if (status != 0) return status;
    if (o.untilGameOver && !s.over) return 3;
    return 0;
}

int run(const Options& o) {
    Program program(o);
    if (int status = program.start(); status >= 0) return status;
    while (program.frame()) program.pace();
    return program.finish();
}

}  // namespace ludo::app
