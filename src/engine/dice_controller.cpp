/*
 * Sets up a game's labels, names, sound settings and cursors when the scene begins, then decides
 * on each frame whether the turn steps have to run. The frame handler first asks the idle test,
 * which repeats the steps' own entry conditions and collects the earliest time at which one could
 * act; if nothing is due it rests until then, otherwise the steps run in sequence. They
 * communicate through the shared fields, so an earlier step can open the way for a later one in
 * the same frame. The rest turns those fields and the pieces into a rules state and words the turn
 * message.
 */
#include "engine/dice_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "board/player_piece.hpp"
#include "engine/game_screen.hpp"
#include "engine/turn_support.hpp"
#include "match/game_trace.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ludo {

MatchConfig& DiceController::config() const {
    return engine().service<MatchConfig>();
}

AudioSource* DiceController::audioSource() const {
    return object().getComponent<AudioSource>();
}

// The remainder is taken from the whole minutes, so 125.7 gives m = 2 and s = floor(5.7) = 5,
// shown as "02:05". The width of two is a minimum, not a limit.
std::string elapsedTimeText(float t) {
    const int m = static_cast<int>(std::floor(t / 60.0f));
    const int s = static_cast<int>(std::floor(t - 60.0f * static_cast<float>(m)));
    return fmt::format("{:02}:{:02}", m, s);
}

// The order matters: the starting turn and the name tags have to be settled before
// DisplayMessages, which reads both, and the trace reports the turn chosen here.
void DiceController::onBegin() {
    MatchConfig& cfg = config();
    Log& log = engine().log();

    GC = engine().find("GameController");
    GC_script = GC ? GC->getComponent<GameScreen>() : nullptr;
    if (GC_script) {
        ScoreBoardPanel = GC_script->ScoreBoardPanel;
        if (GC_script->buttonPlayAgain)
            buttonPlayAgain = GC_script->buttonPlayAgain->getComponent<Button>();
    }

    // A missing panel, child or label gives null; ReachedGoal57 tests each entry before writing a
    // rank or round, so an incomplete panel only loses that text.
    auto label = [&](const std::string& path) -> Label* {
        SceneObject* o = ScoreBoardPanel ? ScoreBoardPanel->findChild(path) : nullptr;
        return o ? o->getComponent<Label>() : nullptr;
    };
    if (cfg.PlayersCount > 2) {
        if (GC_script && GC_script->buttonContinue)
            buttonContinue = GC_script->buttonContinue->getComponent<Button>();
        // Rows count from 1 and the arrays from 0: "Panel_single3" fills Rank[2] and Round[2]. The
        // bound of 5 is the size of those arrays.
        for (int n = 1; n <= cfg.PlayersCount && n <= 5; ++n) {
            const std::string row = "Panel_allRanks/Panel_single" + std::to_string(n);
            Rank[static_cast<size_t>(n - 1)] = label(row + "/Text_Name");
            Round[static_cast<size_t>(n - 1)] = label(row + "/Text_Rounds");
        }
    } else {
        Rank[0] = label("Text_Name");
        Round[0] = label("Text_Rounds");
    }

    // Only absent colours are out of the game yet, so this always lands on a present colour
    // when at least two take part.
    if (isPlayerOutofGame[0] && isPlayerOutofGame[1])
        whosturn = 3;
    else if (isPlayerOutofGame[0])
        whosturn = 2;

    // ReachedGoal57 compares the rank with NumPlayers - 1 to pick a button: with 4, ranks 1 and 2
    // offer to continue and rank 3 offers a new game.
    cfg.NumPlayers = 4;

    if (AudioSource* src = audioSource()) {
        src->setMute(cfg.isSoundMuted);
        src->setVolume(cfg.Sound_vol);
    }

    // Opens the five-second window that StopFireWorks waits out before it stops the effect.
    fireWorksStarttime = engine().now();
    sceneStartTime = engine().now();

    for (size_t i = 0; i < 4; ++i) {
        log.write(playerTypeName(cfg.p_types[i]));
        if (cfg.p_types[i] == MenuPlayerType::None) continue;
        for (size_t j = 0; j < 4; ++j) {
            SceneObject* piece = clones[i][j];
            SceneObject* cursor = piece ? piece->findChild("hand cursor") : nullptr;
            if (!cursor) continue;
            // The cursor keeps bobbing while hidden (only its time goes on then); it is shown
            // when the piece may move.
            engine()
                .tweens()
                .moveLocalZ(cursor->transform(), -0.32f, 0.3f)
                .setLoops(-1, LoopType::Yoyo)
                .setIdleWhileHidden();
            cursor->setActive(false);
        }
    }

    // Numbers the computer participants in colour order, skipping the others: human, CPU, none,
    // CPU gives the configured name, "CPU1", an empty tag and "CPU2".
    int cpu = 1;
    for (size_t i = 0; i < 4; ++i) {
        const PlayerTypeValue type = cfg.p_types[i];
        log.write(fmt::format("{}={}", i, playerTypeName(type)));
        if (Label* l = pl_name[i]) {
            if (type == MenuPlayerType::Human)
                l->text = cfg.pnames[i];
            else if (type == MenuPlayerType::CPU)
                l->text = "CPU" + std::to_string(cpu++);
            else
                l->text = "";
        } else if (type == MenuPlayerType::CPU) {
            // Counted even without a tag, so that the numbers of later computer colours do not
            // depend on which labels exist.
            ++cpu;
        }
        // Kept beside the tag because ReachedGoal57 falls back on it when the tag is missing or
        // empty.
        pnames[i] = cfg.pnames[i];
    }

    DisplayMessages();
    // A new game begins (also after a restart): who takes part and who throws first.
    if (GameTrace& trace = engine().service<GameTrace>(); trace.enabled()) {
        nlohmann::json players = nlohmann::json::array();
        for (const PlayerTypeValue type : cfg.p_types) {
            std::string name = playerTypeName(type);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // character values.
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            players.push_back(name);
        }
        trace.emit(engine(), "start",
                   {{"players", players}, {"turn", whosturn}, {"round", NoOfTurnsVal_int}});
    }
}

// Each test mirrors the guard of a step, so a changed guard must be changed here too, or onFrame
// will rest through the moment that step should act. `wake` has a meaning only when the result is
// true.
bool DiceController::idleUntil(double& wake) {
    // The plain fields first: in play, most frames have a step under way and end here.
    // PlaySixSound, ShowValidPiecestoMove, Perform_move, PassTurnWithoutMove:
    if (diceStopped && isMoveIncomplete && currentValue == 6 && !sixplayedOnce) return false;
    if (isMoveIncomplete && diceStopped && isItOkToShowValidPieces) return false;
    if (diceStopped && isMoveIncomplete && isPeiceSelected && ValidMovesChecked) return false;
    if (diceStopped && !ValidMovesChecked) return false;
    Engine& e = engine();
    const float now = e.now();
    // Every pending deadline lowers this to the nearest one: with a computer throw due at 10.5 and
    // the label due at 10.99, the frame rests until 10.5. Infinity remains if nothing is pending.
    wake = std::numeric_limits<double>::infinity();
    const auto until = [&wake](double t) { wake = std::min(wake, t); };
    // MoveAllBeatenPlayerToHome
    if (isSomePiecesBeaten && !BeatenPieces.empty()) {
        if (now > nextMoveTime) return false;
        until(nextMoveTime);
    }
    // RollDice
    const MatchConfig& cfg = config();
    if (whosturn < 1 || whosturn > 4) return false;
    const auto turn = static_cast<size_t>(whosturn - 1);
    // RollDice refreshes pl_type, so after a change of turn to another type one full frame must
    // run before resting. A press must likewise reach RollDice in its own frame.
    if (pl_type != cfg.p_types[turn] || e.input().pointerPressed()) return false;
    if (pl_type == MenuPlayerType::CPU &&
        !(isMoveIncomplete || gameOver || isPlayerOutofGame[turn] || cfg.PanelActive ||
          !isReadyToRollDiceAgain)) {
        // The same double-precision sum and strict comparison as in RollDice, so both agree on the
        // frame in which the delay is over.
        const double over = static_cast<double>(TurnCompleteTime) + 0.5;
        if (over < static_cast<double>(now)) return false;
        until(over);
    }
    // Gameover
    if (rules::isGameOver(cfg.PlayersCount, outofgame_count)) return false;
    // SetdiceStopped
    if (!diceStopped) {
        // Once the second has passed, an existing die has to be polled every frame until its
        // velocity reads zero. Without a die, as before the first throw, there is nothing to wait
        // for.
        if (now > startTime + 1) {
            if (die_.name != diceClone) die_ = {diceClone};
            if (e.find(die_)) return false;
        } else {
            until(startTime + 1);
        }
    }
    // The elapsed time's label
    if (timeDisplay) {
        // shownSecond_ starts at -1, so the first frame differs from second 0 and writes "00:00".
        const float elapsed = std::max(0.0f, now - sceneStartTime);
        if (static_cast<int>(std::floor(elapsed)) != shownSecond_ || timeDisplay->text->empty())
            return false;
        // A hundredth early: the label's own sums are rounded in float.
        until(static_cast<double>(sceneStartTime) + shownSecond_ + 1 - 0.01);
    }
    // StopFireWorks
    if (now < fireWorksStarttime + 5) {
        until(fireWorksStarttime + 5);
    } else if (fireworks2) {
        // An effect still playing after its window needs a full frame, so that StopFireWorks can
        // stop it.
        if (auto* ps = fireworks2->getComponent<ParticleSystem>(); ps && ps->isPlaying())
            return false;
    }
    return true;
}

void DiceController::onFrame() {
    double wake = 0;
    // Asked before the label is updated, because the test compares the clock with shownSecond_; a
    // frame that changes the text therefore runs the steps as well.
    const bool idle = idleUntil(wake);
    if (timeDisplay) {
        // The text changes once a second; it is written only then.
        const float elapsed = std::max(0.0f, engine().now() - sceneStartTime);
        const int second = static_cast<int>(std::floor(elapsed));
        if (second != shownSecond_ || timeDisplay->text->empty()) {
            shownSecond_ = second;
            timeDisplay->text = elapsedTimeText(elapsed);
        }
    }
    // Idle, no step has anything to do now (idleUntil answers for all nine, as it does for the
    // frames that rest): half of a four-computer match's frames, each throw's first second
    // and the waits between moves.
    if (idle) return restUntil(wake);
    // The nine steps, always all of them and in this order; each returns at once until the
    // fields say its moment has come, and may set what a later step of this frame tests.
    StopFireWorks();
    RollDice();
    // May set diceStopped and the final currentValue, which PlaySixSound tests next, so a six is
    // heard in the very frame the die is found at rest.
    SetdiceStopped();
    PlaySixSound();
    ShowValidPiecestoMove();
    Perform_move();
    Gameover();
    PassTurnWithoutMove();
    MoveAllBeatenPlayerToHome();
}

// Mixes the last throw's value with the current turn's out flag, so the message methods also check
// that whosturn is still throwerTurn. whosturn must be 1 to 4, as it forms the index.
bool DiceController::earnsBonusThrow() const {
    return rules::earnsBonusThrow(currentValue, isEnteringPlay,
                                  isPlayerOutofGame[static_cast<size_t>(whosturn - 1)]);
}

// Returns a snapshot: later changes to the fields or pieces do not reach it, so take a new one
// after changing them.
rules::GameState DiceController::rulesState(PieceLookup lookup) const {
    const MatchConfig& cfg = config();
    rules::GameState s;
    s.whosturn = whosturn;
    s.round = NoOfTurnsVal_int;
    s.out = isPlayerOutofGame;
    s.finishers = finishers;
    s.numPlayers = cfg.NumPlayers;
    for (int p = 1; p <= 4; ++p) {
        const size_t row = static_cast<size_t>(p - 1);
        s.takesPart[row] = cfg.p_types[row] != MenuPlayerType::None;
        // Players and pieces count from 1, clones from 0: piece 2 of player 3 is clones[2][1] and
        // goes to s.at({3, 2}). A piece not found leaves its entry as GameState initialised it.
        for (int k = 1; k <= 4; ++k) {
            const PlayerPiece* pp = nullptr;
            if (lookup == PieceLookup::byName) {
                pp = turn::findPiece(engine(), p, k);
            } else if (const SceneObject* o = clones[row][static_cast<size_t>(k - 1)]) {
                pp = o->getComponent<PlayerPiece>();
            }
            if (pp) s.at({p, k}) = rules::PieceState{pp->playerScore, pp->positionOnBoard};
        }
    }
    return s;
}

void DiceController::DisplayMessages() {
    // While a move is open the old message stays, so callers must close the move before asking for
    // a new one.
    if (isMoveIncomplete) return;
    const int opt = config().GamePlayOption;
    const std::string player = pl_name[static_cast<size_t>(whosturn - 1)]
                                   ? pl_name[static_cast<size_t>(whosturn - 1)]->text.get()
                                   : "";
    // Turns 3 and 4 use the named form under any option. For turns 1 and 2, an option other than 1
    // or 2 leaves the label unchanged.
    if (whosturn <= 2) {
        if (opt == 1) {
            if (whosturn == 1)
                DisplayMessagesVsCPU("Your turn!", "Your turn again!");
            else
                DisplayMessagesVsCPU("CPU's turn!", "CPU's turn again!");
        } else if (opt == 2) {
            DisplayMessagesMultiplayer(player, "'s turn!", "'s turn again!");
        }
    } else {
        DisplayMessagesMultiplayer(player, "'s turn!", "'s turn again!");
    }
}

void DiceController::DisplayMessagesVsCPU(const std::string& TurnMsg,
                                          const std::string& BonusTurnMsg) {
    if (!whosTurnName) return;
    // throwerTurn is 0 until the first throw, so a game opens with the plain message. After a
    // bonus throw by player 1, "again" appears only if whosturn is still 1.
    const bool bonus = earnsBonusThrow() && whosturn == throwerTurn;
    whosTurnName->text = bonus ? BonusTurnMsg : TurnMsg;
}

void DiceController::DisplayMessagesMultiplayer(const std::string& Player,
                                                const std::string& TurnMsg,
                                                const std::string& BonusTurnMsg) {
    if (!whosTurnName) return;
    const bool bonus = earnsBonusThrow() && whosturn == throwerTurn;
    whosTurnName->text = Player + (bonus ? BonusTurnMsg : TurnMsg);
}

// ReachedGoal57 moves the start time forward with each goal, which extends the show: a goal at 40
// lets it run until 45. Later full frames repeat the stop.
void DiceController::StopFireWorks() {
    if (engine().now() < fireWorksStarttime + 5) return;
    if (fireworks2)
        if (auto* ps = fireworks2->getComponent<ParticleSystem>()) ps->stop();
}

}  // namespace ludo
