/*
 * Turns the menu's button presses into panel switches and into choices kept in the MatchConfig
 * service, which the LudoGame scene is then started with. onCreate copies the inspector's values
 * into that config, and onBegin goes the other way, filling controls, names and icons from it. The
 * two player counts are derived from the config's p_types: onBegin counts them afresh, setType
 * adjusts them with each change, and SetStartButton decides from them whether the player may go
 * on. ShowChoosePlayer has to run before setType, because it records which colour the next choice
 * is for.
 */
#include "ui/menu_controller.hpp"

#include "ads/mobile_ads.hpp"
#include "platform/engine.hpp"
#include "platform/text.hpp"
#include "platform/tween_animation.hpp"
#include "platform/ui.hpp"
#include "promo/store_links.hpp"

namespace ludo {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGray{0.5f, 0.5f, 0.5f, 1};
constexpr Color kRed{1, 0, 0, 1};

// Scene parts are plain pointers that may be unset, so this and the helpers below skip a null
// object, and callers need no checks of their own.
void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

void setImageColor(SceneObject* o, Color c) {
    if (!o) return;
    if (auto* img = o->getComponent<Image>()) img->color = c;
}

void setSprite(SceneObject* o, const std::string& sprite) {
    if (!o) return;
    if (auto* img = o->getComponent<Image>()) img->sprite = sprite;
}

Scrollbar* scrollbarOf(SceneObject* o) {
    return o ? o->getComponent<Scrollbar>() : nullptr;
}

// Calm: the label stops blinking and is white again.
void calm(Engine& e, Label* l) {
    if (!l) return;
    // The blinking loops without end, so it has to be paused or it would write over the white set
    // next.
    e.tweens().pauseAll(l);
    l->color = kWhite;
}

// Alarm: the label blinks between its colour and red.
void alarm(Engine& e, Label* l) {
    if (!l) return;
    e.tweens().labelColor(*l, kRed, 0.1f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
}

// Any value other than Human or CPU gets the "none" icon. The result refers to the controller's
// own string, so it must not outlive the controller.
const std::string& iconFor(const MenuController& mc, MenuPlayerType::Value t) {
    return t == MenuPlayerType::Human ? mc.IconHuman
           : t == MenuPlayerType::CPU ? mc.IconCPU
                                      : mc.IconNone;
}

}  // namespace

std::string typedName(const InputField* field) {
    if (!field) return {};
    // The copy into a new string is made while the temporary from sanitizedLine still exists, so
    // nothing returned refers to it.
    return std::string(trimmed(sanitizedLine(field->text, MenuController::kNameLength)));
}

MatchConfig& MenuController::config() const {
    return engine().service<MatchConfig>();
}

AudioSource* MenuController::ownSource() const {
    return object().getComponent<AudioSource>();
}

// The source is looked up by object name at each call and can be null, so every caller tests it
// first.
AudioSource* MenuController::musicSource() const {
    SceneObject* m = engine().find("Music");
    return m ? m->getComponent<AudioSource>() : nullptr;
}

void MenuController::click() {
    if (auto* s = ownSource(); s && buttonClick) s->playOneShot(buttonClick);
}

void MenuController::onCreate() {
    MatchConfig& cfg = config();
    // The value crosses from one enum to the other by its number, so both must number the
    // platforms alike.
    cfg.platform = static_cast<StorePlatform>(static_cast<int32_t>(platform_Inspector));
    cfg.AdInterval = AdInterval_Inspector;
    // A count outside 2 to 4 leaves all three check marks as the scene set them.
    if (cfg.NumPlayers >= 2 && cfg.NumPlayers <= 4) {
        show(img_check2, cfg.NumPlayers == 2);
        show(img_check3, cfg.NumPlayers == 3);
        show(img_check4, cfg.NumPlayers == 4);
    }
}

void MenuController::onBegin() {
    MatchConfig& cfg = config();
    AudioSource* music = musicSource();
    show(MImage_off, music && music->mute());
    show(SImage_off, cfg.isSoundMuted);
    if (auto* sb = scrollbarOf(SoundVolumeScrollbar)) sb->setValue(cfg.Sound_vol);
    if (auto* sb = scrollbarOf(MusicVolumeScrollbar); sb && music) sb->setValue(music->volume());
    if (AudioSource* own = ownSource()) {
        own->setVolume(cfg.Sound_vol);
        own->setMute(cfg.isSoundMuted);
    }
    // The three arrays share one order, so index i picks the same player's config name, input
    // field and placeholder.
    const std::array<const std::string*, 4> names{&cfg.P1Name, &cfg.P2Name, &cfg.P3Name,
                                                  &cfg.P4Name};
    const auto fields = settingsNameFields();
    const auto placeholders = settingsNamePlaceholders();
    for (size_t i = 0; i < 4; ++i) {
        if (fields[i]) fields[i]->setText(*names[i]);
        if (placeholders[i]) placeholders[i]->text = *names[i];
    }
    // Counted from zero because the config may already hold choices. With Human, CPU, None, None
    // the result is player_ct 2 and hum_player_ct 1.
    player_ct = 0;
    hum_player_ct = 0;
    for (auto t : cfg.p_types) {
        if (t == MenuPlayerType::Human) ++hum_player_ct;
        if (t != MenuPlayerType::None) ++player_ct;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (pType[i]) pType[i]->text = playerTypeName(cfg.p_types[i]);
        setSprite(ptypeImage[i], iconFor(*this, cfg.p_types[i]));
    }
    if (panel_moreGames)
        engine()
            .tweens()
            .moveLocalX(panel_moreGames->transform(), 10, 2)
            .setLoops(-1, LoopType::Yoyo);
}

void MenuController::onFrame() {
    // The wake time is used only when menuAdPacing returns true; otherwise no rest is asked for.
    if (double wake = 0; menuAdPacing(engine(), wake)) restUntil(wake);
}

void MenuController::AllGames() {
    promo::openStorePage(engine(), promo::allGamesPage(promo::Store::GooglePlay));
}

void MenuController::Show_PlayerTypes_panel() {
    click();
    show(Panel_MainMenu, false);
    show(Panel_PlayerTypes, true);
}

void MenuController::Hide_PlayerTypes_panel() {
    click();
    show(Panel_MainMenu, true);
    show(Panel_PlayerTypes, false);
}

void MenuController::ShowChoosePlayer(int32_t p) {
    click();
    // Leaving here keeps the panels and currentPlayerBeingchosen unchanged; only the click has
    // been played.
    if (p < 0 || p > 3) return;  // no such colour
    show(Panel_choose, true);
    show(Panel_BGWorldSpace, true);
    for (int32_t i = 0; i < 4; ++i) show(ChoosePlayerPiece[static_cast<size_t>(i)], i == p);
    static constexpr const char* kTexts[4] = {
        "Choose player type for blue color", "Choose player type for red color",
        "Choose player type for yellow color", "Choose player type for green color"};
    if (ChooseInstrText) ChooseInstrText->text = kTexts[p];
    show(Panel_PlayerTypes, false);
    currentPlayerBeingchosen = p;
    const Player_type t = config().p_types[static_cast<size_t>(p)];
    // The button of the type in force is white and the other two are gray, so a CPU colour opens
    // with only Button_cpu white.
    setImageColor(Button_human, t == MenuPlayerType::Human ? kWhite : kGray);
    setImageColor(Button_cpu, t == MenuPlayerType::CPU ? kWhite : kGray);
    setImageColor(Button_none, t == MenuPlayerType::None ? kWhite : kGray);
}

void MenuController::SetHuman() {
    setType(MenuPlayerType::Human);
}
void MenuController::SetCPU() {
    setType(MenuPlayerType::CPU);
}
void MenuController::SetNone() {
    setType(MenuPlayerType::None);
}

void MenuController::setType(Player_type type) {
    click();
    show(Panel_choose, false);
    show(Panel_BGWorldSpace, false);
    for (SceneObject* piece : ChoosePlayerPiece) show(piece, false);
    show(Panel_PlayerTypes, true);

    MatchConfig& cfg = config();
    // The index stays within 0 to 3 as long as ShowChoosePlayer is what sets it, since it turns
    // other values away before storing them.
    const size_t c = static_cast<size_t>(currentPlayerBeingchosen);
    const Player_type old = cfg.p_types[c];
    Engine& e = engine();
    using T = MenuPlayerType;
    // Each branch handles one change of type; choosing the type already in force matches none and
    // leaves the counts alone. The labels react only when a limit is crossed: going from 1 player
    // to 2 calms the label, from 2 to 3 does nothing, and from 2 back to 1 alarms it.
    if (old == T::None && type == T::Human) {
        ++player_ct;
        ++hum_player_ct;
        if (player_ct == 2) calm(e, Text_select2players);
        if (hum_player_ct == 1) calm(e, Text_select1human);
    } else if (old == T::CPU && type == T::Human) {
        ++hum_player_ct;
        if (hum_player_ct == 1) calm(e, Text_select1human);
    } else if (old == T::None && type == T::CPU) {
        ++player_ct;
        if (player_ct == 2) calm(e, Text_select2players);
    } else if (old == T::Human && type == T::CPU) {
        --hum_player_ct;
        if (hum_player_ct == 0) alarm(e, Text_select1human);
    } else if (old == T::Human && type == T::None) {
        // This change lowers both counts, so it can set off both labels: one human and one CPU
        // become 1 player and 0 humans.
        --player_ct;
        --hum_player_ct;
        if (hum_player_ct == 0) alarm(e, Text_select1human);
        if (player_ct == 1) alarm(e, Text_select2players);
    } else if (old == T::CPU && type == T::None) {
        --player_ct;
        if (player_ct == 1) alarm(e, Text_select2players);
    }
    if (type != T::None) cfg.NumPlayers = player_ct;
    cfg.p_types[c] = type;
    if (pType[c]) pType[c]->text = playerTypeName(type);
    setSprite(ptypeImage[c], iconFor(*this, type));
    // Comes after the counts are updated, because the button's state is worked out from them.
    SetStartButton();
}

void MenuController::SetStartButton() {
    // Two computer players alone give counts of 2 and 0, which is not enough: one person must take
    // part.
    const bool available = player_ct >= 2 && hum_player_ct >= 1;
    if (!nextButton) return;
    if (auto* b = nextButton->getComponent<Button>()) b->interactable = available;
    if (auto* anim = nextButton->getComponent<TweenAnimation>()) anim->setEnabled(available);
}

void MenuController::ShowPanel_PlayerNames() {
    click();
    show(Panel_PlayerNames, true);
    show(Panel_PlayerTypes, false);
    const MatchConfig& cfg = config();
    for (size_t i = 0; i < 4; ++i) show(Ppanel[i], cfg.p_types[i] != MenuPlayerType::None);
    // Numbers the computer players, not the colours: Human, CPU, None, CPU shows "CPU1" at index 1
    // and "CPU2" at index 3.
    int n = 1;
    for (size_t i = 0; i < 4; ++i) {
        const Player_type t = cfg.p_types[i];
        if (inputName[i]) show(&inputName[i]->object(), t == MenuPlayerType::Human);
        if (t == MenuPlayerType::CPU) {
            if (TextPlayername[i]) {
                TextPlayername[i]->text = "CPU" + std::to_string(n);
                show(&TextPlayername[i]->object(), true);
            }
            ++n;
        } else if (TextPlayername[i]) {
            show(&TextPlayername[i]->object(), false);
        }
    }
}

void MenuController::HidePanel_PlayerNames() {
    click();
    show(Panel_PlayerNames, false);
    show(Panel_PlayerTypes, true);
}

void MenuController::Start_Game() {
    click();
    MatchConfig& cfg = config();
    for (size_t i = 0; i < 4; ++i) {
        // A name of nothing but spaces is no name: the one in force stays.
        const std::string name = typedName(inputName[i]);
        if (name.empty()) continue;
        engine().log().write("Inside Start_Game(): pname=" + name);
        cfg.pnames[i] = name;
    }
    engine().loadScene("LudoGame");
}

void MenuController::ShowMultiplayerPanel() {
    click();
    show(panel_multiplayer, true);
    show(MainMenuButtonPanel, false);
}

void MenuController::close_panel_Multiplayer() {
    click();
    show(panel_multiplayer, false);
    show(MainMenuButtonPanel, true);
}

void MenuController::SelectNoPlayers(int32_t N) {
    click();
    // An unsuitable count still clicks but leaves the config and the check marks as they were.
    if (N < 2 || N > 4) return;
    config().NumPlayers = N;
    show(img_check2, N == 2);
    show(img_check3, N == 3);
    show(img_check4, N == 4);
}

void MenuController::BeginMultiplayer() {
    click();
    // NumPlayers is not touched here, so the count last stored in the config applies, whereas
    // Single_Player always sets it to 2.
    config().GamePlayOption = 2;
    engine().loadScene("LudoGame");
}

void MenuController::Single_Player() {
    click();
    config().GamePlayOption = 1;
    config().NumPlayers = 2;
    engine().loadScene("LudoGame");
}

void MenuController::ShowSettings() {
    click();
    show(panel_settings, true);
    show(MainMenuButtonPanel, false);
}

void MenuController::close_panel_settings() {
    click();
    show(panel_settings, false);
    show(MainMenuButtonPanel, true);
}

// Names and sound volume reach the config only here. SundVolume changes just this object's audio
// source, and close_panel_settings stores nothing.
void MenuController::Settings_OK() {
    click();
    MatchConfig& cfg = config();
    const std::array<std::string*, 4> names{&cfg.P1Name, &cfg.P2Name, &cfg.P3Name, &cfg.P4Name};
    const auto fields = settingsNameFields();
    for (size_t i = 0; i < 4; ++i) {
        // As in the names panel, a field left empty (or all spaces) keeps the name it had.
        const std::string name = typedName(fields[i]);
        if (!name.empty()) *names[i] = name;
    }
    if (auto* sb = scrollbarOf(SoundVolumeScrollbar)) cfg.Sound_vol = sb->value();
    show(panel_settings, false);
    show(MainMenuButtonPanel, true);
}

void MenuController::ToggleMusic() {
    AudioSource* m = musicSource();
    if (!m) return;
    // This click plays through the music source, not through click(). The mute state is kept on
    // that source too, where onBegin reads it, and not in the config.
    if (buttonClick) m->playOneShot(buttonClick);
    m->setMute(!m->mute());
    show(MImage_off, m->mute());
}

void MenuController::ToggleSound() {
    AudioSource* own = ownSource();
    if (!own) return;
    if (buttonClick) own->playOneShot(buttonClick);
    own->setMute(!own->mute());
    // The config's copy is what onBegin applies to the source when the menu begins again.
    config().isSoundMuted = own->mute();
    show(SImage_off, config().isSoundMuted);
}

// The argument is ignored and the volume is read from the scrollbar itself; SundVolume does the
// same.
void MenuController::MusicVolume(float) {
    AudioSource* m = musicSource();
    if (auto* sb = scrollbarOf(MusicVolumeScrollbar); m && sb) m->setVolume(sb->value());
}

void MenuController::SundVolume(float) {
    if (auto* sb = scrollbarOf(SoundVolumeScrollbar))
        if (AudioSource* own = ownSource()) own->setVolume(sb->value());
}

}  // namespace ludo
