#include "app/program.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "scenes/scenes.hpp"

#ifndef LUDO_VERSION
#define LUDO_VERSION "0.0.0"
#endif

namespace ludo::app {

namespace {

bool parsePlayers(const std::string& text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string t = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        for (auto& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (t != "human" && t != "cpu" && t != "none") {
            error = "--players: unknown participant type '" + t + "' (use human, cpu or none)";
            return false;
        }
        out.push_back(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() != 4) {
        error = "--players: expected four types (blue,red,yellow,green), got " + std::to_string(out.size());
        return false;
    }
    return true;
}

PlayerTypeValue typeOf(const std::string& t) {
    if (t == "human") return MenuPlayerType::Human;
    if (t == "cpu") return MenuPlayerType::CPU;
    return MenuPlayerType::None;
}

std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
    return p;
}

void dump(const SceneObject& o, std::FILE* out) {
    std::string line = pathOf(o) + "\t" + (o.activeInHierarchy() ? "on" : "off");
    if (auto* l = o.getComponent<Label>()) {
        // One line per object: line breaks inside a label are written as \n.
        std::string text;
        for (char ch : l->text) text += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        line += "\t\"" + text + "\"";
    }
    std::fprintf(out, "%s\n", line.c_str());
    for (auto* ch : o.transform().children()) dump(ch->object(), out);
}

}  // namespace

int parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"A 3D game of Ludo for two to four participants, people and computer players.", "ludo"};
    cli.set_version_flag("--version", std::string("ludo ") + LUDO_VERSION);
    std::string players;
    long long frames = -1;
    std::string size;
    cli.add_flag("--headless", o.headless, "No window; a simulated clock with a fixed step");
    cli.add_option("--frames", frames, "Stop after N frames");
    cli.add_option("--seed", o.seed, "Seed of the random generator, for repeatable runs");
    cli.add_option("--players", players, "Participant types blue,red,yellow,green: each human, cpu or none");
    cli.add_option("--scene", o.scene, "First scene to load");
    cli.add_flag("--dump-scene", o.dumpScene, "At exit, print every object of the scene");
    cli.add_option("--size", size, "Window size WxH (default 540x960)");
    cli.add_flag("--fullscreen", o.fullscreen, "Full-screen window");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ludo: %s\n", e.what());
        return 2;
    }
    o.seedGiven = cli.count("--seed") > 0;
    if (frames < -1 || (cli.count("--frames") && frames < 0)) {
        std::fprintf(stderr, "ludo: --frames must not be negative\n");
        return 2;
    }
    o.frames = frames;
    if (!players.empty() || cli.count("--players")) {
        std::string error;
        if (!parsePlayers(players, o.players, error)) {
            std::fprintf(stderr, "ludo: %s\n", error.c_str());
            return 2;
        }
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "ludo: --size must be WxH, for example 540x960\n");
            return 2;
        }
        o.width = w;
        o.height = h;
    }
    return -1;
}

int run(const Options& o) {
    EngineOptions eo;
    eo.fixedStep = o.headless;
    eo.seed = o.seedGiven ? o.seed
                          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eo.echoLog = true;
    eo.screen = {1080, 1920};
    Engine engine(eo);
    scenes::registerAll(engine);
    if (!engine.hasScene(o.scene)) {
        std::fprintf(stderr, "ludo: unknown scene '%s'\n", o.scene.c_str());
        return 2;
    }
    if (!o.players.empty()) {
        MatchConfig& cfg = engine.service<MatchConfig>();
        for (size_t i = 0; i < 4; ++i) cfg.p_types[i] = typeOf(o.players[i]);
    }

    std::unique_ptr<SdlWindow> window;
    if (!o.headless) {
        WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.fullscreen = o.fullscreen;
        std::string error;
        window = SdlWindow::open(wo, error);
        if (!window) {
            std::fprintf(stderr, "ludo: cannot open a window: %s (try --headless)\n", error.c_str());
            return 1;
        }
        engine.setWindow(window.get());
        engine.setScreen(window->size());
    }

    engine.loadSceneNow(o.scene);
    long long frame = 0;
    while (!engine.quitRequested()) {
        if (o.frames >= 0 && frame >= o.frames) break;
        engine.step();
        ++frame;
        if (window) window->swap();
    }
    std::fflush(stdout);
    if (o.dumpScene)
        for (SceneObject* r : engine.roots()) dump(*r, stdout);
    return 0;
}

}  // namespace ludo::app
