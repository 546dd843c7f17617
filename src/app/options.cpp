/*
 * Turns the command line into an Options, or into one line on standard error and an exit status.
 * Two tables describe the options: parseOptions registers their names and help with CLI11,
 * collects the values as raw text, and then runs the reader in each table row whose option was
 * given. A reader checks the whole text and throws BadArgument when it does not fit, which
 * parseOptions catches and prints. Rules that span several options are checked last, once the
 * fields are filled in. Text that came from outside goes through printable before it is shown, so
 * a message stays on one line.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#ifndef LUDO_VERSION
#define LUDO_VERSION "0.0.0"
#endif

namespace ludo::app {

namespace {

constexpr uint64_t kMostFrames = 1'000'000'000;  // some 190 days at 60 frames a second
constexpr double kMostSeconds = 1e9;
// Both the check and the message in windowSize use these; the help text of --size repeats the
// numbers by hand, so change them together.
constexpr int kLeastSide = 100, kMostSide = 8192;

// Fixed width, highest digit first: hex(0x1B, 2) shifts by 4 and then by 0 and gives "1B". Bits
// above the asked digits are dropped, so the caller has to ask for enough of them.
std::string hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
    return out;
}

// The length of the UTF-8 sequence that starts text[i] and its code point, or 0 when the bytes
// there are not a whole, shortest form of one.
size_t utf8At(std::string_view text, size_t i, unsigned& cp) {
    // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and miss
    // every range below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned b = byte(i);
    size_t n = 0;
    // The lead byte gives the length and the first bits of the code point. 0xC0 and 0xC1 could
    // only start overlong forms, and 0xF5 and up would pass U+10FFFF, so they fall through to 0,
    // as do stray continuation bytes. ASCII gives 0 too, so the caller deals with it first.
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07;
    else
        return 0;
    // Has to come before the loop, which would otherwise read past the end of a sequence cut
    // short.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for C3 A9, 0x03 shifted by 6 and joined with 0x29
        // gives 0xE9. When the result is 0, cp may already hold a partial value and must not be
        // used.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the lead byte. E0 80 80 would decode to 0,
    // below 0x800, and is refused here, as are the surrogates, which UTF-8 does not allow.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Code points that a terminal acts on rather than shows: C1 controls (U+009B starts an escape
// sequence on some terminals), the line and paragraph separators, and the marks that turn
// the direction of the text after them.
bool actedOn(unsigned cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
           cp == 0x200F;
}

// Being noreturn, it lets a function such as oneOf end with this call and no return value.
[[noreturn]] void refuse(const Given& g, const std::string& accepts) {
    throw BadArgument(g.option + " takes " + accepts + ", not '" + printable(g.text) + "'");
}

// Empty text is false, so wholeNumber refuses it rather than reading it as 0.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The limit fits easily in a long long, so the cast keeps the value. The result is never negative,
// which leaves -1 free to mean that the option was not given.
long long frameCount(const Given& g) {
    return static_cast<long long>(wholeNumber(g, 0, kMostFrames));
}

// The options that take no value, and the field each one sets.
struct Flag {
    const char* name;
    const char* help;
    // A pointer to member, so that one loop in parseOptions can set any of the fields.
    bool Options::*field;
};
const Flag kFlags[] = {
    {"--headless", "No window; a simulated clock with a fixed step", &Options::headless},
    {"--dump-scene", "At exit, print every object of the scene", &Options::dumpScene},
    {"--fullscreen", "Full-screen window", &Options::fullscreen},
    {"--until-game-over", "Stop when \"Game Over\" is shown", &Options::untilGameOver},
    {"--autoplay", "A robot finger plays for the people and closes the panels", &Options::autoplay},
    {"--skip-instructions", "Start playing at once, without the opening instructions",
     &Options::skipInstructions},
};

// The options that take a value, each with its reader: the value is read whole and checked
// against what makes sense, or refused with a message that says what the option accepts.
struct Valued {
    const char* name;
    const char* help;
    // A plain function pointer, so a reader's lambda cannot capture anything; whatever it needs
    // comes from its two parameters.
    void (*read)(const Given&, Options&);
};
// Readers run in the order of this table, not in the order typed, so one should not count on a
// field that a later row sets. A new row needs no other registration: parseOptions sizes its
// storage from the table.
const Valued kValued[] = {
    {"--frames", "Stop after N frames",
     [](const Given& g, Options& o) { o.frames = frameCount(g); }},
    {"--seed", "Seed of the random generator, for repeatable runs (0 to 2^64-1)",
     [](const Given& g, Options& o) {
         // The full 64-bit range is accepted, so no value is left over to mean "none"; seedGiven
         // tells --seed 0 from the default 0.
         o.seed = wholeNumber(g, 0, std::numeric_limits<uint64_t>::max());
         o.seedGiven = true;
     }},
    {"--players",
     "Participant types blue,red,yellow,green: each human, cpu or none, at least two taking "
     "part; without --scene the game starts with them at once",
     [](const Given& g, Options& o) { o.players = participants(g); }},
    {"--scene",
     "First scene to load: Menu_Ludo (the default) or LudoGame (the default with --players)",
     [](const Given& g, Options& o) {
         // sceneGiven keeps parseOptions from replacing the scene when --players is there too, so
         // an explicit --scene Menu_Ludo stays.
         o.scene = g.text;
         o.sceneGiven = true;
     }},
    {"--size", "Window size WxH (default 540x960; each side 100 to 8192)",
     [](const Given& g, Options& o) {
         const Size s = windowSize(g);
         o.width = s.width;
         o.height = s.height;
         o.sizeGiven = true;
     }},
    {"--max-frames", "Stop after at most N frames, whatever else is asked",
     [](const Given& g, Options& o) { o.maxFrames = frameCount(g); }},
    {"--step", "Seconds per frame of the headless clock (default 1/60; above 0, at most 1)",
     [](const Given& g, Options& o) {
         o.step = static_cast<float>(positiveSeconds(g, 1));
         o.stepGiven = true;
     }},
    {"--monkey",
     "Random taps, drags, key presses and typing at random places and moments, from this seed",
     [](const Given& g, Options& o) {
         o.monkeySeed = wholeNumber(g, 0, std::numeric_limits<uint64_t>::max());
         o.monkey = true;
     }},
    {"--trace", "Write the game's events to FILE as JSON lines",
     [](const Given& g, Options& o) { o.trace = fileName(g); }},
    {"--seconds", "Stop after this many seconds of game time",
     [](const Given& g, Options& o) { o.seconds = positiveSeconds(g, kMostSeconds); }},
    {"--frame-stats",
     "Write a line per frame to FILE: main-thread CPU time of the frame (us), a die rolling (0/1), "
     "frame drawn (0/1), process CPU time so far (us), game time (s), wall clock at the frame's "
     "end "
     "(us since 1970)",
     [](const Given& g, Options& o) { o.frameStats = fileName(g); }},
    {"--screenshot", "Save the picture after the last frame (--frames N) to FILE (PNG) and exit",
     [](const Given& g, Options& o) { o.screenshot = fileName(g); }},
    {"--input",
     "Play a script of inputs from FILE, a line each: FRAME tap X Y, FRAME click NAME, FRAME type "
     "TEXT, "
     "FRAME key NAME (see docs/input.md)",
     [](const Given& g, Options& o) { o.input = fileName(g); }},
    {"--record",
     "Write every input of this run to FILE as such a script, with each frame's length, so that "
     "--headless --input FILE --seed N plays it again",
     [](const Given& g, Options& o) { o.record = fileName(g); }},
    {"--ads", "Adverts: house (the game's own, drawn by the game; the default) or none",
     [](const Given& g, Options& o) {
         o.ads = oneOf(g, {"house", "none"});
     }},
    {"--ad-fill", "The share of advert requests that load, 0 to 1 (default 1)",
     [](const Given& g, Options& o) { o.adFill = static_cast<float>(share(g)); }},
    {"--ad-delay", "Seconds an advert takes to load (default 1; at most 600)",
     [](const Given& g, Options& o) { o.adDelay = static_cast<float>(seconds(g, 600)); }},
    {"--ad-interval",
     "The least seconds between two full-screen adverts (the menu's setting; default 180)",
     [](const Given& g, Options& o) {
         o.adInterval = static_cast<float>(seconds(g, 86400));
         o.adIntervalGiven = true;
     }},
    {"--platform", "The build's store: android (the default), amazon or ios",
     [](const Given& g, Options& o) {
         o.platform = oneOf(g, {"android", "amazon", "ios"});
         o.platformGiven = true;
     }},
};

// Options that cannot work together, refused before anything starts.
void checkTogether(const Options& o) {
    if (!o.screenshot.empty() && o.headless)
        throw BadArgument("--screenshot needs a window: it cannot be used with --headless");
    // Catches both --frames 0 and the default -1; --max-frames alone does not satisfy it.
    if (!o.screenshot.empty() && o.frames < 1)
        throw BadArgument("--screenshot needs --frames N (from 1): the picture is of frame N");
    // Headless, nobody taps unless an option does: a run that waits for a person (in the menu,
    // or for a person's throw) and stops only at the end of a match would never stop.
    const bool bounded = o.frames >= 0 || o.maxFrames >= 0 || o.seconds > 0;
    // For the line above, 0 frames counts as a bound because only -1 means not given, while
    // seconds is either -1 or above 0.
    const bool played = o.autoplay || !o.input.empty() || o.monkey;
    if (o.headless && o.untilGameOver && !bounded && !played) {
        // Needs the final scene, so parseOptions switches to LudoGame for --players before it
        // calls this. With cpu,cpu,none,none and no --scene, neither this test nor the next one
        // refuses the run.
        if (o.scene == "Menu_Ludo")
            throw BadArgument(
                "--until-game-over: headless, nothing leaves the menu; add --scene LudoGame, "
                "--autoplay or --input FILE");
        // An exact comparison is enough because participants has already lowered the case.
        if (std::find(o.players.begin(), o.players.end(), "human") != o.players.end())
            throw BadArgument(
                "--until-game-over: headless, nobody throws for the people; add --autoplay, "
                "--input FILE or --frames N");
    }
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Doubled so that the output is unambiguous: a typed backslash and n come out as \\n, a
        // real line break as \n.
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x" + hex(b, 2);
        } else if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            unsigned cp = 0;
            const size_t n = utf8At(text, i, cp);
            // Only the one bad byte is written out, and reading resumes at the next, so valid text
            // after it survives: the bytes FF 41 give \xFF followed by A.
            if (n == 0) {
                out += "\\x" + hex(b, 2);
            } else {
                if (actedOn(cp))
                    out += "\\u" + hex(cp, 4);
                else
                    out.append(text.substr(i, n));
                // Steps over the whole sequence; the continue skips the ++i below, which would
                // swallow one more byte.
                i += n;
                continue;
            }
        }
        ++i;
    }
    return out;
}

uint64_t wholeNumber(const Given& g, uint64_t lo, uint64_t hi) {
    const std::string accepts =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // Refuses signs, spaces and empty text, so the loop below sees digits only. Leading zeros
    // pass: 007 is 7.
    if (!allDigits(g.text)) refuse(g, accepts);
    uint64_t value = 0;
    for (char c : g.text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap and could land back
        // inside the range. With value 1844674407370955161, a digit 5 gives exactly 2^64-1 and
        // passes; for a digit 6 the limit drops to 1844674407370955160 and the text is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) refuse(g, accepts);
        value = value * 10 + digit;
    }
    if (value < lo || value > hi) refuse(g, accepts);
    return value;
}

namespace {

// Digits with at most one point, and a decimal exponent: no sign, no hexadecimal, no inf or nan.
// Refused as not `accepts` otherwise.
double decimal(const Given& g, const std::string& accepts) {
    const std::string& t = g.text;
    size_t i = 0, digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // digits counts both sides of the point, so "5." and ".5" pass and "." does not.
    if (digits == 0) refuse(g, accepts);
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // The exponent needs at least one digit: "1e" and "1e+" leave an empty rest, which
        // allDigits refuses.
        if (!allDigits(std::string_view(t).substr(i))) refuse(g, accepts);
        i = t.size();
    }
    if (i != t.size()) refuse(g, accepts);
    // strtod by itself would also take signs, hexadecimal, inf, nan and a number followed by other
    // text; the scan above has ruled these out. With no sign allowed, the value is never negative,
    // so callers need not test for that.
    const double value = std::strtod(t.c_str(), nullptr);
    // A well-formed number can still be too large: 1e999 becomes infinity.
    if (!std::isfinite(value)) refuse(g, accepts);
    return value;
}

// Prints limits the way a person writes them: 1 as "1" and 1e9 as "1000000000", without the
// trailing zeros of std::to_string.
std::string bound(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

double positiveSeconds(const Given& g, double most) {
    const std::string accepts = "a number of seconds above 0 and at most " + bound(most);
    const double value = decimal(g, accepts);
    // Zero is refused, also when it comes from a number too small for a double, such as 1e-999.
    if (!(value > 0) || value > most) refuse(g, accepts);
    return value;
}

double seconds(const Given& g, double most) {
    const std::string accepts = "a number of seconds from 0 to " + bound(most);
    const double value = decimal(g, accepts);
    // The lower limit holds already, because decimal accepts no minus sign.
    if (value > most) refuse(g, accepts);
    return value;
}

double share(const Given& g) {
    const std::string accepts = "a share from 0 to 1 (for example 0.5)";
    const double value = decimal(g, accepts);
    if (value > 1) refuse(g, accepts);
    return value;
}

// The list for the message grows while the words are compared, so it is complete exactly when none
// matched. The comparison is case-sensitive.
std::string oneOf(const Given& g, std::initializer_list<const char*> words) {
    std::string accepts;
    for (const char* w : words) {
        if (g.text == w) return g.text;
        accepts += std::string(accepts.empty() ? "" : ", ") + w;
    }
    refuse(g, "one of " + accepts);
}

Size windowSize(const Given& g) {
    const std::string accepts = "WxH, each side from " + std::to_string(kLeastSide) + " to " +
                                std::to_string(kMostSide) + " (for example 540x960)";
    // Splits at the first x; a second one, as in 540x960x2, ends up in the height and fails the
    // digit test.
    const size_t x = g.text.find_first_of("xX");
    if (x == std::string::npos) refuse(g, accepts);
    const std::string w = g.text.substr(0, x), h = g.text.substr(x + 1);
    // The length limit keeps std::stoi from throwing on a number too large for an int; it has to
    // be tested before the conversion.
    if (!allDigits(w) || !allDigits(h) || w.size() > 5 || h.size() > 5) refuse(g, accepts);
    const int width = std::stoi(w), height = std::stoi(h);
    if (width < kLeastSide || width > kMostSide || height < kLeastSide || height > kMostSide)
        refuse(g, accepts);
    return {width, height};
}

std::string fileName(const Given& g) {
    // Has its own message, because refuse would quote an empty text.
    if (g.text.empty()) throw BadArgument(g.option + " takes a file name, not an empty one");
    return g.text;
}

std::vector<std::string> participants(const Given& g) {
    const std::string accepts = "four types for blue,red,yellow,green, each human, cpu or none";
    std::vector<std::string> out;
    size_t start = 0;
    // Runs once more after the last comma, so an empty part, from a doubled or trailing comma or
    // from empty text, is seen and refused as an unknown type.
    while (true) {
        const size_t comma = g.text.find(',', start);
        std::string t =
            g.text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Case does not matter, but spaces are not trimmed. The cast is needed because
        // std::tolower is undefined for negative values other than EOF.
        for (auto& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (t != "human" && t != "cpu" && t != "none") refuse(g, accepts);
        out.push_back(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() != 4) refuse(g, accepts);
    int taking = 0;
    // Each comparison adds 0 or 1: human,none,none,none gives 1 and is refused below.
    for (const auto& t : out) taking += t != "none";
    if (taking < 2)
        throw BadArgument(g.option + ": the game is for two to four participants, and '" +
                          printable(g.text) + "' has " + std::to_string(taking));
    return out;
}

int parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"A 3D game of Ludo for two to four participants, people and computer players.",
                 "ludo"};
    cli.set_version_flag("--version", std::string("ludo ") + LUDO_VERSION);
    // Unknown words are kept and refused below, with a message of our own.
    cli.allow_extras(true);
    // No variable is bound here; the loop after the parse asks cli.count for each name.
    for (const Flag& f : kFlags) cli.add_flag(f.name, f.help);
    // Every value is taken as text and read by the option's own reader; each is kept, so that
    // an option given twice is refused rather than one of its values silently dropped.
    std::vector<std::vector<std::string>> values(std::size(kValued));
    // CLI11 keeps a reference to values[i] and fills it during the parse, so values must have its
    // full size before this loop and must not be resized afterwards.
    for (size_t i = 0; i < std::size(kValued); ++i)
        cli.add_option(kValued[i].name, values[i], kValued[i].help)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->expected(1)
            ->type_name("");
    const auto fail = [](const std::string& message) {
        std::fprintf(stderr, "ludo: %s\n", message.c_str());
        return kExitBadArgument;
    };
    try {
        // Help and version requests arrive as exceptions derived from ParseError, as does
        // ArgumentMismatch, so their handlers must stay ahead of the general one, or asking for
        // help would be reported as a bad argument.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--frames: 1 required  missing": the option's name is ours, the rest is not shown.
        const std::string what = e.what();
        const size_t colon = what.find(':');
        if (colon != std::string::npos && what.rfind("--", 0) == 0)
            return fail(what.substr(0, colon) + " needs a value");
        return fail(printable(what));
    } catch (const CLI::ParseError& e) {
        return fail(printable(e.what()));
    }
    if (const auto extra = cli.remaining(); !extra.empty()) {
        const std::string& first = extra.front();
        // A lone "-" is not taken for an option and gets the other message.
        if (first.size() > 1 && first[0] == '-')
            return fail("unknown option '" + printable(first) +
                        "' (ludo --help lists the options)");
        return fail("unexpected argument '" + printable(first) +
                    "' (ludo --help lists the options)");
    }
    try {
        // Written for every flag, given or not, so a value that the caller had set in one of these
        // fields is overwritten.
        for (const Flag& f : kFlags) o.*f.field = cli.count(f.name) > 0;
        for (size_t i = 0; i < std::size(kValued); ++i) {
            // An option that was not given keeps the default from Options.
            if (values[i].empty()) continue;
            if (values[i].size() > 1)
                throw BadArgument(std::string(kValued[i].name) + " is given more than once");
            // A reader may throw after earlier rows have stored their values, so o can be half
            // filled when the result is not -1.
            kValued[i].read({kValued[i].name, values[i].front()}, o);
        }
        // A line-up named on the command line is one to play, not one to set up again.
        if (!o.sceneGiven && !o.players.empty()) o.scene = "LudoGame";
        // Comes after the scene is settled, since one of its checks depends on it.
        checkTogether(o);
    } catch (const BadArgument& e) {
        return fail(e.what());
    }
    return -1;
}

}  // namespace ludo::app
