#pragma once
// Every store link of the game, in one place. This game's maker has no developer pages, so the
// "all games" pages and the pages of the board games that the more-games panels promote are
// the stores' own search pages for those games: real pages that name no maker. This game's
// page is the store's search for its name.
#include <optional>
#include <string>

#include "match/match_config.hpp"

namespace ludo {
class Engine;
}

namespace ludo::promo {

enum class Store { GooglePlay, Amazon, AppStore };
enum class SiblingGame { Chess, Checkers, Backgammon, SnakesAndLadders, Dominoes };

inline constexpr const char* kGameName = "Ludo 3D";

// The store of a build's platform; none for 0 (before the menu has set it).
std::optional<Store> storeOf(StorePlatform p);

std::string allGamesPage(Store s);
std::string siblingPage(Store s, SiblingGame g);
std::string thisGamePage(Store s);

// Hands a store page to the platform's link opener and returns at once.
void openStorePage(Engine& engine, const std::string& url);

}  // namespace ludo::promo
