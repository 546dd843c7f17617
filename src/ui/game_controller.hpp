#pragma once
// The game scene's panel controller, on the object "GameController": instructions, settings,
// scoreboard, credits and the confirmation before a restart or a return to the menu. While
// any of its panels covers the board it holds the configuration's PanelActive.
#include <cstdint>

#include "engine/game_screen.hpp"
#include "match/match_config.hpp"
#include "platform/audio.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class Animator;
class Label;
class SceneObject;

class GameController : public ComponentOf<GameController, GameScreen> {
  public:
    SceneObject* MainCamera = nullptr;
    SceneObject* PanelPlayersName = nullptr;
    SceneObject* SettingsButtonGame = nullptr;
    SceneObject* SettingsPanel = nullptr;
    SceneObject* CreditsPanel = nullptr;
    SceneObject* InstructionPanel = nullptr;
    SceneObject* buttonScorecard = nullptr;
    SceneObject* ScoreBoardP2 = nullptr;
    SceneObject* ScoreBoardP3 = nullptr;
    SceneObject* ScoreBoardP4 = nullptr;
    SceneObject* ScoreBoardP5 = nullptr;
    SceneObject* ScoreBoardP6 = nullptr;
    Animator* board = nullptr;
    ClipRef pop1;
    SceneObject* DC = nullptr;
    int32_t restartOrGoback = 0;
    SceneObject* confirmPanel = nullptr;
    bool isCameraRotatedOnce = false;
    Vec3 scale{1, 1, 1};

    // Settings panel controls.
    SceneObject* GameSpeedslider = nullptr;
    SceneObject* MusicVolumeScrollbar = nullptr;
    SceneObject* SoundVolumeScrollbar = nullptr;
    SceneObject* MImage_off = nullptr;
    SceneObject* SImage_off = nullptr;
    Label* gameSpeedIntText = nullptr;

    void onCreate() override;
    void onBegin() override;

    void Blink_Board();
    void ShowInstructions();
    void HideInstructions();
    void HideInstructions3D();
    void ShowScoreBoard();
    void HideScoreBoard();
    void ShowSettingsPanel();
    void HideSettingsPanel();
    void ShowCredits();
    void HideCredits();
    void ShowConfirmPanel(int32_t ROGB);
    void Confirm_Yes();
    void Confirm_No();

    void ToggleMusic();
    void ToggleSound();
    void MusicVolume(float vol);
    void SoundVolume(float vol);
    void SliderGameSpeed(float GS);

    // The advert pacing before a scene is left: shows an interstitial, if one has loaded, at
    // the first call of a run and then at most once per AdInterval.
    void DisplayAd();

    MatchConfig& config() const;

  private:
    void click();
    AudioSource* ownSource() const;
    AudioSource* musicSource() const;
    AudioSource* turnEngineSource() const;
};

// Shortest decimal text of a float: 4 for 4.0, 0.45 for 0.45f.
std::string shortDecimal(float v);

}  // namespace ludo

namespace ludo {

// With only computer players at the table nobody can tap "Play" or "Continue": the opening
// instructions and the scoreboard that a finisher opens close themselves after a while, so the
// match plays on to its end.
class ScoreboardAutoContinue : public ComponentOf<ScoreboardAutoContinue> {
  public:
    float delay = 3;
    void onFrame() override;

  private:
    float instructionsAt_ = -1;
    float openedAt_ = -1;
    bool instructionsClosed_ = false;
    // Its object's controller, once found (a component stays on its object for life); a copy,
    // on another object, looks for its own.
    struct Found {
        GameController* controller = nullptr;
        Found() = default;
        Found(const Found& /*other*/) {}
        Found& operator=(const Found&) = delete;
    } found_;
};

}  // namespace ludo
