/*
 * Replays input from a text script and records a live run in the same format. InputScript::parse
 * checks the whole text and groups its entries by frame; beforeFrame then queues those of the
 * coming frame into the engine's input. InputRecorder works the other way: its observer writes
 * each input as it is seen, and afterFrame adds the clock steps and screen sizes that a replay
 * needs. Script points have y counted down from the top and the engine's count up from the bottom,
 * so both sides flip y by the screen height.
 */
#include "app/input_script.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/options.hpp"
#include "app/output_file.hpp"
#include "platform/engine.hpp"
#include "platform/text.hpp"
#include "platform/ui.hpp"

namespace ludo::app {

namespace {

// Serves both directions, reading scripts and writing records. Names must be in lower case,
// because keyFromName lowers its input before comparing.
constexpr std::pair<Key, const char*> kKeys[] = {{Key::Escape, "escape"},
                                                 {Key::Return, "return"},
                                                 {Key::Backspace, "backspace"},
                                                 {Key::Space, "space"},
                                                 {Key::Left, "left"},
                                                 {Key::Right, "right"},
                                                 {Key::K, "k"},
                                                 {Key::Screenshot, "screenshot"}};

// The next word of a line, and the rest after it.
std::string_view nextWord(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    // A view into the caller's line, valid only as long as that line. An empty word means the line
    // is used up, which parse uses to refuse extra words.
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
}

// The whole word must be the number: "12x" fails because from_chars stops at the x, and a value
// too large for T fails through ec.
template <class T>
bool wholeNumber(std::string_view w, T& out) {
    if (w.empty()) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
}

// strtod needs a terminated string, hence the copy, and sets errno without ever clearing it, hence
// the reset. "1e999" fails through errno, "2.5s" through the end pointer, and "inf" and "nan",
// which strtod accepts, through isfinite.
bool finiteNumber(std::string_view w, double& out) {
    if (w.empty()) return false;
    std::string s(w);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

// Null for a key outside the table; the recorder then writes no line for it.
const char* keyName(Key k) {
    for (auto& [key, name] : kKeys)
        if (key == k) return name;
    return nullptr;
}

std::optional<Key> keyFromName(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [key, n] : kKeys)
        if (lower == n) return key;
    return std::nullopt;
}

std::optional<InputScript> InputScript::read(const std::string& path, std::string& error) {
    // Binary, so the bytes arrive unchanged on every platform; parse deals with the line ends
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script '" + printable(path) + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return parse(all.str(), path, error);
}

// Stops at the first bad line and returns nothing, so a script is never half used. The error
// starts with name and line number, and blank and comment lines are counted too, so that it
// matches an editor's numbering.
std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& name,
                                              std::string& error) {
    InputScript s;
    s.name_ = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    long long lastFrame = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line end, which would otherwise become part
        // of the last word or of typed text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view rest(raw);
        // Fills the error and returns nullopt, so that each check below can fail in one return
        // statement.
        const auto bad = [&](const std::string& why) {
            error =
                name + ":" + std::to_string(lineNo) + ": " + why + " in '" + printable(raw) + "'";
            return std::nullopt;
        };
        const std::string_view first = nextWord(rest);
        if (first.empty() || first.front() == '#') continue;
        long long frame = 0;
        if (!wholeNumber(first, frame) || frame < 1)
            return bad("a line starts with its frame number, 1 or more,");
        // Equal numbers are allowed: several inputs may share a frame, and they keep their order
        // in the file.
        if (frame < lastFrame) return bad("frame numbers must not go down");
        lastFrame = frame;
        ScriptEntry e;
        e.line = lineNo;
        const std::string_view verb = nextWord(rest);
        // Reads X, then Y, then insists on the end of the line; the order holds because ||
        // evaluates from left to right. "10 20" passes, while "10" and "10 20 5" fail.
        auto point = [&]() {
            double x = 0, y = 0;
            if (!finiteNumber(nextWord(rest), x) || !finiteNumber(nextWord(rest), y) ||
                !nextWord(rest).empty())
                return false;
            e.point = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            e.kind = verb == "tap"    ? ScriptEntry::Kind::Tap
                     : verb == "down" ? ScriptEntry::Kind::Down
                     : verb == "move" ? ScriptEntry::Kind::Move
                                      : ScriptEntry::Kind::Up;
            if (!point()) return bad(std::string(verb) + " takes two numbers, X and Y,");
        } else if (verb == "click") {
            e.kind = ScriptEntry::Kind::Click;
            e.text = std::string(nextWord(rest));
            if (e.text.empty() || !nextWord(rest).empty())
                return bad("click takes one button name");
        } else if (verb == "type") {
            e.kind = ScriptEntry::Kind::Type;
            // Only the one separator after the verb is dropped. Further spaces belong to the text,
            // so two spaces before "hi" type " hi".
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            e.text = std::string(rest);
            if (e.text.empty()) return bad("type takes the text to type");
        } else if (verb == "key") {
            e.kind = ScriptEntry::Kind::Key;
            const std::string k(nextWord(rest));
            const auto key = keyFromName(k);
            if (!key || !nextWord(rest).empty())
                return bad(
                    "key takes one of escape, return, backspace, space, left, right, k, "
                    "screenshot");
            e.key = *key;
        } else if (verb == "step") {
            e.kind = ScriptEntry::Kind::Step;
            if (!finiteNumber(nextWord(rest), e.step) || !(e.step > 0) || e.step > 1 ||
                !nextWord(rest).empty())
                return bad("step takes a number of seconds above 0 and at most 1");
            s.hasSteps_ = true;
        } else if (verb == "size") {
            e.kind = ScriptEntry::Kind::Size;
            if (!wholeNumber(nextWord(rest), e.width) || !wholeNumber(nextWord(rest), e.height) ||
                !nextWord(rest).empty() || e.width < 100 || e.height < 100 || e.width > 8192 ||
                e.height > 8192)
                return bad("size takes a width and a height, each 100 to 8192 pixels,");
        } else {
            return bad("unknown input '" + std::string(verb) +
                       "' (use tap, down, move, up, click, type, key, step or size)");
        }
        s.entries_[frame].push_back(std::move(e));
    }
    return s;
}

// Empty when the script sets no size.
std::optional<Screen> InputScript::firstSize() const {
    for (const auto& [frame, list] : entries_)
        for (const ScriptEntry& e : list)
            if (e.kind == ScriptEntry::Kind::Size) return Screen{e.width, e.height};
    return std::nullopt;
}

// The engine's count is of frames already begun, so the coming one is count + 1: at count 0 the
// entries of frame 1 are used. A frame without entries succeeds; only a click that does not find
// exactly one control returns false, and inputs queued before it stay queued.
bool InputScript::beforeFrame(Engine& engine, std::string& error) {
    const long long frame = static_cast<long long>(engine.frameCount()) + 1;
    auto it = entries_.find(frame);
    if (it == entries_.end()) return true;
    // Steps and sizes first: the frame's inputs are read on the screen the frame has.
    for (const ScriptEntry& e : it->second) {
        if (e.kind == ScriptEntry::Kind::Step) engine.clock().setScriptedStep(e.step);
        // With a renderer present, size lines leave the screen alone.
        if (e.kind == ScriptEntry::Kind::Size && !engine.renderer())
            engine.setScreen({e.width, e.height});
    }
    // Read after the sizes above, so the flip uses the new height. On a screen 960 high, a script
    // y of 100 becomes 860.
    const float height = static_cast<float>(engine.screen().height);
    const auto pixels = [height](Vec2 p) { return Vec2(p.x, height - p.y); };
    Input& input = engine.input();
    for (const ScriptEntry& e : it->second) {
        switch (e.kind) {
            case ScriptEntry::Kind::Tap:
                input.queueTap(pixels(e.point));
                break;
            case ScriptEntry::Kind::Down:
                input.queue({InputEvent::Kind::PointerDown, pixels(e.point)});
                break;
            case ScriptEntry::Kind::Move:
                input.queue({InputEvent::Kind::PointerMove, pixels(e.point)});
                break;
            case ScriptEntry::Kind::Up:
                input.queue({InputEvent::Kind::PointerUp, pixels(e.point)});
                break;
            case ScriptEntry::Kind::Type:
                input.queueText(e.text);
                break;
            case ScriptEntry::Kind::Key:
                input.queueKey(e.key);
                break;
            case ScriptEntry::Kind::Click: {
                // Laid out again first, because a size line of this same frame may have moved the
                // controls.
                engine.ui().layout();
                const std::vector<SceneObject*> found = engine.ui().controlsNamed(e.text);
                // Two controls of one name are an error as well, rather than a guess between them.
                // The message names the first two, which exist whenever the count is neither 0 nor
                // 1.
                if (found.size() != 1) {
                    error = name_ + ":" + std::to_string(e.line) + ": click " + printable(e.text) +
                            ": " +
                            (found.empty()
                                 ? std::string("no active control of that name")
                                 : std::to_string(found.size()) +
                                       " active controls of that name (" + found[0]->path() + ", " +
                                       found[1]->path() + (found.size() > 2 ? ", ..." : "") + ")") +
                            " at frame " + std::to_string(frame);
                    return false;
                }
                // The centre is already in the engine's coordinates, so it does not go through
                // pixels().
                input.queueTap(UiSystem::centreOf(*found[0]));
                break;
            }
            // Applied in the first pass.
            case ScriptEntry::Kind::Step:
            case ScriptEntry::Kind::Size:
                break;
        }
    }
    return true;
}

// Recording -------------------------------------------------------------------------------

InputRecorder::InputRecorder() : file_("the input record") {}

bool InputRecorder::open(const std::string& path, const std::string& header, std::string& error) {
    if (!file_.open(path)) {
        error = file_.error();
        return false;
    }
    // Written as a comment line, which parse skips. The header is sanitised because a line break
    // in it would start a line that parse reads as input.
    file_.line("# " + sanitizedLine(header), false);
    return true;
}

void InputRecorder::attach(Engine& engine) {
    Engine* e = &engine;
    // The observer holds plain pointers to this recorder and the engine, so both must live as long
    // as it can be called. Until open succeeds, and after close, it writes nothing.
    engine.input().observer = [this, e](const InputEvent& ev) {
        if (!file_.isOpen()) return;
        // Taken without the + 1 of beforeFrame: a replay matches only if the count has already
        // gone up for the frame when its events are observed.
        const long long frame = static_cast<long long>(e->frameCount());
        const float h = static_cast<float>(e->screen().height);
        switch (ev.kind) {
            case InputEvent::Kind::PointerDown:
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp: {
                const char* verb = ev.kind == InputEvent::Kind::PointerDown   ? "down"
                                   : ev.kind == InputEvent::Kind::PointerMove ? "move"
                                                                              : "up";
                // Nine significant digits bring a float back exactly. The y is flipped to count
                // from the top, as parse expects.
                file_.line(fmt::format("{} {} {:.9g} {:.9g}", frame, verb, ev.position.x,
                                       h - ev.position.y),
                           false);
                break;
            }
            case InputEvent::Kind::Key:
                if (const char* n = keyName(ev.key))
                    file_.line(fmt::format("{} key {}", frame, n), false);
                break;
            case InputEvent::Kind::Text: {
                const std::string t = sanitizedLine(ev.text);
                // Text with nothing left is dropped, since parse refuses a type line without text
                // and would reject the whole record.
                if (!t.empty()) file_.line(fmt::format("{} type {}", frame, t), false);
                break;
            }
        }
    };
}

// These lines follow the frame's inputs in the file but carry the same frame number, and
// beforeFrame applies steps and sizes before inputs, so the order does no harm.
void InputRecorder::afterFrame(Engine& engine) {
    if (!file_.isOpen()) return;
    const long long frame = static_cast<long long>(engine.frameCount());
    // The exact difference of two clock readings: added back up in a replay it gives the same
    // readings bit for bit.
    const double now = engine.clock().nowPrecise();
    const double step = now - lastNow_;
    lastNow_ = now;
    // Only changes are written, so a replay relies on the last step staying in force: steps of
    // 0.25, 0.25 and 0.5 in frames 1 to 3 give lines for frames 1 and 3. Seventeen digits bring a
    // double back exactly, which this comparison and the replay's clock need.
    if (step != lastStep_) {
        file_.line(fmt::format("{} step {:.17g}", frame, step), false);
        lastStep_ = step;
    }
    const Screen s = engine.screen();
    if (s.width != lastScreen_.width || s.height != lastScreen_.height) {
        file_.line(fmt::format("{} size {} {}", frame, s.width, s.height), false);
        lastScreen_ = s;
    }
}

// Closing a record that is not open succeeds, so it may be called whether or not recording was
// started.
bool InputRecorder::close(std::string& error) {
    if (!file_.isOpen()) return true;
    if (file_.close()) return true;
    error = file_.error();
    return false;
}

}  // namespace ludo::app
