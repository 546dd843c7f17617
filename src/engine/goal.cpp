// A piece in its goal, a participant's finish and ranking, and the end of the game: the rules
// core says when a colour finishes and when the game is over; here they are celebrated and shown.
#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

void showButton(Button* b, bool shown) {
    if (b) b->object().setActive(shown);
}

}  // namespace

void DiceController::ReachedGoal57() {
    const size_t row = static_cast<size_t>(whosturn - 1);
    if (!isPeiceSelected || !PlayerScoreComponent ||
        PlayerScoreComponent->playerScore != board::kGoalScore || isPlayerOutofGame[row])
        return;
    const float now = engine().now();
    fireWorksStarttime = now;
    if (fireworks2)
        if (auto* ps = fireworks2->getComponent<ParticleSystem>()) ps->play();
    if (playerGameObject) turn::trace(*this, "goal", {{"piece", playerGameObject->name()}});

    AudioSource* src = audioSource();
    if (!rules::finishes(rulesState(), whosturn)) {
        if (src && Hundred) src->playOneShot(Hundred);
        return;
    }

    if (src && allreachedgoal) src->playOneShot(allreachedgoal);
    isPlayerOutofGame[row] = true;
    outofgame_count += 1;
    const int r = outofgame_count;
    finishers.push_back({whosturn, r, NoOfTurnsVal_int});
    MatchConfig& cfg = config();
    if (r >= 1 && r <= static_cast<int>(Rank.size())) {
        const size_t place = static_cast<size_t>(r - 1);
        if (Label* name = Rank[place]) {
            // The finisher goes by the name its tag on the board shows (a computer colour's
            // "CPU1", not the configured name behind it); a tag not there gives the name.
            const Label* tag = pl_name[row];
            if (GamePlayOption == 1)
                name->text = whosturn == 1 ? "You" : "CPU";
            else
                name->text = tag && !tag->text->empty() ? tag->text.get() : pnames[row];
        }
        if (Label* round = Round[place]) round->text = std::to_string(NoOfTurnsVal_int);
    }
    if (SettingsButtonGame) SettingsButtonGame->setActive(false);
    if (ScoreBoardPanel) ScoreBoardPanel->setActive(true);
    cfg.PanelActive = true;
    if (r < cfg.NumPlayers - 1)
        showButton(buttonContinue, true);
    else
        showButton(buttonPlayAgain, true);
    turn::trace(*this, "finish", {{"turn", whosturn}, {"rank", r}, {"round", NoOfTurnsVal_int}});
}

void DiceController::Gameover() {
    if (!rules::isGameOver(config().PlayersCount, outofgame_count)) return;
    const bool first = !gameOver;
    gameOver = true;
    if (whosTurnName) {
        whosTurnName->text = "Game Over";
        if (!gameOverTextAnimStarted) {
            engine().tweens().fade(*whosTurnName, 0.5f, 1).setLoops(-1, LoopType::Yoyo);
            gameOverTextAnimStarted = true;
        }
    }
    showButton(buttonContinue, false);
    showButton(buttonPlayAgain, true);
    if (first) turn::trace(*this, "game_over");
}

}  // namespace ludo
