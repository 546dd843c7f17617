#pragma once
// The menu scene's controller, on the object "MenuController": the main menu, the choice of
// who plays each colour (a person, the computer or nobody), the names of the people, the
// player-count choice, the settings and the start of a game. Its operations are what the menu's
// controls call; the scene decides which control calls which.
#include <array>
#include <cstdint>
#include <string>

#include "match/match_config.hpp"
#include "platform/audio.hpp"
#include "platform/component.hpp"

namespace ludo {

class InputField;
class Label;
class SceneObject;

class MenuController : public ComponentOf<MenuController> {
  public:
    using Player_type = MenuPlayerType::Value;
    enum class Platform : int32_t { Android = 1, Amazon = 2, IOS = 3 };

    std::array<SceneObject*, 4> ChoosePlayerPiece{};
    SceneObject* Panel_BGWorldSpace = nullptr;
    int32_t player_ct = 0;
    int32_t hum_player_ct = 0;
    std::array<InputField*, 4> inputName{};
    std::array<Label*, 4> TextPlayername{};
    SceneObject* Button_human = nullptr;
    SceneObject* Button_cpu = nullptr;
    SceneObject* Button_none = nullptr;
    SceneObject* Panel_choose = nullptr;
    SceneObject* Panel_PlayerNames = nullptr;
    SceneObject* Panel_PlayerTypes = nullptr;
    SceneObject* Panel_MainMenu = nullptr;
    Platform platform_Inspector = Platform::Android;
    float AdInterval_Inspector = 0;  // seconds
    SceneObject* img_check2 = nullptr;
    SceneObject* img_check3 = nullptr;
    SceneObject* img_check4 = nullptr;
    SceneObject* panel_multiplayer = nullptr;
    SceneObject* panel_settings = nullptr;
    SceneObject* MainMenuButtonPanel = nullptr;
    InputField* inP1Name = nullptr;
    InputField* inP2Name = nullptr;
    InputField* inP3Name = nullptr;
    InputField* inP4Name = nullptr;
    Label* inP1NamePH = nullptr;
    Label* inP2NamePH = nullptr;
    Label* inP3NamePH = nullptr;
    Label* inP4NamePH = nullptr;
    ClipRef buttonClick;
    SceneObject* MImage_off = nullptr;
    SceneObject* SImage_off = nullptr;
    SceneObject* MusicVolumeScrollbar = nullptr;
    SceneObject* SoundVolumeScrollbar = nullptr;
    int32_t currentPlayerBeingchosen = 0;
    std::array<Label*, 4> pType{};
    std::array<SceneObject*, 4> Ppanel{};
    Label* Text_select2players = nullptr;
    Label* Text_select1human = nullptr;
    Label* ChooseInstrText = nullptr;
    SceneObject* nextButton = nullptr;
    SceneObject* panel_moreGames = nullptr;
    std::array<SceneObject*, 4> ptypeImage{};
    // Sprites, by the name they are registered under.
    std::string IconHuman = "icon_human";
    std::string IconCPU = "icon_cpu";
    std::string IconNone = "icon_none";

    void onCreate() override;
    void onBegin() override;
    // The whole of it is the menu's advert pacing.
    void onFrame() override;

    void Show_PlayerTypes_panel();
    void Hide_PlayerTypes_panel();
    void ShowChoosePlayer(int32_t p);
    void SetHuman();
    void SetCPU();
    void SetNone();
    void SetStartButton();
    void ShowPanel_PlayerNames();
    void HidePanel_PlayerNames();
    void Start_Game();
    void ShowMultiplayerPanel();
    void close_panel_Multiplayer();
    void SelectNoPlayers(int32_t N);
    void BeginMultiplayer();
    void Single_Player();
    void ShowSettings();
    void close_panel_settings();
    void Settings_OK();

    void ToggleMusic();
    void ToggleSound();
    void MusicVolume(float vol);
    void SundVolume(float vol);

    // Opens the Google Play page of all board games (without a click).
    void AllGames();

    MatchConfig& config() const;

    // The longest name kept, in characters (code points).
    static constexpr int kNameLength = 16;

  private:
    void click();
    void setType(Player_type type);
    AudioSource* ownSource() const;
    AudioSource* musicSource() const;
    std::array<InputField*, 4> settingsNameFields() const {
        return {inP1Name, inP2Name, inP3Name, inP4Name};
    }
    std::array<Label*, 4> settingsNamePlaceholders() const {
        return {inP1NamePH, inP2NamePH, inP3NamePH, inP4NamePH};
    }
};

// A typed name as it is kept: what the field holds without the spaces at its ends, or empty
// when nothing is left (the name in force then stays).
std::string typedName(const InputField* field);

}  // namespace ludo
