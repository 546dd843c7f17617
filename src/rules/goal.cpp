// A piece in its goal, a participant's finish and ranking, and the end of the game.
#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "rules/move_rules.hpp"

namespace ludo {

namespace {

void showButton(Button* b, bool shown) {
    if (b) b->object().setActive(shown);
}

}  // namespace

// Three or fewer pieces home only celebrate; the fourth also ranks the owner and opens the
// scoreboard. Below four, nothing here marks the goal as handled, so another call with the same
// piece still selected would celebrate again.
void DiceController::ReachedGoal57() {
    const size_t row = static_cast<size_t>(whosturn - 1);
    if (!isPeiceSelected || !PlayerScoreComponent ||
        PlayerScoreComponent->playerScore != board::kGoalScore || isPlayerOutofGame[row])
        return;
    const float now = engine().now();
    fireWorksStarttime = now;
    if (fireworks2)
        if (auto* ps = fireworks2->getComponent<ParticleSystem>()) ps->play();
    if (playerGameObject) rules::trace(*this, "goal", {{"piece", playerGameObject->name()}});

    // Counted afresh from the scores, so the piece that has just arrived is included.
    int home = 0;
    for (int k = 1; k <= 4; ++k)
        if (const PlayerPiece* pp = rules::findPiece(engine(), whosturn, k);
            pp && pp->playerScore == board::kGoalScore)
            ++home;
    AudioSource* src = audioSource();
    if (home < 4) {
        if (src && Hundred) src->playOneShot(Hundred);
        return;
    }

    if (src && allreachedgoal) src->playOneShot(allreachedgoal);
    // With this set, the guard at the top turns later calls away, so outofgame_count rises once
    // per finisher.
    isPlayerOutofGame[row] = true;
    outofgame_count += 1;
    const int r = outofgame_count;
    MatchConfig& cfg = config();
    // A rank beyond the labels still counts as a finish, but is not written on the board.
    if (r >= 1 && r <= static_cast<int>(Rank.size())) {
        const size_t place = static_cast<size_t>(r - 1);
        if (Label* name = Rank[place]) {
            // The finisher goes by the name its tag on the board shows (a computer colour's
            // "CPU1", not the configured name behind it); a tag not there gives the name.
            const Label* tag = pl_name[row];
            if (GamePlayOption == 1)
                name->text = whosturn == 1 ? "You" : "CPU";
            else
                name->text = tag && !tag->text.empty() ? tag->text : pnames[row];
        }
        if (Label* round = Round[place]) round->text = std::to_string(NoOfTurnsVal_int);
    }
    if (SettingsButtonGame) SettingsButtonGame->setActive(false);
    if (ScoreBoardPanel) ScoreBoardPanel->setActive(true);
    cfg.PanelActive = true;
    // With NumPlayers 4, ranks 1 and 2 are below 3 and offer Continue, rank 3 offers Play again;
    // with 2, rank 1 already does.
    if (r < cfg.NumPlayers - 1)
        showButton(buttonContinue, true);
    else
        showButton(buttonPlayAgain, true);
    rules::trace(*this, "finish", {{"turn", whosturn}, {"rank", r}, {"round", NoOfTurnsVal_int}});
}

void DiceController::Gameover() {
    // One participant may be left unfinished: of four, the third finish ends the game.
    if (config().PlayersCount != outofgame_count + 1) return;
    const bool first = !gameOver;
    gameOver = true;
    if (whosTurnName) {
        whosTurnName->text = "Game Over";
        // The fade loops without end (-1), so the flag keeps a repeated call from starting a
        // second one.
        if (!gameOverTextAnimStarted) {
            engine().tweens().fade(*whosTurnName, 0.5f, 1).setLoops(-1, LoopType::Yoyo);
            gameOverTextAnimStarted = true;
        }
    }
    // ReachedGoal57 goes by NumPlayers, this check by PlayersCount: with 4 and 3, rank 2 shows
    // Continue although the game is over, so the buttons are set again here.
    showButton(buttonContinue, false);
    showButton(buttonPlayAgain, true);
    if (first) rules::trace(*this, "game_over");
}

}  // namespace ludo
