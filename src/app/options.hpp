#pragma once
// The command line: what each option accepts, and the one-line message for what it does not.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::app {

struct Options {
    bool headless = false;
    long long frames = -1;  // stop after this many frames; -1 runs until quit
    unsigned long long seed = 0;
    bool seedGiven = false;
    std::vector<std::string> players;  // four of human, cpu, none
    std::string scene = "Menu_Ludo";   // parseOptions makes it LudoGame for --players alone
    bool sceneGiven = false;
    bool dumpScene = false;
    int width = 540, height = 960;
    bool fullscreen = false;
    bool untilGameOver = false;
    long long maxFrames = -1;
    bool autoplay = false;
    float step = 1.0f / 60.0f;
    bool stepGiven =
        false;  // a window then runs on the fixed-step clock too, for repeatable pictures
    std::string trace;
    std::string screenshot;
    bool skipInstructions = false;
    double seconds = -1;
    std::string frameStats;
    std::string input;   // a script of inputs to play
    std::string record;  // where to write the inputs of this run
    bool sizeGiven = false;
    bool monkey = false;  // random taps, drags, keys and typing (--monkey SEED)
    uint64_t monkeySeed = 0;
    // Adverts: the game's own (house) or none; the share of requests that load, how long a
    // load takes, and the menu's least time between two interstitials.
    std::string ads = "house";
    float adFill = 1;
    float adDelay = 1;
    float adInterval = 0;
    bool adIntervalGiven = false;
    // The build's store: android, amazon or ios.
    std::string platform = "android";
    bool platformGiven = false;
};

// The exit statuses of the program.
constexpr int kExitFailed = 1;       // something asked for could not be done (a window, a file)
constexpr int kExitBadArgument = 2;  // the command line was refused before the start
constexpr int kExitNotOver = 3;      // --until-game-over, and the game did not end

// Parses the command line. Returns -1 to go on, else the exit status (0 after --help or
// --version, 2 after a bad argument, with a one-line error on standard error).
int parseOptions(int argc, char** argv, Options& out);

// Text from outside (a value typed on the command line, a file name) made safe to show in a
// one-line message: control characters, escape sequences, bytes that are not UTF-8 and marks
// that turn the direction of text are written as \n, \t, \xHH or \uHHHH; a backslash as \\.
std::string printable(std::string_view text);

// The readers of option values. Each takes the option's name (for the message) and the text as
// typed, reads the whole of it and throws BadArgument, naming the option and what it accepts,
// when the text is not one of those values.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Given {
    std::string option;
    std::string text;
};
// Decimal digits only (no sign, no spaces), from lo to hi.
uint64_t wholeNumber(const Given& g, uint64_t lo, uint64_t hi);
// A decimal number of seconds above 0 and at most most (finite).
double positiveSeconds(const Given& g, double most);
// WxH, each side from 100 to 8192.
struct Size {
    int width, height;
};
Size windowSize(const Given& g);
// A decimal number from 0 to 1.
double share(const Given& g);
// A decimal number of seconds from 0 to most (finite).
double seconds(const Given& g, double most);
// One of the given words, as typed (lower case).
std::string oneOf(const Given& g, std::initializer_list<const char*> words);
// A name that is not empty.
std::string fileName(const Given& g);
// Four of human, cpu and none, comma separated; at least two that take part.
std::vector<std::string> participants(const Given& g);

}  // namespace ludo::app
