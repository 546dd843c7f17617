#include "app/trace_file.hpp"

#include <nlohmann/json.hpp>

#include "app/output_file.hpp"
#include "match/game_trace.hpp"
#include "platform/engine.hpp"

namespace ludo::app {

void keepTrace(Engine& engine, OutputFile& file, std::vector<Finisher>& finishers) {
    engine.service<GameTrace>().sink = [&file, &finishers](const nlohmann::json& j) {
        // A line at a time, so that the file can be read while the game runs (a page's tests
        // read it between taps) and holds every event up to the last if the program is stopped.
        // Without a file the events are only looked at for the finishing order.
        if (file.isOpen()) file.line(j.dump(), true);
        if (j.value("event", "") == "finish")
            finishers.push_back({j.value("turn", 0), j.value("rank", 0), j.value("round", 0)});
    };
}

}  // namespace ludo::app
