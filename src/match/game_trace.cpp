/*
 * Stamps a game event with frame and time and hands it to the sink as one JSON object.
 */
#include "match/game_trace.hpp"

#include "platform/engine.hpp"

namespace ludo {

void GameTrace::emit(Engine& engine, const std::string& event, nlohmann::json fields) {
    if (!sink) return;
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = engine.frameCount();
    j["time"] = engine.now();
    j["event"] = event;
    // Copied last, so a field with a stamp's name replaces it.
    for (auto& [k, v] : fields.items()) j[k] = std::move(v);
    sink(j);
}

}  // namespace ludo
