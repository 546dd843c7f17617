// The referee's rule for each kind of event after the start.
#include <algorithm>
#include <string>

#include "referee/event_fields.hpp"
#include "referee/referee.hpp"

namespace ludo::referee {

void Referee::onThrow(const nlohmann::json& e) {
    if (over_) broken("a throw after the game is over");
    expectPhase(Phase::WaitingForThrow, "throw");
    const int colour = colourField(e, "turn");
    if (colour != turn_)
        broken(std::string(kColour[colour]) + " throws in " + kColour[turn_] + "'s turn");
    if (out_[colour - 1]) broken(std::string(kColour[colour]) + " throws, but is out of the game");
    // A person's die is thrown by a tap on the board; a computer's also by itself, half a
    // second after its last move was closed.
    const nlohmann::json& tap = field(e, "tap");
    if (!tap.is_boolean()) broken("\"tap\" is not true or false");
    if (!tap.get<bool>() && types_[colour - 1] != "cpu")
        broken("a person's die is thrown without a tap");
    if (!tap.get<bool>() && time_ <= lastClosedTime_ + 0.5 - kSlack)
        broken("the computer throws sooner than half a second after its move was closed");
    throwFrame_ = frame_;
    throwTime_ = time_;
    phase_ = Phase::Rolling;
}

void Referee::onRest(const nlohmann::json& e) {
    expectPhase(Phase::Rolling, "rest");
    const long long value = whole(e, "value");
    if (value < 1 || value > 6) broken("a die showing " + std::to_string(value));
    if (whole(e, "top") != value) broken("the value counted is not the one on top");
    if (!(time_ - throwTime_ > 1 - kSlack))
        broken("the die's value is taken within a second of the throw");
    die_ = static_cast<int>(value);
    restFrame_ = frame_;
    phase_ = Phase::Resting;
}

void Referee::onSelect(const nlohmann::json& e) {
    expectPhase(Phase::Resting, "select");
    const auto [colour, k] = piece(field(e, "piece"));
    const std::string name = pieceName(colour, k);
    if (colour != turn_) broken(name + " is chosen in " + kColour[turn_] + "'s turn");
    if (!movable(colour, k, die_))
        broken(name + " at " + std::to_string(score_[colour - 1][k - 1]) + " cannot move with a " +
               std::to_string(die_));
    const bool entering = score_[colour - 1][k - 1] == 0;
    const nlohmann::json& enteringField = field(e, "entering");
    if (!enteringField.is_boolean() || enteringField.get<bool>() != entering)
        broken(name + (entering ? " leaves its yard" : " is on the board") +
               ", \"entering\" says otherwise");
    if (whole(e, "value") != die_)
        broken("the die shows " + std::to_string(die_) + ", the choice says otherwise");
    int options = 0, yard = 0;
    for (int p = 1; p <= 4; ++p) {
        options += movable(colour, p, die_);
        if (score_[colour - 1][p - 1] == 0) yard = p;
    }
    const bool cpu = types_[colour - 1] == "cpu";
    // The computer, and a person with a single option, have the piece chosen as the die stops;
    // a person's tap cannot come before the frame after.
    if ((cpu || options == 1) && frame_ != restFrame_)
        broken(name + " is not chosen in the frame the die stopped");
    if (!cpu && options > 1 && frame_ == restFrame_)
        broken(name + " is chosen before a person could tap");
    // With a six the computer brings out its highest-numbered piece still in the yard.
    if (cpu && die_ == 6 && yard != 0 && k != yard)
        broken("the computer moves " + name + " with a six, not " + pieceName(colour, yard) +
               " from its yard");
    walker_ = colour;
    walkerPiece_ = k;
    entering_ = entering;
    steps_ = 0;
    stepsToGo_ = entering ? 1 : die_;
    goalSeen_ = false;
    phase_ = Phase::Walking;
}

void Referee::onStep(const nlohmann::json& e) {
    expectPhase(Phase::Walking, "step");
    const auto [colour, k] = piece(field(e, "piece"));
    if (colour != walker_ || k != walkerPiece_)
        broken(pieceName(colour, k) + " steps while " + pieceName(walker_, walkerPiece_) +
               " walks");
    if (frame_ <= (steps_ == 0 ? restFrame_ : lastStepFrame_))
        broken("two steps of a walk in one frame");
    int& s = score_[colour - 1][k - 1];
    if (whole(e, "score") != s + 1)
        broken(pieceName(colour, k) + " steps from " + std::to_string(s) + " to " +
               std::to_string(whole(e, "score")));
    if (whole(e, "cell") != cellOf(colour, s + 1))
        broken(pieceName(colour, k) + " at " + std::to_string(s + 1) + " is on cell " +
               std::to_string(cellOf(colour, s + 1)) + ", not " + std::to_string(whole(e, "cell")));
    cellBeforeLastStep_ = cellOf(colour, s);
    ++s;
    ++steps_;
    lastStepFrame_ = frame_;
    lastStepTime_ = time_;
    if (steps_ == stepsToGo_) phase_ = Phase::Walked;
}

void Referee::onGoal(const nlohmann::json& e) {
    expectPhase(Phase::Walked, "goal");
    const auto [colour, k] = piece(field(e, "piece"));
    if (colour != walker_ || k != walkerPiece_ || score_[colour - 1][k - 1] != kGoal || goalSeen_)
        broken(pieceName(colour, k) + " did not just reach its goal");
    goalSeen_ = true;
}

void Referee::onFinish(const nlohmann::json& e) {
    expectPhase(Phase::Walked, "finish");
    const int colour = colourField(e, "turn");
    int home = 0;
    for (int s : score_[colour - 1]) home += s == kGoal;
    if (colour != walker_ || !goalSeen_ || home != 4 || out_[colour - 1])
        broken(std::string(kColour[colour]) + " has not just brought its fourth piece home");
    if (whole(e, "rank") != finished_ + 1)
        broken("the finisher's place is " + std::to_string(finished_ + 1));
    if (whole(e, "round") != round_) broken("the finisher's round is " + std::to_string(round_));
    out_[colour - 1] = true;
    ++finished_;
}

void Referee::onGameOver() {
    if (over_ || finished_ != playing_ - 1)
        broken("game over with " + std::to_string(playing_ - finished_) +
               " participants still in the race");
    over_ = true;
}

// Who is beaten at the end of the walk: on the landing cell, each other colour's pieces when
// the walker's colour has at least as many there; on the cell the walker last left, its own
// pieces when some other colour has at least as many there. Never on a safe cell, never a
// piece on its start cell, in its home column or goal.
std::vector<std::string> Referee::expectedBeaten() const {
    std::vector<std::string> out;
    const auto beatable = [&](int colour, int k) {
        const int s = score_[colour - 1][k - 1];
        return s >= 2 && s <= 51 && !safe(cellOf(colour, s));
    };
    const int landing = cellOf(walker_, score_[walker_ - 1][walkerPiece_ - 1]);
    const int mine = countOn(walker_, landing);
    for (int p = 1; p <= 4; ++p) {
        if (p == walker_ || !takesPart(p) || countOn(p, landing) > mine) continue;
        for (int k = 1; k <= 4; ++k)
            if (beatable(p, k) && cellOf(p, score_[p - 1][k - 1]) == landing)
                out.push_back(pieceName(p, k));
    }
    const int left = cellBeforeLastStep_;
    const int stayed = countOn(walker_, left);
    for (int p = 1; p <= 4; ++p) {
        if (p == walker_ || !takesPart(p) || countOn(p, left) < stayed) continue;
        for (int k = 1; k <= 4; ++k)
            if (beatable(walker_, k) && cellOf(walker_, score_[walker_ - 1][k - 1]) == left)
                out.push_back(pieceName(walker_, k));
    }
    return out;
}

void Referee::onBeaten(const nlohmann::json& e) {
    expectPhase(Phase::Walked, "beaten");
    if (time_ - lastStepTime_ < 0.8 - kSlack)
        broken("captures are taken sooner than 0.8 s after the last step");
    const nlohmann::json& pieces = field(e, "pieces");
    if (!pieces.is_array()) broken("\"pieces\" is not a list");
    std::vector<std::string> named;
    for (const auto& p : pieces) named.push_back(p.is_string() ? p.get<std::string>() : p.dump());
    beaten_ = expectedBeaten();
    if (named != beaten_) {
        std::string want;
        for (const auto& n : beaten_) want += (want.empty() ? "" : ",") + n;
        broken("beaten: " + pieces.dump() + ", by the rules [" + want + "]");
    }
    for (const auto& n : beaten_) {
        const auto [colour, k] = piece(nlohmann::json(n));
        score_[colour - 1][k - 1] = 0;
    }
    phase_ = Phase::Returning;
}

void Referee::onClosed(const nlohmann::json& e) {
    if (phase_ == Phase::Walked) {
        if (time_ - lastStepTime_ < 0.8 - kSlack)
            broken("the move is closed sooner than 0.8 s after the last step");
        if (const auto due = expectedBeaten(); !due.empty())
            broken(due.front() + " should have been beaten");
    } else {
        expectPhase(Phase::Returning, "closed");
    }
    if (score_[walker_ - 1][walkerPiece_ - 1] == kGoal && !goalSeen_)
        broken("a goal went unmarked");
    const nlohmann::json& pieces = field(e, "pieces");
    if (!pieces.is_object()) broken("\"pieces\" is not a table");
    size_t expected = 0;
    for (int p = 1; p <= 4; ++p) {
        if (!takesPart(p)) continue;
        for (int k = 1; k <= 4; ++k) {
            ++expected;
            const std::string name = pieceName(p, k);
            const int s = score_[p - 1][k - 1];
            const nlohmann::json want = {s, cellOf(p, s)};
            const auto it = pieces.find(name);
            if (it == pieces.end()) broken(name + " is missing when the move is closed");
            if (*it != want)
                broken(name + " is at " + it->dump() + " when the move is closed, by the rules " +
                       want.dump());
        }
    }
    if (pieces.size() != expected) broken("pieces of colours that do not take part");
    lastClosedTime_ = time_;
    bonus_ = (die_ == 6 || entering_) && !out_[walker_ - 1];
    phase_ = Phase::Passing;
}

void Referee::onNoMove(const nlohmann::json& e) {
    expectPhase(Phase::Resting, "no_move");
    if (colourField(e, "turn") != turn_) broken("no move, but for another colour");
    if (frame_ != restFrame_) broken("a throw without a move does not end as the die stops");
    for (int k = 1; k <= 4; ++k)
        if (movable(turn_, k, die_))
            broken(pieceName(turn_, k) + " could move with the " + std::to_string(die_) +
                   ", yet the throw passes");
    entering_ = false;
    bonus_ = die_ == 6 && !out_[turn_ - 1];
    phase_ = Phase::Passing;
}

void Referee::onTurn(const nlohmann::json& e) {
    expectPhase(Phase::Passing, "turn");
    int next = turn_, round = round_;
    if (!bonus_) {
        int c = turn_;
        for (int tries = 0; tries < 3; ++tries) {
            if (c == 4) {
                ++round;
                c = 1;
            } else {
                ++c;
            }
            if (!out_[c - 1]) {
                next = c;
                break;
            }
        }
    }
    const int colour = colourField(e, "turn");
    if (colour != next)
        broken(std::string("the turn goes to ") + kColour[colour] + ", by the rules to " +
               kColour[next] + (bonus_ ? " (a bonus throw)" : ""));
    if (whole(e, "round") != round)
        broken("round " + std::to_string(whole(e, "round")) + ", by the rules " +
               std::to_string(round));
    turn_ = next;
    round_ = round;
    phase_ = Phase::WaitingForThrow;
}

}  // namespace ludo::referee
