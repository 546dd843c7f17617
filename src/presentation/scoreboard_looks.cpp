/*
 * Refills the scoreboard's lines every frame from the turn engine's state. It first gathers who is
 * still racing, then counts the lines whose finisher label already has text, and gives the lines
 * after those to the racers in turn order. Nothing is remembered between frames, so a line changes
 * from racer to finisher as soon as its label is written.
 */
#include "presentation/scoreboard_looks.hpp"

#include <algorithm>
#include <string>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

// Both helpers write only on a change, as they run for every line in every frame.
void show(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
void setText(Label* l, const std::string& t) {
    if (l && l->text != t) l->text = t;
}

}  // namespace

void ScoreboardRacers::onFrame() {
    const DiceController* dc = turnEngine;
    if (!dc) return;
    const MatchConfig& cfg = dc->config();
    // Who is still in the race, in turn order, with the name its tag shows and its pieces home.
    struct Racer {
        int turn;
        std::string name;
        int home;
    };
    std::vector<Racer> racers;
    for (int t = 1; t <= 4; ++t) {
        const auto i = static_cast<size_t>(t - 1);
        if (cfg.p_types[i] == MenuPlayerType::None || dc->isPlayerOutofGame[i]) continue;
        int home = 0;
        for (const SceneObject* o : dc->clones[i])
            if (const PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr)
                home += pp->playerScore == board::kGoalScore;
        racers.push_back({t, dc->pl_name[i] ? dc->pl_name[i]->text.get() : dc->pnames[i], home});
    }

    size_t finishers = 0;
    // Finishers fill the lines from the top, so the first empty or null label ends the count.
    while (finishers < lines.size() && lines[finishers].finisher &&
           !lines[finishers].finisher->text->empty())
        ++finishers;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        const bool finished = n < finishers;
        show(l.place, finished);
        show(l.roundCaption, finished && l.round && !l.round->text->empty());
        const size_t r = n - std::min(n, finishers);
        const bool racing = !finished && r < racers.size();
        if (l.dot) {
            show(&l.dot->object(), racing);
            if (racing) l.dot->color = colours[static_cast<size_t>(racers[r].turn - 1)];
        }
        if (l.racer) show(&l.racer->object(), racing);
        if (l.home) show(&l.home->object(), racing);
        if (!racing) continue;
        setText(l.racer, racers[r].name);
        setText(l.home, std::to_string(racers[r].home) + " of 4 home");
    }
}

}  // namespace ludo
