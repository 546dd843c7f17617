/*
 * Runs the in-game interface of a match: it opens and closes the panels, applies the sound, music
 * and speed controls, and loads the next scene after a restart or a return to the menu. Panel
 * methods set the shared flag PanelActive in MatchConfig, and several call each other, so the last
 * write to it decides. Settings kept in MatchConfig are written by the control handlers and read
 * back in onBegin when a scene starts. ScoreboardAutoContinue, at the end, presses the same hide
 * methods by timer in matches without a human player.
 */
#include "ui/game_controller.hpp"

#include <fmt/format.h>

#include <cmath>

#include "ads/mobile_ads.hpp"
#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "presentation/scene_behaviours.hpp"

namespace ludo {

namespace {
// Null objects are skipped, so callers can pass optional scene references unchecked.
void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

std::string shortDecimal(float v) {
    // The fewest digits that read back as the same float.
    for (int digits = 0; digits < 9; ++digits) {
        std::string s = fmt::format("{:.{}f}", v, digits);
        if (std::strtof(s.c_str(), nullptr) == v) return s;
    }
    // Reached by values that eight decimals can't reproduce, such as 1e-10f, and by NaN, which
    // never equals itself.
    return fmt::format("{}", v);
}

MatchConfig& GameController::config() const {
    return engine().service<MatchConfig>();
}

AudioSource* GameController::ownSource() const {
    return object().getComponent<AudioSource>();
}

// Looked up by name on each call; null when the scene has no "Music" object or it has no audio
// source, so callers must check.
AudioSource* GameController::musicSource() const {
    SceneObject* m = engine().find("Music");
    return m ? m->getComponent<AudioSource>() : nullptr;
}

AudioSource* GameController::turnEngineSource() const {
    return DC ? DC->getComponent<AudioSource>() : nullptr;
}

void GameController::click() {
    if (auto* s = ownSource(); s && pop1) s->playOneShot(pop1);
}

// Picks the score board for the player count before the other methods use ScoreBoardPanel. A count
// outside 2 to 6 leaves the field as it was.
void GameController::onCreate() {
    MatchConfig& cfg = config();
    switch (cfg.PlayersCount) {
        case 2:
            ScoreBoardPanel = ScoreBoardP2;
            break;
        case 3:
            ScoreBoardPanel = ScoreBoardP3;
            break;
        case 4:
            ScoreBoardPanel = ScoreBoardP4;
            break;
        case 5:
            ScoreBoardPanel = ScoreBoardP5;
            break;
        case 6:
            ScoreBoardPanel = ScoreBoardP6;
            break;
        default:
            break;
    }
    buttonPlayAgain = ScoreBoardPanel ? ScoreBoardPanel->findChild("ButtonPlayAgain") : nullptr;
    // Two-player matches have no scorecard button and never look up a continue button;
    // HideScoreBoard tests for the same limit.
    if (cfg.PlayersCount < 3) {
        show(buttonScorecard, false);
    } else {
        buttonContinue = ScoreBoardPanel ? ScoreBoardPanel->findChild("ButtonContinue") : nullptr;
        show(buttonScorecard, true);
    }
}

void GameController::onBegin() {
    MatchConfig& cfg = config();
    const Screen s = engine().screen();
    const float ratio = static_cast<float>(s.width) / static_cast<float>(s.height);
    engine().log().write("screenRatio = " + shortDecimal(ratio));
    engine().log().write(fmt::format("screen width = {}", s.width));
    engine().log().write(fmt::format("screen height = {}", s.height));
    Camera* cam = MainCamera ? MainCamera->getComponent<Camera>() : nullptr;
    // Width over height, so tall narrow screens land here: 1080 x 2400 gives 0.45 and the wider
    // view, while 1080 x 1920 gives 0.5625 and keeps 60 degrees.
    if (ratio < 0.51f) {
        if (cam) cam->fieldOfView = 70;
        scale = Vec3(0.8179992f);
        if (PanelPlayersName) PanelPlayersName->transform().setLocalScale(scale);
    } else if (cam) {
        cam->fieldOfView = 60;
    }
    show(SettingsButtonGame, false);
    if (MobileAdsScript* ads = findAdComponent(engine())) {
        ads->RequestBanner();
        ads->RequestInterstitial();
    }
    // The music's mute and volume are read from its own source, whereas the effects' settings come
    // from MatchConfig and are applied to this object's source below.
    AudioSource* music = musicSource();
    show(MImage_off, music && music->mute());
    show(SImage_off, cfg.isSoundMuted);
    if (gameSpeedIntText) gameSpeedIntText->text = std::to_string(cfg.gameSpeed_int);
    if (GameSpeedslider)
        if (auto* sl = GameSpeedslider->getComponent<Slider>())
            sl->setValue(static_cast<float>(cfg.gameSpeed_int));
    if (SoundVolumeScrollbar)
        if (auto* sb = SoundVolumeScrollbar->getComponent<Scrollbar>()) sb->setValue(cfg.Sound_vol);
    if (MusicVolumeScrollbar && music)
        if (auto* sb = MusicVolumeScrollbar->getComponent<Scrollbar>())
            sb->setValue(music->volume());
    if (AudioSource* own = ownSource()) {
        own->setMute(cfg.isSoundMuted);
        own->setVolume(cfg.Sound_vol);
    }
    // A match starts with the flag set; closing a panel, such as the instructions, clears it.
    cfg.PanelActive = true;
}

// Flips the state instead of setting it, so each call that opens the instructions needs one
// matching call that closes them.
void GameController::Blink_Board() {
    if (board) board->setBool("isBlinking", !board->getBool("isBlinking"));
}

void GameController::ShowInstructions() {
    click();
    show(SettingsPanel, false);
    show(InstructionPanel, true);
    show(confirmPanel, false);
    show(ScoreBoardPanel, false);
    show(SettingsButtonGame, false);
    config().PanelActive = true;
    Blink_Board();
}

void GameController::HideInstructions() {
    click();
    show(InstructionPanel, false);
    config().PanelActive = false;
    Blink_Board();
}

void GameController::HideInstructions3D() {
    click();
    show(PanelPlayersName, true);
    show(InstructionPanel, false);
    config().PanelActive = false;
    Blink_Board();
    show(SettingsButtonGame, true);
    // The camera moves to its board view only on the first close. The orbit component is switched
    // off before the one-second tweens start, and without a camera the flag stays false.
    if (isCameraRotatedOnce || !MainCamera) return;
    if (auto* orbit = MainCamera->getComponent<RotateCam_Game>()) orbit->setEnabled(false);
    Transform& t = MainCamera->transform();
    engine().tweens().moveLocal(t, {103, 172.65f, 209}, 1);
    engine().tweens().rotateLocal(t, {90, 0, 180}, 1);
    isCameraRotatedOnce = true;
}

void GameController::ShowScoreBoard() {
    click();
    // Clears PanelActive as a side effect, so the flag must be set again after this call.
    // HideCredits plays no click, which keeps it to one here.
    HideCredits();
    show(ScoreBoardPanel, true);
    show(confirmPanel, false);
    show(InstructionPanel, false);
    show(SettingsPanel, false);
    show(SettingsButtonGame, false);
    config().PanelActive = true;
}

void GameController::HideScoreBoard() {
    click();
    show(ScoreBoardPanel, false);
    if (config().PlayersCount > 2) show(buttonContinue, false);
    show(buttonPlayAgain, false);
    config().PanelActive = false;
    show(SettingsButtonGame, true);
}

void GameController::ShowSettingsPanel() {
    click();
    show(InstructionPanel, false);
    show(SettingsPanel, true);
    config().PanelActive = true;
}

void GameController::HideSettingsPanel() {
    click();
    show(SettingsPanel, false);
    config().PanelActive = false;
}

void GameController::ShowCredits() {
    // Also plays the click, shows the settings button and clears PanelActive, hence the assignment
    // at the end.
    HideScoreBoard();
    show(CreditsPanel, true);
    config().PanelActive = true;
}

void GameController::HideCredits() {
    show(CreditsPanel, false);
    config().PanelActive = false;
}

// ROGB is 1 to reload the game and 2 to go to the menu. After the game is over there is nothing to
// lose, so the scene loads at once; otherwise the choice waits in restartOrGoback for Confirm_Yes.
void GameController::ShowConfirmPanel(int32_t ROGB) {
    click();
    show(SettingsPanel, false);
    show(SettingsButtonGame, false);
    auto* dc = DC ? DC->getComponent<DiceController>() : nullptr;
    if (dc && dc->gameOver) {
        DisplayAd();
        if (ROGB == 2) engine().loadScene("Menu_Ludo");
        if (ROGB == 1) engine().loadScene("LudoGame");
        return;
    }
    restartOrGoback = ROGB;
    show(confirmPanel, true);
    show(ScoreBoardPanel, false);
    show(InstructionPanel, false);
    config().PanelActive = true;
}

void GameController::Confirm_Yes() {
    config().PanelActive = false;
    click();
    DisplayAd();
    if (restartOrGoback == 2) engine().loadScene("Menu_Ludo");
    if (restartOrGoback == 1) engine().loadScene("LudoGame");
}

void GameController::Confirm_No() {
    config().PanelActive = false;
    click();
    show(confirmPanel, false);
    show(SettingsButtonGame, true);
}

// Without a music source nothing happens, not even the click. The icon follows the source's new
// state.
void GameController::ToggleMusic() {
    AudioSource* m = musicSource();
    if (!m) return;
    if (pop1) m->playOneShot(pop1);
    m->setMute(!m->mute());
    show(MImage_off, m->mute());
}

void GameController::ToggleSound() {
    AudioSource* own = ownSource();
    if (!own) return;
    if (pop1) own->playOneShot(pop1);
    own->setMute(!own->mute());
    // The dice controller's source copies this object's new state rather than toggling itself, so
    // the two can't drift apart. MatchConfig keeps it for the next onBegin.
    if (AudioSource* te = turnEngineSource()) te->setMute(own->mute());
    config().isSoundMuted = own->mute();
    show(SImage_off, config().isSoundMuted);
}

// The argument is ignored; the value is read from the scrollbar itself, as in SoundVolume.
void GameController::MusicVolume(float) {
    AudioSource* m = musicSource();
    auto* sb = MusicVolumeScrollbar ? MusicVolumeScrollbar->getComponent<Scrollbar>() : nullptr;
    if (m && sb) m->setVolume(sb->value());
}

void GameController::SoundVolume(float) {
    auto* sb = SoundVolumeScrollbar ? SoundVolumeScrollbar->getComponent<Scrollbar>() : nullptr;
    if (!sb) return;
    const float v = sb->value();
    if (AudioSource* own = ownSource()) own->setVolume(v);
    config().Sound_vol = v;
    if (AudioSource* te = turnEngineSource()) te->setVolume(v);
}

void GameController::SliderGameSpeed(float GS) {
    MatchConfig& cfg = config();
    // The fraction is dropped, and the step picks the table entry one below it: 3 gives
    // kSpeeds[2], 0.35. A step outside 1 to 6 is still stored but leaves gamespeed unchanged.
    cfg.gameSpeed_int = static_cast<int32_t>(GS);
    if (gameSpeedIntText) gameSpeedIntText->text = shortDecimal(GS);
    static constexpr float kSpeeds[6] = {0.55f, 0.45f, 0.35f, 0.25f, 0.15f, 0.05f};
    if (cfg.gameSpeed_int >= 1 && cfg.gameSpeed_int <= 6)
        cfg.gamespeed = kSpeeds[cfg.gameSpeed_int - 1];
    engine().log().write("gameSpeed_int = " + std::to_string(cfg.gameSpeed_int));
    engine().log().write("gamespeed = " + shortDecimal(cfg.gamespeed));
}

// Only reads AdCount and AdTime. With an interval of 180 and AdTime at 100, calls before 280
// return without an advert and a call at 280 goes through.
void GameController::DisplayAd() {
    const MatchConfig& cfg = config();
    // The first interstitial of a run is not held back; later ones come at most once an interval.
    if (cfg.AdCount != 0 && engine().now() < cfg.AdTime + cfg.AdInterval) return;
    engine().log().write("Displaying ads");
    if (MobileAdsScript* ads = findAdComponent(engine())) ads->ShowInterstitial();
}

}  // namespace ludo

namespace ludo {

// Two timers in sequence: one closes the instructions once, the other closes each score board
// opened during play. A negative start time means that the timer isn't running.
void ScoreboardAutoContinue::onFrame() {
    if (!found_.controller) found_.controller = object().getComponent<GameController>();
    GameController* gc = found_.controller;
    if (!gc || !gc->ScoreBoardPanel) return rest();
    const MatchConfig& cfg = gc->config();
    // A single human among the player types turns the automatic closing off.
    for (auto t : cfg.p_types)
        if (t == MenuPlayerType::Human) return rest();
    // While the instructions wait to be closed, the score board isn't looked at. After the timed
    // close, instructionsClosed_ keeps this branch from running again, so instructions opened
    // later stay open.
    if (!instructionsClosed_ && gc->InstructionPanel && gc->InstructionPanel->activeInHierarchy()) {
        if (instructionsAt_ >= 0 && engine().now() < instructionsAt_ + delay)
            return restUntil(instructionsAt_ + delay);
        if (instructionsAt_ < 0) instructionsAt_ = engine().now();
        if (engine().now() >= instructionsAt_ + delay) {
            instructionsClosed_ = true;
            gc->HideInstructions3D();
        }
        return;
    }
    auto* dc = gc->DC ? gc->DC->getComponent<DiceController>() : nullptr;
    // Once the game is over the board no longer counts as open, so the final result stays on
    // screen.
    const bool open = gc->ScoreBoardPanel->activeInHierarchy() && dc && !dc->gameOver;
    if (!open) {
        if (openedAt_ < 0) rest();
        // Resetting the start gives the next opening its full delay.
        openedAt_ = -1;
        return;
    }
    if (openedAt_ >= 0 && engine().now() < openedAt_ + delay) return restUntil(openedAt_ + delay);
    if (openedAt_ < 0) openedAt_ = engine().now();
    // The first frame that sees the board open only notes the time, unless the delay is zero. With
    // a delay of 2 and an opening seen at 10, the board closes on the first frame at 12 or later.
    if (engine().now() >= openedAt_ + delay) {
        openedAt_ = -1;
        gc->HideScoreBoard();
    }
}

}  // namespace ludo
