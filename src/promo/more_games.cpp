#include "promo/more_games.hpp"

#include <fmt/format.h>

#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "promo/store_links.hpp"

namespace ludo {

using promo::SiblingGame;
using promo::Store;

namespace {

void playClick(const Component& c, const ClipRef& clip) {
    if (auto* s = c.object().getComponent<AudioSource>(); s && clip) s->playOneShot(clip);
}

void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

void open(Engine& e, Store s, SiblingGame g) { promo::openStorePage(e, promo::siblingPage(s, g)); }

int platformValue(Engine& e) { return static_cast<int>(e.service<MatchConfig>().platform); }

}  // namespace

void MoreGames::click() { playClick(*this, buttonClick); }

void MoreGames::onBegin() {
    switch (engine().service<MatchConfig>().platform) {
        case StorePlatform::IOS: Panel_moreGames = Panel_moreGamesIOS; break;
        case StorePlatform::Amazon: Panel_moreGames = Panel_moreGamesAmazon; break;
        case StorePlatform::Android: Panel_moreGames = Panel_moreGamesAndroid; break;
        default:
            engine().log().write(fmt::format("More games: no store platform, platform = {}", platformValue(engine())));
    }
}

void MoreGames::Show_Panel_moreGames_Menu() {
    click();
    show(Panel_moreGames, true);
    engine().service<MatchConfig>().PanelActive = true;
}

void MoreGames::Show_Panel_moreGames() {
    click();
    show(SettingsPanel, false);
    show(Panel_moreGames, true);
    engine().service<MatchConfig>().PanelActive = true;
}

void MoreGames::Close_Panel_moreGames() {
    click();
    show(Panel_moreGames, false);
    engine().service<MatchConfig>().PanelActive = false;
}

void MoreGames::URLmoreGames() {
    click();
    promo::openStorePage(engine(), promo::allGamesPage(Store::GooglePlay));
}

void MoreGames::URLmoreGames_Dyn() {
    click();
    const auto store = promo::storeOf(engine().service<MatchConfig>().platform);
    if (!store) {
        engine().log().write(fmt::format("More games: no store page for platform = {}", platformValue(engine())));
        return;
    }
    promo::openStorePage(engine(), promo::allGamesPage(*store));
}

void MoreGames::URLchess() {
    click();
    open(engine(), Store::GooglePlay, SiblingGame::Chess);
}
void MoreGames::URLcheckers() {
    click();
    open(engine(), Store::GooglePlay, SiblingGame::Checkers);
}
void MoreGames::URLbackgammon() {
    click();
    open(engine(), Store::GooglePlay, SiblingGame::Backgammon);
}
void MoreGames::URLsnakesAndLadders() {
    click();
    open(engine(), Store::GooglePlay, SiblingGame::SnakesAndLadders);
}

void MoreGamesIOS::click() { playClick(*this, buttonClick); }
void MoreGamesIOS::Show_Panel_moreGames() {
    click();
    show(Panel_moreGames, true);
}
void MoreGamesIOS::Close_Panel_moreGames() {
    click();
    show(Panel_moreGames, false);
}
void MoreGamesIOS::URLmoreGames() {
    click();
    promo::openStorePage(engine(), promo::allGamesPage(Store::AppStore));
}
void MoreGamesIOS::URLchess() {
    click();
    open(engine(), Store::AppStore, SiblingGame::Chess);
}
void MoreGamesIOS::URLcheckers() {
    click();
    open(engine(), Store::AppStore, SiblingGame::Checkers);
}
void MoreGamesIOS::URLbackgammon() {
    click();
    open(engine(), Store::AppStore, SiblingGame::Backgammon);
}
void MoreGamesIOS::URLsnakesAndLadders() {
    click();
    open(engine(), Store::AppStore, SiblingGame::SnakesAndLadders);
}
void MoreGamesIOS::URLdominoes() {
    click();
    open(engine(), Store::AppStore, SiblingGame::Dominoes);
}

void MoreGames_Amazon::click() { playClick(*this, buttonClick); }
void MoreGames_Amazon::Show_Panel_moreGames() {
    click();
    show(Panel_moreGames, true);
}
void MoreGames_Amazon::Close_Panel_moreGames() {
    click();
    show(Panel_moreGames, false);
}
void MoreGames_Amazon::URLmoreGames() {
    click();
    promo::openStorePage(engine(), promo::allGamesPage(Store::Amazon));
}
void MoreGames_Amazon::URLchess() {
    click();
    open(engine(), Store::Amazon, SiblingGame::Chess);
}
void MoreGames_Amazon::URLcheckers() {
    click();
    open(engine(), Store::Amazon, SiblingGame::Checkers);
}
void MoreGames_Amazon::URLbackgammon() {
    click();
    open(engine(), Store::Amazon, SiblingGame::Backgammon);
}
void MoreGames_Amazon::URLsnakesAndLadders() {
    click();
    open(engine(), Store::Amazon, SiblingGame::SnakesAndLadders);
}

}  // namespace ludo
