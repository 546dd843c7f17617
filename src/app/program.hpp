#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ludo {
class Engine;
}

namespace ludo::app {

struct Options {
    bool headless = false;
    long long frames = -1;  // stop after this many frames; -1 runs until quit
    unsigned long long seed = 0;
    bool seedGiven = false;
    std::vector<std::string> players;  // four of human, cpu, none
    std::string scene = "LudoGame";
    bool dumpScene = false;
    int width = 540, height = 960;
    bool fullscreen = false;
    bool untilGameOver = false;
    long long maxFrames = -1;
    bool autoplay = false;
    float step = 1.0f / 60.0f;
    bool stepGiven = false;  // a window then runs on the fixed-step clock too, for repeatable pictures
    std::string trace;
    std::string screenshot;
    bool skipInstructions = false;
    double seconds = -1;
    std::string frameStats;
};

// Parses the command line. Returns -1 to go on, else the exit status (0 after --help or
// --version, 2 after a bad argument, with a one-line error on standard error).
int parseOptions(int argc, char** argv, Options& out);

// Whether a die is rolling in the game scene: thrown, and its value not yet taken by the turn
// engine (the thrown die stays on the board after that, while the chosen piece walks). The
// frame statistics' second column.
bool dieRolling(Engine& engine);

// One run of the game as the options say, in three steps so that a host which owns the loop
// (a browser's animation frames) can drive it a frame at a time.
class Program {
public:
    explicit Program(const Options& options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Opens the window, makes the content and loads the first scene. Returns -1 to go on, else
    // the exit status.
    int start();
    // Runs one frame; false once the run is over (quit, a frame or time bound, game over).
    bool frame();
    // On a desktop, waits after a frame: at most 60 drawn frames a second, and less often
    // while the picture stands still.
    void pace();
    // Ends the run: closes the files, prints the finishing order and the scene dump as asked,
    // and returns the exit status.
    int finish();
    Engine& engine();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Runs the game as the options say and returns the exit status.
int run(const Options& options);

}  // namespace ludo::app
