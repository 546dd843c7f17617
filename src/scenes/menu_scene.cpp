// The menu scene "Menu_Ludo", built in code: the board seen from its side as a backdrop, the
// main menu, the choice of players, their names, the player-count choice and the settings.
//
// How the controls lead through the menu (each button calls the controller's operations):
//   Play vs Computer   the classic line-up, you (blue) against the computer (yellow), set through
//                      the type operations, then Single_Player: one tap to the game
//   Pass and Play      the player-count panel: 2, 3 or 4 people; Next sets that many people in
//                      the line-up and opens the names panel
//   Custom Game        the line-up panel: a slot per colour opens the type choice for it; Next
//                      (only while at least two play and one is a person) opens the names panel
//   Names: Start       takes the typed names (Start_Game) and starts the game with every
//                      participant named (BeginMultiplayer)
//   Settings           music and sound, their volumes and the four player names
#include <fmt/format.h>

#include "content/models.hpp"
#include "content/sounds.hpp"
#include "content/sprites.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/tween_animation.hpp"
#include "presentation/music.hpp"
#include "presentation/scene_behaviours.hpp"
#include "promo/more_games.hpp"
#include "promo/share_and_rate.hpp"
#include "scenes/capture_object.hpp"
#include "scenes/music_object.hpp"
#include "scenes/promo_objects.hpp"
#include "scenes/scene_settings.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/menu_controller.hpp"

namespace ludo::scenes {

namespace {

using namespace colors;

// The index is the colour's number throughout the menu: 0 blue, 1 red, 2 yellow, 3 green. The
// line-up types, the slots, the name rows and the controller's arrays all use this order, so this
// table and kColourNames must be reordered together with them or not at all.
constexpr Color kTurnColours[4] = {colors::blue, colors::red, colors::yellow, colors::green};
constexpr const char* kColourNames[4] = {"Blue", "Red", "Yellow", "Green"};
constexpr Color kCaption{0.8f, 0.85f, 1, 1};

// Scales the three colour channels and keeps the alpha, so a panel stays as opaque as before.
// Nothing is clamped, so k is meant to lie between 0 and 1; the slots use 0.85 and the name rows
// 0.8.
Color darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The line-up as the type operations set it: each colour chosen, then given its type.
void setLineUp(MenuController& mc, const std::array<MenuPlayerType::Value, 4>& types) {
    for (int32_t i = 0; i < 4; ++i) {
        // The type operations take no colour, so the colour has to be chosen first and the type
        // set straight after. This is the same call that a tap on a slot in the line-up panel
        // makes.
        mc.ShowChoosePlayer(i);
        // There is no default case: a value outside these three would choose the colour and set
        // nothing for it.
        switch (types[static_cast<size_t>(i)]) {
            case MenuPlayerType::Human:
                mc.SetHuman();
                break;
            case MenuPlayerType::CPU:
                mc.SetCPU();
                break;
            case MenuPlayerType::None:
                mc.SetNone();
                break;
        }
    }
}

// People at the table for a pass-and-play game of n: two sit opposite each other.
std::array<MenuPlayerType::Value, 4> peopleFor(int n) {
    using T = MenuPlayerType;
    // Places 0 and 2 are blue and yellow, which face each other across the board. Any count below
    // two also lands here, so the result has at least two people.
    if (n <= 2) return {T::Human, T::None, T::Human, T::None};
    // Three people leave green empty: blue, red and yellow play.
    if (n == 3) return {T::Human, T::Human, T::Human, T::None};
    return {T::Human, T::Human, T::Human, T::Human};
}

// The common background of the pop-up panels over the main menu. It only builds the image; the
// caller hands it to the controller and hides it.
SceneObject& box(UiBuilder& ui, SceneObject* parent, const std::string& name, const Place& p) {
    return ui.image(parent, name, p, panel, "", 50);
}

// The heading hangs from the parent's top edge, its centre 90 units below it by default, and spans
// the parent's width less 60. The scene object is returned rather than the label.
SceneObject& title(UiBuilder& ui, SceneObject* parent, const std::string& text, float y = -90) {
    return ui
        .label(parent, "Title", {{0, 1}, {1, 1}, {0, y}, {-60, 110}, {0.5f, 0.5f}}, text, 72, gold,
               TextAlign::Center, true)
        .object();
}

// The 3D backdrop: the board on its table, seen from blue's side, and the lights.
void buildBackdrop(Engine& e, SceneObject*& cameraOut) {
    SceneObject& board = e.createObject("Board");
    // Board and table are placed at the same origin, so the two meshes have to be modelled around
    // one common point to fit together.
    board.transform().setPosition(content::kBoardOrigin);
    auto& boardMesh = board.addComponent<MeshRenderer>();
    boardMesh.mesh = content::boardMesh();
    boardMesh.texture = content::boardTexture();
    boardMesh.castShadows = false;
    SceneObject& table = e.createObject("Table");
    table.transform().setPosition(content::kBoardOrigin);
    auto& tableMesh = table.addComponent<MeshRenderer>();
    tableMesh.mesh = content::tableMesh();
    tableMesh.texture = content::tableTexture();
    tableMesh.castShadows = false;

    SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    // The position has to be set before lookAt, because the viewing direction is worked out from
    // where the camera stands. The camera is 4 units off the board's centre in x and 20 in z,
    // while its aim is only 1.5 off in z, so the view is slanted.
    cam.transform().setPosition({kBoardX - 4, 160, kBoardZ + 20});
    cam.transform().lookAt({kBoardX, kBoardY, kBoardZ + 1.5f});
    auto& c = cam.addComponent<Camera>();
    c.fieldOfView = 60;
    c.farClip = 200;
    // The caller needs the camera for the screen capture and for placing the chooser, so it is
    // handed back through the reference.
    cameraOut = &cam;

    SceneObject& sun = e.createObject("Directional Light");
    sun.transform().setEulerAngles({55, -30, 0});
    sun.addComponent<Light>().intensity = 1.0f;
    // The ambient light adds an even base of brightness, so that faces turned away from the
    // directional light do not go black.
    SceneObject& ambient = e.createObject("Ambient Light");
    auto& amb = ambient.addComponent<Light>();
    amb.kind = Light::Kind::Ambient;
    amb.intensity = 0.45f;
}

// The piece being chosen for, turning on its stage in front of the camera.
void buildChooser(Engine& e, const SceneObject& cam, MenuController& mc) {
    // The camera's pose is read once, here. The stage and the pieces get fixed world positions
    // from it, so the camera must already be placed and aimed, and moving it later would leave
    // them behind.
    const Transform& ct = cam.transform();
    const Vec3 eye = ct.position(), fwd = ct.forward(), up = ct.up();
    SceneObject& stage = e.createObject("Panel_BGWorldSpace");
    // The stage stands 14 units in front of the camera and the pieces 6, so a piece is always seen
    // against the stage and never hidden by it.
    stage.transform().setPosition(eye + fwd * 14.0f + up * 0.4f);
    // Turning the stage towards the eye with the camera's own up direction keeps it square to the
    // slanted view.
    stage.transform().lookAt(eye, up);
    stage.transform().setLocalScale(Vec3(13.0f));
    auto& sm = stage.addComponent<MeshRenderer>();
    sm.mesh = content::stageMesh();
    // Unlit and without shadows, the stage keeps an even colour whatever the scene's lights do,
    // and the piece in front casts nothing on it.
    sm.unlit = true;
    sm.castShadows = false;
    sm.receiveShadows = false;
    stage.setActive(false);
    mc.Panel_BGWorldSpace = &stage;
    // The four pieces share one spot, so they would run into each other if two were active at
    // once. All start inactive, and the controller gets each under its colour's number.
    for (int i = 0; i < 4; ++i) {
        SceneObject& piece = e.createObject(fmt::format("ChoosePlayerPiece{}", i));
        piece.transform().setPosition(eye + fwd * 6.0f + up * -0.45f);
        piece.transform().setLocalScale(Vec3(9.0f));
        // The piece meshes are counted from 1 and the colours from 0, so blue, colour 0, takes
        // mesh 1 and green, colour 3, takes mesh 4.
        piece.addComponent<MeshRenderer>().mesh = content::pieceMesh(i + 1);
        piece.addComponent<Rotate_Object>().rotationY_speed = 1.2f;
        piece.setActive(false);
        mc.ChoosePlayerPiece[static_cast<size_t>(i)] = &piece;
    }
}

void buildMainMenu(UiBuilder& ui, SceneObject& canvas, MenuController& mc) {
    SceneObject& main = ui.node(&canvas, "Panel_MainMenu", fill());
    // The player-count and settings panels, the share and rate buttons and the more-games entry
    // are all built under this object later, so it has to be set first.
    mc.Panel_MainMenu = &main;
    // The title over a dark band, so that it reads on the board behind.
    SceneObject& band = ui.image(&main, "TitleBand", {{0, 1}, {1, 1}, {0, 0}, {0, 620}, {0.5f, 1}},
                                 {0.05f, 0.06f, 0.13f, 0.78f});
    // The shadow is the same word in translucent black, 8 units to the right and 8 lower (82
    // against 90). It is created before the gold text so that it lies beneath it.
    ui.label(&band, "TitleShadow", at(0.5f, 0.5f, 8, 82, 1000, 300), "LUDO", 250, {0, 0, 0, 0.55f},
             TextAlign::Center, true);
    ui.label(&band, "TitleText", at(0.5f, 0.5f, 0, 90, 1000, 300), "LUDO", 250, gold,
             TextAlign::Center, true);
    ui.label(&band, "Subtitle", at(0.5f, 0.5f, 0, -100, 1000, 80), "Race your four pieces home!",
             50, white);
    // The dots are centred as a row: their x runs -165, -55, 55, 165, and at 70 wide they stand 40
    // apart.
    for (int i = 0; i < 4; ++i)
        ui.image(&band, fmt::format("Dot{}", i),
                 at(0.5f, 0.5f, -165 + 110.0f * static_cast<float>(i), -200, 70, 70),
                 kTurnColours[i], "", 35);

    SceneObject& buttons = ui.node(&main, "MainMenuButtonPanel", at(0.5f, 0.5f, 0, -260, 780, 860));
    mc.MainMenuButtonPanel = &buttons;
    // Builds one main button; y is the distance of its centre from the panel's top. The buttons
    // are 170 high and follow each other every 210, which leaves gaps of 40, and the last one ends
    // at -800 within the panel's 860. Another button would need a taller panel.
    auto big = [&](const std::string& name, float y, const std::string& caption, Color c,
                   std::function<void()> f) -> SceneObject& {
        return ui.button(&buttons, name, at(0.5f, 1, 0, y, 780, 170), caption, std::move(f), c);
    };
    // The line-up is set afresh on each tap, so a custom line-up chosen earlier does not carry
    // over into this game. It has to be set before Single_Player, which starts with what the type
    // operations left.
    big("Single_Player", -85, "Play vs Computer", green, [&mc] {
        setLineUp(mc, {MenuPlayerType::Human, MenuPlayerType::None, MenuPlayerType::CPU,
                       MenuPlayerType::None});
        mc.Single_Player();
    });
    big("ShowMultiplayerPanel", -295, "Pass and Play", blue, [&mc] { mc.ShowMultiplayerPanel(); });
    big("Show_PlayerTypes_panel", -505, "Custom Game", button,
        [&mc] { mc.Show_PlayerTypes_panel(); });
    big("ShowSettings", -715, "Settings", slate, [&mc] { mc.ShowSettings(); });

    // The more-games entry slides to and fro between share and rate.
    SceneObject& more = ui.node(&main, "panel_moreGames", at(0.5f, 0, 0, 110, 400, 120));
    // buildPromotion hangs its button under this node, so that the button moves along when the
    // entry slides.
    mc.panel_moreGames = &more;
}

// The more-games panel that the entry opens, and the share and rate buttons beside it.
void buildPromotion(UiBuilder& ui, SceneObject& canvas, MenuController& mc) {
    // The panel reports back through the callback, which passes the request on to the controller's
    // AllGames. The button below keeps a reference to the returned object, so that object must
    // live as long as the button.
    MoreGames& mg = addMoreGames(ui, canvas, content::click(), nullptr, [&mc] { mc.AllGames(); });
    ui.button(
        mc.panel_moreGames, "Show_Panel_moreGames_Menu", at(0.5f, 0.5f, 0, 0, 400, 120),
        "More games", [&mg] { mg.Show_Panel_moreGames_Menu(); }, button);
    auto& sr = canvas.engine().createObject("ShareAndRate").addComponent<ShareAndRate>();
    // Share and Rate stand at 345 either side of the entry. Share, 230 wide, covers -460 to -230,
    // and the entry, 400 wide, begins at -200 when centred, which leaves 30 between them.
    ui.button(
        mc.Panel_MainMenu, "OnAndroidTextSharingClick", at(0.5f, 0, -345, 110, 230, 120), "Share",
        [&sr] { sr.OnAndroidTextSharingClick(); }, slate);
    ui.button(
        mc.Panel_MainMenu, "RateUs", at(0.5f, 0, 345, 110, 230, 120), "Rate",
        [&sr] { sr.RateUs(); }, slate);
}

void buildMultiplayer(UiBuilder& ui, SceneObject& main, MenuController& mc) {
    // Being a child of the main menu, this panel disappears with it. It shares its centre with the
    // main buttons' panel and is wider, 900 against 780, so it covers them while it is open.
    SceneObject& mp = box(ui, &main, "panel_multiplayer", at(0.5f, 0.5f, 0, -260, 900, 860));
    mc.panel_multiplayer = &mp;
    title(ui, &mp, "Pass and Play");
    ui.label(&mp, "Text", {{0, 1}, {1, 1}, {0, -210}, {-80, 90}, {0.5f, 0.5f}},
             "How many people play?", 50, kCaption);
    // Pointers to the controller's fields let the loop fill three separately named members; the
    // mark for n goes to entry n - 2.
    std::array<SceneObject**, 3> checks{&mc.img_check2, &mc.img_check3, &mc.img_check4};
    // The buttons for 2, 3 and 4 stand at x -250, 0 and 250. Each handler captures n by value,
    // since the loop variable is gone when the button is tapped.
    for (int n = 2; n <= 4; ++n) {
        SceneObject& b = ui.button(
            &mp, fmt::format("SelectNoPlayers{}", n),
            at(0.5f, 0.5f, -250 + 250.0f * static_cast<float>(n - 2), 20, 210, 210),
            std::to_string(n), [&mc, n] { mc.SelectNoPlayers(n); }, slate);
        // This relies on the builder giving every button a child called "Text"; its caption is
        // enlarged because it is a single digit on a big square.
        if (Label* l = b.findChild("Text")->getComponent<Label>()) l->fontSize = 110;
        SceneObject& check =
            ui.image(&b, fmt::format("img_check{}", n), at(1, 1, -20, -20, 80, 80), white, "star");
        // Two is the count marked when the menu opens.
        check.setActive(n == 2);
        *checks[static_cast<size_t>(n - 2)] = &check;
    }
    ui.button(
        &mp, "close_panel_Multiplayer", at(0.5f, 0, -205, 130, 360, 140), "Back",
        [&mc] { mc.close_panel_Multiplayer(); }, slate);
    ui.button(
        &mp, "ShowPanel_PlayerNames", at(0.5f, 0, 205, 130, 360, 140), "Next",
        [&mc] {
            // The count chosen here decides who plays: that many people, and the names come next.
            const int n = mc.config().NumPlayers;
            // The count is copied before this point, so nothing the following calls do to the
            // configuration can change it. The route then goes through the line-up panel just as
            // Custom Game does: open it, set the types, open the names. With 3 chosen, blue, red
            // and yellow become people and green is empty.
            mc.close_panel_Multiplayer();
            mc.Show_PlayerTypes_panel();
            setLineUp(mc, peopleFor(n));
            mc.ShowPanel_PlayerNames();
        },
        green);
    mp.setActive(false);
}

void buildSettings(UiBuilder& ui, SceneObject& main, MenuController& mc) {
    SceneObject& st = box(ui, &main, "panel_settings", at(0.5f, 0.5f, 0, -170, 940, 1280));
    mc.panel_settings = &st;
    title(ui, &st, "Settings");
    // Builds a full-width row hung y below the panel's top, with its caption in the left 30 per
    // cent. The on/off button is centred at 36 per cent and the volume bar takes the rest from 47
    // per cent.
    auto row = [&](const std::string& name, float y, const std::string& caption) -> SceneObject& {
        SceneObject& r = ui.node(&st, name, {{0, 1}, {1, 1}, {0, y}, {-80, 120}, {0.5f, 0.5f}});
        ui.label(&r, "Caption", {{0, 0}, {0.3f, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, caption, 48,
                 white, TextAlign::Left);
        return r;
    };
    SceneObject& musicRow = row("MusicRow", -230, "Music");
    // The caption is empty because the "music" sprite stands for it. The red overlay that follows
    // fills the whole button and is handed to the controller as MImage_off.
    SceneObject& musicBtn = ui.button(
        &musicRow, "ToggleMusic", at(0.36f, 0.5f, 0, 0, 110, 110), "", [&mc] { mc.ToggleMusic(); },
        slate, "music");
    mc.MImage_off =
        &ui.image(&musicBtn, "MImage_off", fill(), {0.9f, 0.2f, 0.2f, 0.85f}, "music_off");
    SceneObject& musicBar = ui.node(&musicRow, "MusicVolumeScrollbar",
                                    {{0.47f, 0.3f}, {1, 0.7f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    // The bar does not touch the volume itself; each change of its value is passed to the
    // controller. The controller also gets the bar's object, so that it can reach the scrollbar.
    musicBar.addComponent<Scrollbar>().onValueChanged.push_back(
        [&mc](float v) { mc.MusicVolume(v); });
    mc.MusicVolumeScrollbar = &musicBar;

    // The sound row is laid out like the music row, 150 lower, and its bar reports to SundVolume.
    // A change to one layout should be made in both.
    SceneObject& soundRow = row("SoundRow", -380, "Sound");
    SceneObject& soundBtn = ui.button(
        &soundRow, "ToggleSound", at(0.36f, 0.5f, 0, 0, 110, 110), "", [&mc] { mc.ToggleSound(); },
        slate, "sound");
    mc.SImage_off =
        &ui.image(&soundBtn, "SImage_off", fill(), {0.9f, 0.2f, 0.2f, 0.85f}, "sound_off");
    SceneObject& soundBar = ui.node(&soundRow, "SoundVolumeScrollbar",
                                    {{0.47f, 0.3f}, {1, 0.7f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    soundBar.addComponent<Scrollbar>().onValueChanged.push_back(
        [&mc](float v) { mc.SundVolume(v); });
    mc.SoundVolumeScrollbar = &soundBar;

    ui.label(&st, "NamesCaption", {{0, 1}, {1, 1}, {0, -510}, {-80, 80}, {0.5f, 0.5f}},
             "Player names", 48, kCaption, TextAlign::Left);
    // The controller has four single members for the fields and four for their placeholders. These
    // arrays of addresses let one loop fill both sets in colour order: blue, index 0, goes to
    // inP1Name and inP1NamePH.
    std::array<InputField**, 4> fields{&mc.inP1Name, &mc.inP2Name, &mc.inP3Name, &mc.inP4Name};
    std::array<Label**, 4> holders{&mc.inP1NamePH, &mc.inP2NamePH, &mc.inP3NamePH, &mc.inP4NamePH};
    for (int i = 0; i < 4; ++i) {
        // The rows are centred at -610, -725, -840 and -955, 100 high with 15 between them. The
        // last ends at -1005, and the buttons at the foot of the 1280-high panel begin at -1100,
        // so there is no room for a fifth row.
        const float y = -610.0f - 115.0f * static_cast<float>(i);
        ui.image(&st, fmt::format("Swatch{}", i + 1), at(0, 1, 90, y, 70, 70), kTurnColours[i], "",
                 35);
        // The placeholder is built empty here, unlike in the names panel, where it is filled from
        // the configuration at once. The length limit is the controller's and is the same in both
        // places, so a name accepted in one fits the other.
        InputField& f =
            ui.inputField(&st, fmt::format("inP{}Name", i + 1), at(0.5f, 1, 50, y, 700, 100), "",
                          46, MenuController::kNameLength);
        *fields[static_cast<size_t>(i)] = &f;
        *holders[static_cast<size_t>(i)] = f.placeholder;
        f.placeholder->object().setName(fmt::format("inP{}NamePH", i + 1));
    }
    // Cancel and OK lead to separate operations of the controller, so whether the typed names and
    // volumes are kept is decided there and not by the panel.
    ui.button(
        &st, "close_panel_settings", at(0.5f, 0, -215, 110, 380, 140), "Cancel",
        [&mc] { mc.close_panel_settings(); }, slate);
    ui.button(
        &st, "Settings_OK", at(0.5f, 0, 215, 110, 380, 140), "OK", [&mc] { mc.Settings_OK(); },
        green);
    st.setActive(false);
}

void buildPlayerTypes(UiBuilder& ui, SceneObject& canvas, MenuController& mc,
                      const MatchConfig& cfg) {
    // A direct child of the canvas and not of the main menu, so it can stay visible while the main
    // menu is hidden. Its dark fill is translucent and lets the board show through.
    SceneObject& pt = ui.image(&canvas, "Panel_PlayerTypes", fill(), {0.03f, 0.04f, 0.1f, 0.72f});
    mc.Panel_PlayerTypes = &pt;
    ui.label(&pt, "Title", at(0.5f, 1, 0, -200, 1000, 120), "Who plays?", 84, gold,
             TextAlign::Center, true);
    ui.label(&pt, "Hint", at(0.5f, 1, 0, -300, 1000, 70), "Tap a colour to choose who plays it", 44,
             kCaption);
    // The slots sit as the colours' corners do on the board: red and yellow at the top, blue and
    // green at the bottom.
    const Vec2 spots[4] = {{-235, -255}, {-235, 235}, {235, 235}, {235, -255}};
    // Everything is raised by 60 to leave room for the hints and buttons below: blue's centre is
    // at y -195 and red's at 295. At 440 square, the slots stand 30 apart sideways and 50 apart in
    // height.
    for (int i = 0; i < 4; ++i) {
        SceneObject& slot = ui.button(
            &pt, fmt::format("ShowChoosePlayer{}", i),
            at(0.5f, 0.5f, spots[i].x, spots[i].y + 60, 440, 440), "",
            [&mc, i] { mc.ShowChoosePlayer(i); }, darker(kTurnColours[i], 0.85f));
        ui.label(&slot, "Colour", at(0.5f, 1, 0, -55, 400, 70), kColourNames[i], 48, white,
                 TextAlign::Center, true);
        // Icon and caption are built neutral, as "nobody" and an empty text, whatever the
        // configuration says. The controller receives both under the colour's number so that it
        // can show the actual type.
        mc.ptypeImage[static_cast<size_t>(i)] =
            &ui.image(&slot, fmt::format("ptypeImage{}", i), at(0.5f, 0.5f, 0, 5, 200, 200), white,
                      mc.IconNone);
        mc.pType[static_cast<size_t>(i)] =
            &ui.label(&slot, fmt::format("pType{}", i), at(0.5f, 0, 0, 70, 400, 80), "", 56, white,
                      TextAlign::Center, true);
    }
    // The two hints state the same rule that is checked below for the Next button, so text and
    // check have to change together.
    mc.Text_select2players = &ui.label(&pt, "Text_select2players", at(0.5f, 0, 0, 470, 1000, 64),
                                       "At least two must play", 46, white);
    mc.Text_select1human = &ui.label(&pt, "Text_select1human", at(0.5f, 0, 0, 400, 1000, 64),
                                     "and at least one of them must be a person", 46, white);
    ui.button(
        &pt, "Hide_PlayerTypes_panel", at(0.5f, 0, -215, 200, 380, 150), "Back",
        [&mc] { mc.Hide_PlayerTypes_panel(); }, slate);
    SceneObject& next = ui.button(
        &pt, "nextButton", at(0.5f, 0, 215, 200, 380, 150), "Next",
        [&mc] { mc.ShowPanel_PlayerNames(); }, green);
    mc.nextButton = &next;
    // Until a type changes, the button shows what the line-up it opens with allows.
    int players = 0, people = 0;
    // Each comparison adds 1 or 0. A person and a computer give 2 players and 1 person, so Next
    // works; two computers give 2 and 0, and one person alone gives 1 and 1, so in both cases it
    // does not.
    for (auto t : cfg.p_types) {
        players += t != MenuPlayerType::None;
        people += t == MenuPlayerType::Human;
    }
    const bool playable = players >= 2 && people >= 1;
    next.getComponent<Button>()->interactable = playable;
    // The animation runs only while the button can be used, so a moving button always means that
    // the line-up is playable.
    next.addComponent<TweenAnimation>().setEnabled(playable);
    pt.setActive(false);
}

void buildChoosePanel(UiBuilder& ui, SceneObject& canvas, MenuController& mc) {
    // A plain node without a fill of its own, unlike the line-up panel, so that it does not cover
    // the stage and the turning piece in the 3D scene.
    SceneObject& ch = ui.node(&canvas, "Panel_choose", fill());
    mc.Panel_choose = &ch;
    mc.ChooseInstrText = &ui.label(&ch, "ChooseInstrText", at(0.5f, 1, 0, -220, 1000, 160), "", 60,
                                   white, TextAlign::Center, true);
    // One row per type: the object's name, its caption, the controller field that receives the
    // button, the icon and the operation to call. Field and icon are addresses inside the
    // controller, so the table reads and fills the controller directly.
    struct Choice {
        const char* name;
        const char* caption;
        SceneObject** field;
        const std::string* icon;
        void (MenuController::*op)();
    };
    const Choice choices[3] = {
        {"Button_human", "Person", &mc.Button_human, &mc.IconHuman, &MenuController::SetHuman},
        {"Button_cpu", "Computer", &mc.Button_cpu, &mc.IconCPU, &MenuController::SetCPU},
        {"Button_none", "Nobody", &mc.Button_none, &mc.IconNone, &MenuController::SetNone}};
    for (int k = 0; k < 3; ++k) {
        const Choice& c = choices[k];
        // The icon itself is the button here, so an image is built and given a Button component by
        // hand. The three are centred at x -320, 0 and 320 with 250 each, which leaves gaps of 70.
        SceneObject& b =
            ui.image(&ch, c.name, at(0.5f, 0, -320 + 320.0f * static_cast<float>(k), 400, 250, 250),
                     white, *c.icon);
        // The operation is copied out of the table because the handler runs long after choices, a
        // local array, is gone; capturing c by reference would leave it dangling.
        auto op = c.op;
        b.addComponent<Button>().onClick.push_back([&mc, op] { (mc.*op)(); });
        ui.label(&b, "Text", at(0.5f, 0, 0, -60, 300, 80), c.caption, 52, white, TextAlign::Center,
                 true);
        *c.field = &b;
    }
    ch.setActive(false);
}

void buildPlayerNames(UiBuilder& ui, SceneObject& canvas, MenuController& mc,
                      const MatchConfig& cfg) {
    SceneObject& pn = ui.image(&canvas, "Panel_PlayerNames", fill(), {0.03f, 0.04f, 0.1f, 0.72f});
    mc.Panel_PlayerNames = &pn;
    ui.label(&pn, "Title", at(0.5f, 1, 0, -200, 1000, 120), "Names", 84, gold, TextAlign::Center,
             true);
    ui.label(&pn, "Hint", at(0.5f, 1, 0, -300, 1000, 70), "Tap a name to change it", 44, kCaption);
    // The area hangs 400 below the top and is 800 high. Four rows of 160 and three gaps of 30 take
    // 730 of it.
    SceneObject& rows = ui.node(&pn, "Rows", {{0, 1}, {1, 1}, {0, -400}, {-100, 800}, {0.5f, 1}});
    // The layout stacks the rows, which is why each row is given the same y of 0 below. Their
    // order on the screen is the order in which they are created.
    rows.addComponent<VerticalLayout>().spacing = 30;
    for (int i = 0; i < 4; ++i) {
        const size_t k = static_cast<size_t>(i);
        SceneObject& row = ui.image(&rows, fmt::format("Ppanel{}", i),
                                    {{0, 1}, {1, 1}, {0, 0}, {0, 160}, {0.5f, 1}},
                                    darker(kTurnColours[i], 0.8f), "", 50);
        // The colour's name is 240 wide around 150 and so covers 30 to 270 from the left edge. The
        // name field starts at 320 and ends 20 before the right edge: its width is the row's less
        // 340, and it is shifted by 150.
        ui.label(&row, "Colour", {{0, 0}, {0, 1}, {150, 0}, {240, 0}, {0.5f, 0.5f}},
                 kColourNames[i], 50, white, TextAlign::Center, true);
        // An empty field keeps the name in force, which the placeholder shows.
        mc.inputName[k] =
            &ui.inputField(&row, fmt::format("inputName{}", i),
                           {{0, 0.5f}, {1, 0.5f}, {150, 0}, {-340, 110}, {0.5f, 0.5f}},
                           cfg.pnames[k], 50, MenuController::kNameLength);
        // This label takes exactly the place of the input field, so only one of the two should be
        // visible in a row. It starts hidden, which leaves the field showing.
        Label& cpu = ui.label(&row, fmt::format("TextPlayername{}", i),
                              {{0, 0.5f}, {1, 0.5f}, {150, 0}, {-340, 110}, {0.5f, 0.5f}}, "", 56,
                              white, TextAlign::Left, true);
        cpu.object().setActive(false);
        mc.TextPlayername[k] = &cpu;
        mc.Ppanel[k] = &row;
    }
    ui.button(
        &pn, "HidePanel_PlayerNames", at(0.5f, 0, -215, 200, 380, 150), "Back",
        [&mc] { mc.HidePanel_PlayerNames(); }, slate);
    ui.button(
        &pn, "Start_Game", at(0.5f, 0, 215, 200, 380, 150), "Start!",
        [&mc] {
            // The order matters: the typed names have to be taken over before the game begins, or
            // it would start with the earlier ones.
            mc.Start_Game();
            mc.BeginMultiplayer();
        },
        green);
    pn.setActive(false);
}

}  // namespace

// Builds the whole scene into the engine. MatchConfig and SceneSettings must already be registered
// as services, since both are read here. The controller is created before the canvas, because each
// builder stores its objects in it and ties its buttons to it.
void buildMenu(Engine& e) {
    const MatchConfig& cfg = e.service<MatchConfig>();
    UiBuilder ui(e);
    // The sprites are registered before any panel is built, as the panels refer to them by name,
    // such as "star" or "music_off".
    content::registerSprites(e);

    // buildBackdrop always sets this pointer, so it can be dereferenced in the calls that follow.
    SceneObject* cam = nullptr;
    buildBackdrop(e, cam);
    addScreenCapture(ui, *cam);

    addMusic(e);

    // The ad component of the whole run, unless a game scene brought it first; the menu's
    // onFrame asks it for interstitials.
    addAdManager(e);

    SceneObject& mcObj = e.createObject("MenuController");
    // The audio source is on the object before the controller joins it, so it is already there
    // when the controller is added.
    mcObj.addComponent<AudioSource>();
    auto& mc = mcObj.addComponent<MenuController>();
    mc.buttonClick = content::click();
    const SceneSettings& build = e.service<SceneSettings>();
    // Platform and ad interval come from the build's settings rather than being fixed here, so the
    // same scene serves every platform.
    mc.platform_Inspector = build.platform;
    mc.AdInterval_Inspector = build.adInterval;
    buildChooser(e, *cam, mc);

    SceneObject& canvas = ui.canvas("Canvas");
    // The main menu has to come first: the next two calls dereference Panel_MainMenu, which is
    // null until this one has run.
    buildMainMenu(ui, canvas, mc);
    buildMultiplayer(ui, *mc.Panel_MainMenu, mc);
    buildSettings(ui, *mc.Panel_MainMenu, mc);
    // The configuration is passed on only for the state the panel opens with; later taps work
    // through the controller.
    buildPlayerTypes(ui, canvas, mc, cfg);
    buildChoosePanel(ui, canvas, mc);
    buildPlayerNames(ui, canvas, mc, cfg);
    // This needs Panel_MainMenu and panel_moreGames, both set by buildMainMenu, as parents for its
    // buttons.
    buildPromotion(ui, canvas, mc);
}

}  // namespace ludo::scenes
