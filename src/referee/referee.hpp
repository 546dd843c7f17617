#pragma once
// The referee: replays a game's trace (docs/trace.md) against the rules of Ludo and says where
// the game broke one. It is written apart from the game's own rules code and shares none of
// it, so that a fault there shows up as a difference here rather than being repeated.
#include <istream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ludo::referee {

class Referee {
  public:
    // Takes the next event of the trace; line is its line number, for the messages.
    void feed(const nlohmann::json& event, int line);
    // Takes a line of the trace as written (a JSON object).
    void feedLine(const std::string& text, int line);
    // The end of the trace. With gameOverRequired, the last game must have ended.
    void finish(bool gameOverRequired);

    // The first rule broken, with its line ("line 12: ..."); empty while none is.
    const std::string& problem() const { return problem_; }
    bool ok() const { return problem_.empty(); }
    int games() const { return games_; }

  private:
    enum class Phase {
        NoGame,
        WaitingForThrow,
        Rolling,
        Resting,
        Walking,
        Walked,
        Returning,
        Passing
    };

    void start(const nlohmann::json& e);
    void onThrow(const nlohmann::json& e);
    void onRest(const nlohmann::json& e);
    void onSelect(const nlohmann::json& e);
    void onStep(const nlohmann::json& e);
    void onGoal(const nlohmann::json& e);
    void onFinish(const nlohmann::json& e);
    void onBeaten(const nlohmann::json& e);
    void onClosed(const nlohmann::json& e);
    void onNoMove(const nlohmann::json& e);
    void onTurn(const nlohmann::json& e);
    void onGameOver();

    bool takesPart(int colour) const;
    bool movable(int colour, int piece, int value) const;
    int countOn(int colour, int cell) const;
    std::vector<std::string> expectedBeaten() const;
    void expectPhase(Phase p, const char* event);
    void fail(const std::string& message);

    std::string problem_;
    int line_ = 0;
    int games_ = 0;
    long long frame_ = 0;
    double time_ = 0;

    // The game being replayed.
    Phase phase_ = Phase::NoGame;
    std::string types_[4];  // human, cpu or none
    int score_[4][4] = {};  // progress from the yard (0) to the goal (57)
    bool out_[4] = {};      // absent, or finished
    int turn_ = 1, round_ = 1;
    int finished_ = 0, playing_ = 0;
    bool over_ = false;
    double lastClosedTime_ = 0;

    // The throw being played.
    int die_ = 0;
    long long throwFrame_ = 0, restFrame_ = 0, lastStepFrame_ = 0;
    double throwTime_ = 0, lastStepTime_ = 0;
    int walker_ = 0, walkerPiece_ = 0;  // colour and piece number
    int steps_ = 0, stepsToGo_ = 0;
    bool entering_ = false, goalSeen_ = false;
    int cellBeforeLastStep_ = 0;
    bool bonus_ = false;
    std::vector<std::string> beaten_;
};

// BoardPositionForScore of the rules, written again: the cell of a colour's piece at a score.
int cellOf(int colour, int score);

// Replays every line of a trace; the first problem, or an empty string.
std::string check(std::istream& in, bool gameOverRequired);

}  // namespace ludo::referee
