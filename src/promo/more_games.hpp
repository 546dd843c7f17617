#pragma once
// The more-games panels: buttons that open store pages of other board games and of all of them.
// `MoreGames` picks its panel and its all-games page by the build's store platform;
// `MoreGamesIOS` and `MoreGames_Amazon` serve a panel fixed to one store. Every operation is
// an entry point for a button; a page is handed to the platform and not waited for.
#include "platform/audio.hpp"
#include "platform/component.hpp"

namespace ludo {

class SceneObject;

class MoreGames : public ComponentOf<MoreGames> {
public:
    ClipRef buttonClick;
    SceneObject* Panel_moreGames = nullptr;  // the panel in use; chosen in onBegin
    SceneObject* Panel_moreGamesAndroid = nullptr;
    SceneObject* Panel_moreGamesAmazon = nullptr;
    SceneObject* Panel_moreGamesIOS = nullptr;
    SceneObject* SettingsPanel = nullptr;  // closed when the panel opens from it

    void onBegin() override;
    void Show_Panel_moreGames_Menu();
    void Show_Panel_moreGames();
    void Close_Panel_moreGames();
    // Google Play's page, whatever the platform.
    void URLmoreGames();
    // The all-games page of the build's store.
    void URLmoreGames_Dyn();
    // Google Play pages of other board games.
    void URLchess();
    void URLcheckers();
    void URLbackgammon();
    void URLsnakesAndLadders();

private:
    void click();
};

class MoreGamesIOS : public ComponentOf<MoreGamesIOS> {
public:
    ClipRef buttonClick;
    SceneObject* Panel_moreGames = nullptr;

    void Show_Panel_moreGames();
    void Close_Panel_moreGames();
    void URLmoreGames();
    void URLchess();
    void URLcheckers();
    void URLbackgammon();
    void URLsnakesAndLadders();
    void URLdominoes();

private:
    void click();
};

class MoreGames_Amazon : public ComponentOf<MoreGames_Amazon> {
public:
    ClipRef buttonClick;
    SceneObject* Panel_moreGames = nullptr;

    void Show_Panel_moreGames();
    void Close_Panel_moreGames();
    void URLmoreGames();
    void URLchess();
    void URLcheckers();
    void URLbackgammon();
    void URLsnakesAndLadders();

private:
    void click();
};

}  // namespace ludo
