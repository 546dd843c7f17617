#pragma once
// What the referee's two files share: the rules' numbers, and the readers of an event's fields.
// A reader that finds a field missing or of the wrong kind throws Broken, which
// Referee::feed turns into the trace's one problem.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace ludo::referee {

// Engine times are 32-bit floats: a wait of exactly 0.8 s may read a hair short.
inline constexpr double kSlack = 1e-3;
inline constexpr int kGoal = 57;
inline constexpr const char* kColour[] = {"", "blue", "red", "yellow", "green"};

struct Broken {
    std::string message;
};

[[noreturn]] void broken(const std::string& message);
const nlohmann::json& field(const nlohmann::json& e, const char* name);
long long whole(const nlohmann::json& e, const char* name);
int colourField(const nlohmann::json& e, const char* name);
std::string pieceName(int colour, int piece);
// "Player" + colour digit + piece digit.
std::pair<int, int> piece(const nlohmann::json& v);
bool safe(int cell);

}  // namespace ludo::referee
