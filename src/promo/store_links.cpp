/*
 * Builds store links by placing a search term in the chosen store's search address, and hands
 * finished links to the engine's Links service. The page functions all go through search, so the
 * form of a store's address is set there alone.
 */
#include "promo/store_links.hpp"

#include "platform/engine.hpp"
#include "platform/links.hpp"

namespace ludo::promo {

namespace {

// Search terms as they stand in a link (spaces escaped).
const char* termOf(SiblingGame g) {
    switch (g) {
        case SiblingGame::Chess:
            return "chess";
        case SiblingGame::Checkers:
            return "checkers";
        case SiblingGame::Backgammon:
            return "backgammon";
        case SiblingGame::SnakesAndLadders:
            return "snakes%20and%20ladders";
        case SiblingGame::Dominoes:
            return "dominoes";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new game has no term.
    return "";
}

// The term goes in as it is, so callers must pass it already escaped.
std::string search(Store s, const std::string& term) {
    switch (s) {
        case Store::GooglePlay:
            return "https://play.google.com/store/search?q=" + term + "&c=apps";
        case Store::Amazon:
            return "https://www.amazon.com/s?k=" + term + "&i=mobile-apps";
        case Store::AppStore:
            return "https://apps.apple.com/us/search?term=" + term;
    }
    return "";
}

}  // namespace

// Unset gives no store and leaves the choice to the caller: RateUs falls back to Google Play,
// URLmoreGames_Dyn logs and opens nothing.
std::optional<Store> storeOf(StorePlatform p) {
    switch (p) {
        case StorePlatform::Android:
            return Store::GooglePlay;
        case StorePlatform::Amazon:
            return Store::Amazon;
        case StorePlatform::IOS:
            return Store::AppStore;
        case StorePlatform::Unset:
            break;
    }
    return std::nullopt;
}

std::string allGamesPage(Store s) {
    return search(s, "board%20games");
}

std::string siblingPage(Store s, SiblingGame g) {
    return search(s, termOf(g));
}

std::string thisGamePage(Store s) {
    return search(s, "ludo%203d");
}

void openStorePage(Engine& engine, const std::string& url) {
    engine.service<Links>().open(engine, url);
}

}  // namespace ludo::promo
