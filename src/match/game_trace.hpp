#pragma once
// A record of what happens in a game, for repeatable runs and for tests: one JSON object per
// event with "frame", "time" and "event". Off unless a sink is set (engine.service<GameTrace>()).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace ludo {

class Engine;

struct GameTrace {
    std::function<void(const nlohmann::json&)> sink;
    bool enabled() const { return static_cast<bool>(sink); }
    // Adds frame, time and event to the fields and hands the object to the sink.
    void emit(Engine& engine, const std::string& event,
              nlohmann::json fields = nlohmann::json::object());
};

}  // namespace ludo
