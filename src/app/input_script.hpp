#pragma once
// Scripts of inputs, one a line, for playing a run without a person and for recording one:
//
//   FRAME tap X Y        a press and a release at screen pixel (X, Y), counted from the top left
//   FRAME down X Y       a press (and `move`, `up` the same way: a drag is down, moves, up)
//   FRAME click NAME     a tap on the centre of the one active control (a button, an input
//                        field, a scrollbar or a slider) called NAME, or whose path of object
//                        names ends with /NAME; through the same pointer path as a person's
//                        tap, so a covered or disabled button does nothing
//   FRAME type TEXT      the rest of the line, typed into the focused input field
//   FRAME key NAME       escape, return, backspace, space, left, right, k or screenshot
//   FRAME step S         from this frame on, each frame lasts S seconds
//   FRAME size W H       the screen is W x H pixels from this frame on
//
// FRAME is the number of the frame that takes the input in (the first frame is 1). Blank lines
// and lines starting with '#' are ignored.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/output_file.hpp"
#include "platform/math.hpp"
#include "platform/services.hpp"

namespace ludo {
class Engine;
}

namespace ludo::app {

struct ScriptEntry {
    enum class Kind { Tap, Down, Move, Up, Click, Type, Key, Step, Size };
    Kind kind = Kind::Tap;
    Vec2 point{0, 0};  // from the top left
    std::string text;  // click: the name; type: the text
    Key key = Key::Other;
    double step = 0;
    int width = 0, height = 0;
    int line = 0;
};

class InputScript {
  public:
    // Reads a script; on a line that cannot be read, nothing and a message naming the line.
    static std::optional<InputScript> read(const std::string& path, std::string& error);
    static std::optional<InputScript> parse(const std::string& text, const std::string& name,
                                            std::string& error);

    // Whether the script sets the length of frames (then the clock takes its steps from it).
    bool hasSteps() const { return hasSteps_; }
    // The screen size that the script gives for the first frame, if any.
    std::optional<Screen> firstSize() const;
    // Before the engine's next frame: sets that frame's clock step and screen, and queues its
    // inputs. False, with a message naming the line, when a click finds no button or several.
    bool beforeFrame(Engine& engine, std::string& error);
    long long lastFrame() const { return entries_.empty() ? 0 : entries_.rbegin()->first; }

  private:
    std::string name_;
    std::map<long long, std::vector<ScriptEntry>> entries_;
    bool hasSteps_ = false;
};

// Writes every input that a run takes in, with the length of each frame and the screen size, in
// the script format above, so that a headless run with the same seed plays the same game.
class InputRecorder {
  public:
    InputRecorder();
    bool open(const std::string& path, const std::string& header, std::string& error);
    // Watches the engine's input; call once, before the first frame.
    void attach(Engine& engine);
    // After each frame: notes the frame's length and the screen when they changed.
    void afterFrame(Engine& engine);
    // Closes the file; false, with the reason, when something could not be written.
    bool close(std::string& error);

  private:
    OutputFile file_;
    double lastNow_ = 0;
    double lastStep_ = -1;
    Screen lastScreen_{0, 0};
    Screen screen_{0, 0};  // of the frame being recorded
};

const char* keyName(Key k);
std::optional<Key> keyFromName(const std::string& name);

}  // namespace ludo::app
