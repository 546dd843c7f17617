/*
 * Replays a game's trace, one JSON event to a line, and keeps the first broken rule as its
 * problem. check reads the stream and passes its lines to feedLine, which parses them for feed;
 * feed checks frame and time, then hands a rule event to its handler. Readers and checks throw
 * Broken, which feed records through fail, and later events are then ignored. start has to come
 * before the other rule events, as it sets the scores, counts and phase they are judged by.
 */
#include "referee/referee.hpp"

#include <algorithm>
#include <string_view>

#include "referee/event_fields.hpp"

namespace ludo::referee {

namespace {

// In cellOf's numbering: 1, 14, 27 and 40 are where the four colours' score 1 falls, and the
// others lie eight cells further on.
constexpr int kSafe[] = {1, 9, 14, 22, 27, 35, 40, 48};

}  // namespace

[[noreturn]] void broken(const std::string& message) {
    throw Broken{message};
}

const nlohmann::json& field(const nlohmann::json& e, const char* name) {
    const auto it = e.find(name);
    if (it == e.end()) broken(std::string("no field \"") + name + "\"");
    return *it;
}

long long whole(const nlohmann::json& e, const char* name) {
    const nlohmann::json& v = field(e, name);
    // 3.0 is refused too, since the parser reads it as a float.
    if (!v.is_number_integer()) broken(std::string("\"") + name + "\" is not a whole number");
    return v.get<long long>();
}

int colourField(const nlohmann::json& e, const char* name) {
    const long long c = whole(e, name);
    // Tested before the narrowing to int; callers use the result as an index.
    if (c < 1 || c > 4) broken(std::string("\"") + name + "\" is no colour: " + std::to_string(c));
    return static_cast<int>(c);
}

std::string pieceName(int colour, int piece) {
    return "Player" + std::to_string(colour) + std::to_string(piece);
}

std::pair<int, int> piece(const nlohmann::json& v) {
    if (!v.is_string()) broken("a piece that is not a name");
    const std::string name = v.get<std::string>();
    // The length is tested first, so that name[6] and name[7] exist. "Player23" gives {2, 3}.
    if (name.size() != 8 || name.rfind("Player", 0) != 0 || name[6] < '1' || name[6] > '4' ||
        name[7] < '1' || name[7] > '4')
        broken("no such piece: " + v.dump());
    return {name[6] - '0', name[7] - '0'};
}

bool safe(int cell) {
    return std::find(std::begin(kSafe), std::end(kSafe), cell) != std::end(kSafe);
}

// Turns a colour's progress into a board cell: 0 at home, 1 to 51 on the shared ring, 52 to 56 in
// the colour's own lane, then the goal. Equal results for two colours mean the same ring cell, or
// both at home.
int cellOf(int colour, int score) {
    if (score <= 0) return 0;
    if (score <= 51) {
        const int cell = (score - 1 + 13 * (colour - 1)) % 52 + 1;
        // Blue's lane starts at 52, so the ring's last cell is numbered 76 instead. Red at score
        // 39: (38 + 13) % 52 + 1 = 52, hence 76.
        return cell == 52 ? 76 : cell;
    }
    // The offsets keep the lanes apart: blue 52 to 56, yellow 61 to 65, red 66 to 70, green 71 to
    // 75.
    if (score < kGoal) return score + (colour == 1 ? 0 : colour == 2 ? 14 : colour == 3 ? 9 : 19);
    return colour == 1 ? 57 : colour == 2 ? 59 : colour == 3 ? 58 : 60;
}

void Referee::fail(const std::string& message) {
    if (problem_.empty()) problem_ = "line " + std::to_string(line_) + ": " + message;
}

void Referee::feedLine(const std::string& text, int line) {
    if (!ok()) return;
    nlohmann::json e;
    try {
        e = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        line_ = line;
        fail("not a JSON object (cut short?): " + text.substr(0, 80));
        return;
    }
    feed(e, line);
}

void Referee::feed(const nlohmann::json& e, int line) {
    if (!ok()) return;
    line_ = line;
    try {
        if (!e.is_object()) broken("not a JSON object");
        const long long frame = whole(e, "frame");
        const nlohmann::json& t = field(e, "time");
        if (!t.is_number()) broken("\"time\" is not a number");
        const double time = t.get<double>();
        // Several events may share a frame or a time; only going back is refused.
        if (frame < frame_)
            broken("frame " + std::to_string(frame) + " after frame " + std::to_string(frame_));
        if (time < time_) broken("the time goes back");
        frame_ = frame;
        time_ = time;
        const nlohmann::json& kind = field(e, "event");
        if (!kind.is_string()) broken("\"event\" is not a name");
        const std::string event = kind.get<std::string>();
        // Handled ahead of the phase check, so it is accepted in any phase and resets the game.
        if (event == "start") return start(e);
        // A new rule event needs its name here and a branch below: a listed name without a branch
        // would fall through to onGameOver.
        static const char* const kRules[] = {"throw",   "rest",   "select",   "step",
                                             "goal",    "finish", "beaten",   "closed",
                                             "no_move", "turn",   "game_over"};
        // Other events (the adverts') are none of the rules' business.
        if (std::find(std::begin(kRules), std::end(kRules), event) == std::end(kRules)) return;
        if (phase_ == Phase::NoGame) broken("\"" + event + "\" before the game started");
        // The game ends in the frame in which its last but one participant finishes.
        if (finished_ == playing_ - 1 && !over_ && event != "game_over")
            broken("only one participant is left in the race, and the game is not over");
        if (event == "throw") return onThrow(e);
        if (event == "rest") return onRest(e);
        if (event == "select") return onSelect(e);
        if (event == "step") return onStep(e);
        if (event == "goal") return onGoal(e);
        if (event == "finish") return onFinish(e);
        if (event == "beaten") return onBeaten(e);
        if (event == "closed") return onClosed(e);
        if (event == "no_move") return onNoMove(e);
        if (event == "turn") return onTurn(e);
        return onGameOver();
    } catch (const Broken& b) {
        fail(b.message);
    } catch (const nlohmann::json::exception& x) {
        fail(std::string("unreadable event: ") + x.what());
    }
}

void Referee::finish(bool gameOverRequired) {
    if (!ok()) return;
    // Problems found at the end are reported one line past the last one fed.
    ++line_;
    if (phase_ == Phase::NoGame) return fail("no game was started");
    if (finished_ == playing_ - 1 && !over_)
        return fail("only one participant is left in the race, and the game is not over");
    if (gameOverRequired && !over_) fail("the trace ends before the game is over");
}

bool Referee::takesPart(int colour) const {
    return types_[colour - 1] != "none";
}

bool Referee::movable(int colour, int piece, int value) const {
    const int s = score_[colour - 1][piece - 1];
    // Leaving home takes a 6, and the goal an exact throw: from 55 a 2 reaches 57, a 3 cannot be
    // played.
    return (s > 0 || value == 6) && s != kGoal && s + value <= kGoal;
}

int Referee::countOn(int colour, int cell) const {
    int n = 0;
    for (int k = 1; k <= 4; ++k) n += cellOf(colour, score_[colour - 1][k - 1]) == cell;
    return n;
}

void Referee::expectPhase(Phase p, const char* event) {
    if (phase_ == p) return;
    // Indexed by the phase's number, so the order must match Phase.
    static const char* const kWaiting[] = {"no game",
                                           "a throw",
                                           "the die's rest",
                                           "a piece to be chosen or the throw to pass",
                                           "the rest of the walk",
                                           "the end of the move",
                                           "the beaten pieces' walk home",
                                           "the turn to pass"};
    broken(std::string("\"") + event + "\" while waiting for " +
           kWaiting[static_cast<int>(phase_)]);
}

void Referee::start(const nlohmann::json& e) {
    const nlohmann::json& players = field(e, "players");
    if (!players.is_array() || players.size() != 4) broken("\"players\" is not four types");
    playing_ = 0;
    for (size_t i = 0; i < 4; ++i) {
        const std::string t = players[i].is_string() ? players[i].get<std::string>() : "";
        if (t != "human" && t != "cpu" && t != "none")
            broken("unknown participant type " + players[i].dump());
        types_[i] = t;
        out_[i] = t == "none";
        playing_ += t != "none";
        for (int& s : score_[i]) s = 0;
    }
    if (playing_ < 2) broken("a game of " + std::to_string(playing_) + " participants");
    // The search ends because at least two participants were counted above.
    int first = 1;
    while (!takesPart(first)) ++first;
    if (colourField(e, "turn") != first)
        broken(std::string("the first turn is ") + kColour[first] + "'s, not " +
               kColour[colourField(e, "turn")] + "'s");
    if (whole(e, "round") != 1) broken("the first round is 1");
    turn_ = first;
    round_ = 1;
    finished_ = 0;
    over_ = false;
    lastClosedTime_ = 0;
    phase_ = Phase::WaitingForThrow;
    ++games_;
}

std::string check(std::istream& in, bool gameOverRequired) {
    Referee r;
    int line = 0;
    for (std::string text; std::getline(in, text);) r.feedLine(text, ++line);
    // A last line without its line break was cut off while it was written.
    if (in.eof() && r.ok()) {
        // The failed getline leaves the stream unusable until cleared. If the seek fails, last
        // stays a line break and nothing is reported.
        in.clear();
        in.seekg(-1, std::ios::end);
        char last = '\n';
        if (in && in.get(last) && last != '\n' && line > 0)
            return "line " + std::to_string(line) + ": the last line is cut short";
    }
    r.finish(gameOverRequired);
    return r.problem();
}

}  // namespace ludo::referee
