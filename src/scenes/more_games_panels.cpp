// The more-games panels and the object "MoreGames" that serves them, as both scenes hold them.
#include <array>
#include <functional>

#include "platform/engine.hpp"
#include "promo/more_games.hpp"
#include "scenes/promo_objects.hpp"
#include "scenes/ui_builder.hpp"

namespace ludo::scenes {

namespace {

using namespace colors;

struct Link {
    const char* caption;
    const char* name;  // after the operation it calls
    std::function<void()> call;
};

// A panel over the whole screen: a box with a title, the store's name, a button per game,
// one for all board games, and a close button.
SceneObject& linksPanel(UiBuilder& ui, SceneObject& canvas, const std::string& name,
                        const std::string& store, const std::vector<Link>& games, const Link& all,
                        std::function<void()> close) {
    const float h = 430 + 150 * static_cast<float>(games.size());
    SceneObject& shadeObj = ui.image(&canvas, name, fill(), shade);
    SceneObject& box = ui.image(&shadeObj, "Box", at(0.5f, 0.5f, 0, 0, 860, h), panel, "", 50);
    ui.label(&box, "Title", {{0, 1}, {1, 1}, {0, -80}, {-60, 100}, {0.5f, 0.5f}}, "More games", 68,
             gold, TextAlign::Center, true);
    ui.label(&box, "Store", {{0, 1}, {1, 1}, {0, -160}, {-60, 60}, {0.5f, 0.5f}}, store, 40,
             {0.8f, 0.85f, 1, 1});
    float y = -280;
    for (const Link& g : games) {
        ui.button(&box, g.name, {{0.5f, 1}, {0.5f, 1}, {0, y}, {640, 120}, {0.5f, 0.5f}}, g.caption,
                  g.call, {0.3f, 0.35f, 0.6f, 1});
        y -= 150;
    }
    ui.button(&box, all.name, {{0.5f, 1}, {0.5f, 1}, {0, y - 10}, {640, 120}, {0.5f, 0.5f}},
              all.caption, all.call);
    ui.button(&box, "Close_Panel_moreGames", at(1, 1, -70, -70, 90, 90), "X", std::move(close),
              {0.55f, 0.2f, 0.25f, 1});
    shadeObj.setActive(false);
    return shadeObj;
}

}  // namespace

MoreGames& addMoreGames(UiBuilder& ui, SceneObject& canvas, ClipRef click,
                        SceneObject* settingsPanel, std::function<void()> googlePlayAllGames) {
    Engine& e = canvas.engine();
    SceneObject& o = e.createObject("MoreGames");
    o.addComponent<AudioSource>();
    auto& mg = o.addComponent<MoreGames>();
    auto& ios = o.addComponent<MoreGamesIOS>();
    auto& amazon = o.addComponent<MoreGames_Amazon>();
    mg.buttonClick = ios.buttonClick = amazon.buttonClick = click;
    mg.SettingsPanel = settingsPanel;
    // Every panel closes through MoreGames, which also lets the game's throws through again.
    auto close = [&mg] { mg.Close_Panel_moreGames(); };
    // Each panel's game buttons call the component of its store.
    auto games = [](auto& c) {
        return std::vector<Link>{
            {"Chess", "URLchess", [&c] { c.URLchess(); }},
            {"Checkers", "URLcheckers", [&c] { c.URLcheckers(); }},
            {"Backgammon", "URLbackgammon", [&c] { c.URLbackgammon(); }},
            {"Snakes and Ladders", "URLsnakesAndLadders", [&c] { c.URLsnakesAndLadders(); }}};
    };
    auto all = [](auto& c) {
        return Link{"All board games", "URLmoreGames", [&c] { c.URLmoreGames(); }};
    };
    std::vector<Link> iosGames = games(ios);
    iosGames.push_back({"Dominoes", "URLdominoes", [&ios] { ios.URLdominoes(); }});
    Link googlePlayAll = all(mg);
    if (googlePlayAllGames) googlePlayAll.call = std::move(googlePlayAllGames);
    mg.Panel_moreGamesAndroid = &linksPanel(ui, canvas, "Panel_moreGamesAndroid", "On Google Play",
                                            games(mg), googlePlayAll, close);
    mg.Panel_moreGamesAmazon =
        &linksPanel(ui, canvas, "Panel_moreGamesAmazon", "On the Amazon Appstore", games(amazon),
                    all(amazon), close);
    mg.Panel_moreGamesIOS = &linksPanel(ui, canvas, "Panel_moreGamesIOS", "On the App Store",
                                        iosGames, all(ios), close);
    mg.Panel_moreGames = mg.Panel_moreGamesAndroid;
    amazon.Panel_moreGames = mg.Panel_moreGamesAmazon;
    ios.Panel_moreGames = mg.Panel_moreGamesIOS;
    return mg;
}

}  // namespace ludo::scenes
