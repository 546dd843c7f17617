#pragma once
// The turn engine: one per game scene, on the object "DiceHand". It holds the whole state of a
// game in plain fields and drives it by polling: every frame runs nine steps in a fixed order,
// each acting only once the fields say its moment has come. What the rules decide it asks the
// rules core (rules/core.hpp) over a GameState taken from these fields and the pieces; what it
// does itself is show it: labels, tweens, cameras, sounds, particles and the scene objects.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "match/match_config.hpp"
#include "platform/audio.hpp"
#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "rules/core.hpp"

namespace ludo {

class Animator;
class AudioSource;
class Button;
class Camera;
class GameScreen;
class Label;
class PlayerPiece;
class SceneObject;

// "mm:ss" of the engine time, minutes growing past 99.
std::string elapsedTimeText(float seconds);

class DiceController : public ComponentOf<DiceController> {
  public:
    // Turn state.
    int32_t whosturn = 1;
    std::array<bool, 4> isPlayerOutofGame{};
    bool isReadyToRollDiceAgain = true;
    bool isMoveIncomplete = false;
    bool diceStopped = false;
    bool isItOkToShowValidPieces = false;
    bool ValidMovesChecked = false;
    bool isPeiceSelected = false;
    bool isEnteringPlay = false;
    bool sixplayedOnce = false;
    bool TurnComplete = false;
    float TurnCompleteTime = 0;
    int32_t availableCount = 4;
    bool gameOver = false;
    int32_t NoOfTurnsVal_int = 1;
    int32_t outofgame_count = 0;
    bool gameOverTextAnimStarted = false;

    // Die and throw.
    int32_t currentValue = 0;
    float startTime = 0;
    int32_t pl_type = 0;  // a MenuPlayerType value; 0 until the first frame
    SceneObject* Dice = nullptr;
    std::string diceClone = "diceClone";
    Vec3 direction{0, 0, 0};
    int32_t diceSpeed = 50;
    Camera* maincamera = nullptr;
    std::array<SceneObject*, 6> img_DiceNum{};  // img_DiceNum1 .. img_DiceNum6
    Animator* bonusTurn = nullptr;

    // Move in progress.
    SceneObject* playerGameObject = nullptr;
    PlayerPiece* PlayerScoreComponent = nullptr;
    int32_t stepsCompleted = 0;
    float nextMoveTime = 0;
    float moveRateForBeatenPieces = 0.05f;
    std::vector<int32_t> validMoves;
    std::vector<SceneObject*> BeatenPieces;
    bool isSomePiecesBeaten = false;

    // Pieces.
    std::array<std::array<SceneObject*, 4>, 4> clones{};
    std::array<std::array<Vec3, 4>, 4> SpawnerPL{};
    std::array<Vec3, 4> SpawnerPosAblue{}, SpawnerPosCred{}, SpawnerPosDyellow{},
        SpawnerPosBgreen{};
    std::array<SceneObject*, 4> PrefabPlayer{};

    // Names and labels.
    std::array<std::string, 5> pnames{"player1", "player2", "player3", "player4", "player5"};
    std::array<Label*, 4> pl_name{};
    Label* whosTurnName = nullptr;
    Label* timeDisplay = nullptr;
    Label* NoOfTurnsVal = nullptr;

    // Scoreboard and end of game.
    SceneObject* GC = nullptr;
    GameScreen* GC_script = nullptr;  // the GameController's part the turn engine reads
    SceneObject* ScoreBoardPanel = nullptr;
    std::array<Label*, 5> Rank{};
    std::array<Label*, 5> Round{};
    Button* buttonContinue = nullptr;
    Button* buttonPlayAgain = nullptr;
    SceneObject* fireworks2 = nullptr;
    float fireWorksStarttime = 0;
    int32_t GamePlayOption = 0;
    SceneObject* SettingsButtonGame = nullptr;

    // Camera mode.
    Camera* MCamera = nullptr;
    SceneObject* PanelPlayersName = nullptr;
    SceneObject* img_check1_single = nullptr;
    SceneObject* img_check2_multi = nullptr;

    // Clips, played as one-shots on the audio source of "DiceHand".
    ClipRef GotSix, moveSound, Hundred, allreachedgoal, playerbeatenSound, pop1;

    // Lifecycle.
    void onCreate() override;
    void onBegin() override;
    void onFrame() override;

    // Turn messages and fireworks.
    void DisplayMessages();
    void StopFireWorks();

    // The throw.
    void RollDice();
    void SetdiceStopped();
    void PlaySixSound();
    void UpdateDiceNumber();
    void AddRigidBodies();
    void DestroyPiecesRigidBodies();

    // Moves.
    void ShowValidPiecestoMove();
    void SelectPieceToMove(const std::string& pieceName);
    int32_t GetBestMove();
    void Perform_move();
    void SelectCameraView(bool multicameraMode);
    void MoveAllBeatenPlayerToHome();
    bool CheckifOpponentPiecesBeaten_V2();
    bool CheckIfOwnPiecesBeaten_V2();
    int32_t GetCountOfPiecesAtBoardPosition(int32_t p_num);
    int32_t GetCountOfPiecesAtStartBoardPosition(int32_t p_num);
    void ReachedGoal57();
    void Gameover();
    void PassTurn();
    void PassTurnWithoutMove();
    void AdjustPieces();

    // Turn number of the participant who made the current throw; the bonus form of the turn
    // message is shown only while the turn is still theirs.
    int32_t throwerTurn = 0;

    // When this game scene began: the elapsed-time label counts from here, so that a new game
    // opens at 00:00 (the engine clock itself runs on across loads).
    float sceneStartTime = 0;

    // The participants who finished, in order, with their places and rounds.
    std::vector<rules::Finisher> finishers;

    // The game as the rules see it. The pieces are those on the board, found by their names
    // (the counts on cells, the goal, the throw without a move), or the colours' pieces as they
    // were created (the marking and the computer's choice look at those).
    enum class PieceLookup { byName, created };
    rules::GameState rulesState(PieceLookup lookup = PieceLookup::byName) const;

    // The configuration this game reads and writes.
    MatchConfig& config() const;
    AudioSource* audioSource() const;

  private:
    // The end-of-move sequence, started by the last step of a walk.
    Sequence waitAndTurnOffPlayrerCam();
    void DisplayMessagesVsCPU(const std::string& TurnMsg, const std::string& BonusTurnMsg);
    void DisplayMessagesMultiplayer(const std::string& Player, const std::string& TurnMsg,
                                    const std::string& BonusTurnMsg);
    // The throw just played earns another one (a six, or a six that brought a piece out).
    bool earnsBonusThrow() const;
    // Whether a frame now would return from every step at once and write no label, and until
    // when at least that holds while no other code changes the game (see Component::restUntil).
    bool idleUntil(double& wake);
    int shownSecond_ = -1;
    Engine::NamedLookup die_{""};
};

}  // namespace ludo
