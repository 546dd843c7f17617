#pragma once
// The more-games panels: buttons that open store pages of other board games and of all of them.
// `MoreGames` picks its panel and its all-games page by the build's store platform;
// `MoreGamesIOS` and `MoreGames_Amazon` serve a panel fixed to one store. Every operation is
// an entry point for a button: it plays the click, then hands a page to the platform and does
// not wait for it.
#include "platform/audio.hpp"
#include "platform/component.hpp"
#include "promo/store_links.hpp"

namespace ludo {

class SceneObject;

// What the three components share: the click, the panel, and the pages of four board games in
// one store.
template <class Derived, promo::Store S>
class MoreGamesLinks : public ComponentOf<Derived> {
  public:
    ClipRef buttonClick;
    SceneObject* Panel_moreGames = nullptr;

    void URLchess() { openGame(promo::SiblingGame::Chess); }
    void URLcheckers() { openGame(promo::SiblingGame::Checkers); }
    void URLbackgammon() { openGame(promo::SiblingGame::Backgammon); }
    void URLsnakesAndLadders() { openGame(promo::SiblingGame::SnakesAndLadders); }

  protected:
    // Plays buttonClick once on the component's own audio source.
    void click() const;
    void openGame(promo::SiblingGame g);
    void openPage(const std::string& url);
};

// A panel fixed to one store: shown and hidden without holding the game's throws.
template <class Derived, promo::Store S>
class FixedStoreMoreGames : public MoreGamesLinks<Derived, S> {
  public:
    void Show_Panel_moreGames();
    void Close_Panel_moreGames();
    // The store's page of all board games.
    void URLmoreGames();
};

class MoreGames : public MoreGamesLinks<MoreGames, promo::Store::GooglePlay> {
  public:
    // Panel_moreGames is the panel in use, chosen in onBegin from these.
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
};

class MoreGamesIOS : public FixedStoreMoreGames<MoreGamesIOS, promo::Store::AppStore> {
  public:
    void URLdominoes() { openGame(promo::SiblingGame::Dominoes); }
};

class MoreGames_Amazon : public FixedStoreMoreGames<MoreGames_Amazon, promo::Store::Amazon> {};

}  // namespace ludo
