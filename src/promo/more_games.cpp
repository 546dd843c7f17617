/*
 * Turns button presses on the more-games panels into a click sound followed by a panel change or a
 * store page. The game buttons go through openGame and openPage, so their page comes from the
 * component's store S and the click is played once on the way. MoreGames differs from the
 * fixed-store panels: onBegin chooses its panel by MatchConfig's platform, and its show and close
 * also keep MatchConfig's PanelActive in step with the panel.
 */
#include "promo/more_games.hpp"

#include <fmt/format.h>

#include "match/match_config.hpp"
#include "platform/engine.hpp"

namespace ludo {

using promo::Store;

namespace {

void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

int platformValue(Engine& e) {
    return static_cast<int>(e.service<MatchConfig>().platform);
}

}  // namespace

// Silent when the object has no AudioSource or no clip is set; the button's action goes on either
// way.
template <class Derived, Store S>
void MoreGamesLinks<Derived, S>::click() const {
    if (auto* s = this->object().template getComponent<AudioSource>(); s && buttonClick)
        s->playOneShot(buttonClick);
}

template <class Derived, Store S>
void MoreGamesLinks<Derived, S>::openPage(const std::string& url) {
    click();
    promo::openStorePage(this->engine(), url);
}

template <class Derived, Store S>
void MoreGamesLinks<Derived, S>::openGame(promo::SiblingGame g) {
    openPage(promo::siblingPage(S, g));
}

template <class Derived, Store S>
void FixedStoreMoreGames<Derived, S>::Show_Panel_moreGames() {
    this->click();
    show(this->Panel_moreGames, true);
}

template <class Derived, Store S>
void FixedStoreMoreGames<Derived, S>::Close_Panel_moreGames() {
    this->click();
    show(this->Panel_moreGames, false);
}

template <class Derived, Store S>
void FixedStoreMoreGames<Derived, S>::URLmoreGames() {
    this->openPage(promo::allGamesPage(S));
}

// The template members are defined in this file, so each component's store must be instantiated
// here or calls from other files fail to link.
template class MoreGamesLinks<MoreGames, Store::GooglePlay>;
template class MoreGamesLinks<MoreGamesIOS, Store::AppStore>;
template class MoreGamesLinks<MoreGames_Amazon, Store::Amazon>;
template class FixedStoreMoreGames<MoreGamesIOS, Store::AppStore>;
template class FixedStoreMoreGames<MoreGames_Amazon, Store::Amazon>;

void MoreGames::onBegin() {
    switch (engine().service<MatchConfig>().platform) {
        case StorePlatform::IOS:
            Panel_moreGames = Panel_moreGamesIOS;
            break;
        case StorePlatform::Amazon:
            Panel_moreGames = Panel_moreGamesAmazon;
            break;
        case StorePlatform::Android:
            Panel_moreGames = Panel_moreGamesAndroid;
            break;
        default:
            // Panel_moreGames keeps its earlier value here; if that is null, show skips it and the
            // buttons still click.
            engine().log().write(fmt::format("More games: no store platform, platform = {}",
                                             platformValue(engine())));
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
    openPage(promo::allGamesPage(Store::GooglePlay));
}

void MoreGames::URLmoreGames_Dyn() {
    const auto store = promo::storeOf(engine().service<MatchConfig>().platform);
    if (!store) {
        // openPage plays the click itself, so it is played directly only on this path, which never
        // gets there.
        click();
        engine().log().write(
            fmt::format("More games: no store page for platform = {}", platformValue(engine())));
        return;
    }
    openPage(promo::allGamesPage(*store));
}

}  // namespace ludo
