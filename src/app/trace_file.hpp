#pragma once
// What the program does with the game's trace: every event written as a line of JSON while the
// trace file is open, and the finishing order taken from the "finish" events.
#include <vector>

namespace ludo {
class Engine;
}

namespace ludo::app {

class OutputFile;

struct Finisher {
    int turn;
    int rank;
    int round;
};

// Sets the engine's trace sink. The file and the list are referred to by every later event,
// so both must outlive the engine (or its sink).
void keepTrace(Engine& engine, OutputFile& file, std::vector<Finisher>& finishers);

}  // namespace ludo::app
