#pragma once
// The scoreboard beyond its finishing places: during the game it says who is still racing and
// how many pieces each has home, and it names what its numbers are (the round a finisher
// finished in). The finishers' names and rounds stay the turn engine's to write.
#include <array>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class DiceController;
class Image;
class Label;
class SceneObject;

// On a scoreboard panel; works while the panel is shown.
class ScoreboardRacers : public ComponentOf<ScoreboardRacers> {
  public:
    // One line of the board: a finisher's place, name and round, or a racer's colour, name and
    // pieces home.
    struct Line {
        SceneObject* place = nullptr;         // "1.", shown for a finisher
        Label* finisher = nullptr;            // the turn engine's rank label (may be null)
        Label* round = nullptr;               // the turn engine's round label (may be null)
        SceneObject* roundCaption = nullptr;  // "round", shown beside a round
        Image* dot = nullptr;                 // a racer's colour
        Label* racer = nullptr;
        Label* home = nullptr;  // "2 of 4 home"
    };
    DiceController* turnEngine = nullptr;
    std::array<Color, 4> colours{};
    // A line per place: the finishers first, then the racers in turn order.
    std::vector<Line> lines;

    void onFrame() override;
};

}  // namespace ludo
