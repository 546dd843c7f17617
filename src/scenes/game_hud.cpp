/*
 * Builds the game's display, score boards and settings panel out of nested UI objects, and passes
 * pointers to the parts that change to the components that drive them. The display comes back as a
 * Hud, which buildLudoGame spreads over the turn engine, the panel controller and the looks. The
 * settings panel writes its controls straight into those two controllers, and a score board fills
 * a ScoreboardRacers component, so both controllers must exist before either is built. Buttons and
 * sliders call back into the controllers by reference, which ties the controllers' lifetime to
 * that of the interface. Object names are part of the contract, since panels and their children
 * are also looked up by name.
 */
#include "scenes/game_hud.hpp"

#include <fmt/format.h>

#include "board/board_geometry.hpp"
#include "content/sprites.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"
#include "presentation/scoreboard_looks.hpp"
#include "presentation/turn_looks.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/game_controller.hpp"

namespace ludo::scenes {

using namespace colors;

// Returns plain pointers to objects that live in the scene under `canvas`; the Hud owns none of
// them. Sizes given here to the tags, yard frames, message and tray are starting values, because
// BoardLayout receives these objects and places them for the screen.
Hud buildHud(UiBuilder& ui, SceneObject& canvas, const MatchConfig& cfg) {
    Hud h;
    h.canvas = &canvas;
    // Top bar: time, round, scorecard and settings buttons.
    SceneObject& bar =
        ui.image(&canvas, "TopBar", {{0, 1}, {1, 1}, {0, -70}, {0, 140}, {0.5f, 0.5f}},
                 {0.08f, 0.1f, 0.18f, 0.85f});
    h.time = &ui.label(&bar, "Text_Time", at(0.5f, 0.5f, -120, 0, 200, 90), "00:00", 52, white,
                       TextAlign::Center, true);
    ui.label(&bar, "Text_RoundCaption", at(0.5f, 0.5f, 110, 0, 180, 90), "Round", 40,
             {0.8f, 0.85f, 1, 1}, TextAlign::Right);
    h.round = &ui.label(&bar, "Text_Round", at(0.5f, 0.5f, 240, 0, 80, 90), "1", 52, gold,
                        TextAlign::Left, true);
    // Both buttons of the bar get no action here, as no controller is passed in. buildLudoGame
    // adds the handlers to their onClick once it has the Hud.
    h.scorecardButton = &ui.button(&bar, "buttonScorecard", at(0, 0.5f, 90, 0, 110, 110), "",
                                   nullptr, {0.3f, 0.35f, 0.6f, 1}, "trophy");
    h.settingsButton = &ui.button(&bar, "SettingsButtonGame", at(1, 0.5f, -90, 0, 110, 110), "",
                                  nullptr, {0.3f, 0.35f, 0.6f, 1}, "settings");

    // The turn message, above the board (placed by the board's layout).
    SceneObject& msgBack =
        ui.image(&canvas, "MessageBack", at(0.5f, 1, 0, -250, 860, 110), shade, "", 40);
    h.messageBack = &msgBack;
    h.message =
        &ui.label(&msgBack, "Text_Message", fill(10), "", 60, white, TextAlign::Center, true);
    h.message->ellipsis = true;

    // Participants' names, beside their yards (placed by the board's layout). Each tag is its
    // rim, lit while it is that colour's turn, around the coloured plate with the name.
    SceneObject& names = ui.node(&canvas, "PanelPlayersName", fill());
    // Parent of the name tags and the yard borders. The turn engine and the panel controller both
    // receive this object, so whatever one of them does to it applies to tags and borders
    // together.
    h.namesPanel = &names;
    // A border round each yard, drawn over the board by the interface (placed by the layout,
    // lit by the looks): a change of turn redraws no part of the scene.
    for (int i = 0; i < 4; ++i) {
        SceneObject& frame =
            ui.node(&names, fmt::format("YardFrame{}", i + 1), at(0.5f, 0.5f, 0, 0, 100, 100));
        constexpr float kEdge = 16;
        // The strips are anchored to the frame's edges, so they follow any size the layout gives
        // it while staying 16 thick. The upright ones are shortened by 2 * kEdge so that the
        // corners are not covered twice: in a 300 by 300 frame, top and bottom are 300 by 16, left
        // and right 16 by 268.
        const Place sides[4] = {{{0, 1}, {1, 1}, {0, 0}, {0, kEdge}, {0.5f, 1}},
                                {{0, 0}, {1, 0}, {0, 0}, {0, kEdge}, {0.5f, 0}},
                                {{0, 0}, {0, 1}, {0, 0}, {kEdge, -2 * kEdge}, {0, 0.5f}},
                                {{1, 0}, {1, 1}, {0, 0}, {kEdge, -2 * kEdge}, {1, 0.5f}}};
        // Same order as `sides`; the loop pairs the two by index.
        const char* names4[4] = {"Top", "Bottom", "Left", "Right"};
        // The Image is switched off rather than the object, so a strip stays active in the scene
        // and lighting it means enabling its graphic. All four borders start dark, whoever takes
        // part.
        for (int k = 0; k < 4; ++k)
            ui.image(&frame, names4[k], sides[k], {1, 0.95f, 0.75f, 1})
                .getComponent<Image>()
                ->setEnabled(false);
        h.yardFrames[static_cast<size_t>(i)] = &frame;
    }
    for (int i = 0; i < 4; ++i) {
        const auto n = static_cast<size_t>(i);
        // The rim's colour has alpha 0, so it stays invisible until the looks give it another. The
        // plate is inset by 7 on each side, which leaves that much rim around it: 426 by 86 inside
        // a tag of 440 by 100.
        SceneObject& tag = ui.image(&names, fmt::format("Name{}", i + 1),
                                    at(0.5f, 0.5f, 0, 0, 440, 100), {0, 0, 0, 0}, "", 50);
        SceneObject& plate = ui.image(&tag, "Plate", fill(7), kTurnColours[i], "", 44);
        h.tags[n] = &tag;
        h.plates[n] = plate.getComponent<Image>();
        h.names[n] = &ui.label(&tag, "Text", fill(12), "", 50, white, TextAlign::Center, true);
        h.names[n]->ellipsis = true;
        // A colour that takes no part has no name to show.
        if (cfg.p_types[n] == MenuPlayerType::None) {
            // The objects stay, with their graphics off, so the arrays in the Hud have an entry
            // for each of the four colours and their users can go through them without gaps.
            tag.getComponent<Image>()->setEnabled(false);
            h.plates[n]->setEnabled(false);
        }
    }

    // The stacks' counts sit on the board, under everything else.
    h.stacks = &ui.node(&canvas, "StackBadges", fill());

    // The tray under the board: the face last thrown, framed in the thrower's colour, with
    // what the throw came to beside it ("No move" on its left, the bonus banner on its right).
    SceneObject& tray = ui.node(&canvas, "DiceTray", at(0.5f, 0.5f, 0, 0, 1000, 150));
    h.tray = &tray;
    SceneObject& noMove = ui.image(&tray, "NoMove", at(0.5f, 0.5f, 0, 0, 340, 96),
                                   {0.06f, 0.07f, 0.12f, 0.86f}, "", 48);
    h.noMoveText =
        &ui.label(&noMove, "Text", fill(8), "No move", 50, white, TextAlign::Center, true);
    h.noMove = &noMove;
    // The looks switch the sign, the frame and the yards' borders by their graphics.
    noMove.getComponent<Image>()->setEnabled(false);
    h.noMoveText->setEnabled(false);
    SceneObject& die = ui.node(&tray, "Die", at(0.5f, 0.5f, 0, 0, 150, 150));
    h.trayDie = &die;
    SceneObject& frame = ui.image(&die, "DieFrame", fill(), white, "", 34);
    h.dieFrame = frame.getComponent<Image>();
    h.dieFrame->setEnabled(false);
    // The six pictures lie on top of one another inside the frame, so no more than one should be
    // active at a time. They start hidden, as nothing has been thrown yet. Face v is at index v -
    // 1: a six is diceImages[5].
    for (int v = 1; v <= 6; ++v) {
        SceneObject& img = ui.image(&die, fmt::format("img_DiceNum{}", v), fill(15), white,
                                    fmt::format("dice{}", v));
        img.setActive(false);
        h.diceImages[static_cast<size_t>(v - 1)] = &img;
    }
    return h;
}

// Returns the full-screen shade and not the visible box, so that hiding the result hides the whole
// panel. Callers reach the box with findChild("Box") and dereference the result at once, so that
// name must not change here alone. The panel is returned active: the caller adds its contents and
// then hides it.
SceneObject& modalPanel(UiBuilder& ui, SceneObject& canvas, const std::string& name, Vec2 size,
                        const std::string& title) {
    SceneObject& shadeObj = ui.image(&canvas, name, fill(), shade);
    SceneObject& box =
        ui.image(&shadeObj, "Box", at(0.5f, 0.5f, 0, 0, size.x, size.y), panel, "", 50);
    ui.label(&box, "Title", {{0, 1}, {1, 1}, {0, -80}, {-60, 110}, {0.5f, 0.5f}}, title, 72, gold,
             TextAlign::Center, true);
    return shadeObj;
}

// One board is built for each number of participants from 2 to 4. Up to two it shows a single
// winner, above that a row for each place. It is returned hidden, and the caller stores it in the
// panel controller.
SceneObject& scoreBoard(UiBuilder& ui, SceneObject& canvas, GameController& gc, DiceController& dc,
                        int players) {
    // The labels and buttons that the game looks up sit directly below the panel object, which
    // covers the screen; the visible box is its first child.
    constexpr Vec2 box{900, 1150};
    constexpr Color dim{0.8f, 0.85f, 1, 1};
    // Lets a child of the full-screen panel be placed as if it were a child of the box. (ax, ay)
    // is a point of the box as a fraction, and the offset from it is turned into one from the
    // panel's centre. For the title, (0.5, 1) with y = -80 gives -80 + 0.5 * 1150 = 495 above the
    // centre. This holds because the box itself is centred on the panel.
    auto inBox = [&](float ax, float ay, float x, float y, float w, float h) {
        return at(0.5f, 0.5f, x + (ax - 0.5f) * box.x, y + (ay - 0.5f) * box.y, w, h);
    };
    SceneObject& sb = ui.image(&canvas, fmt::format("ScoreBoardP{}", players), fill(), shade);
    ui.image(&sb, "Box", at(0.5f, 0.5f, 0, 0, box.x, box.y), panel, "", 50);
    ui.label(&sb, "Title", inBox(0.5f, 1, 0, -80, 840, 110), "Scoreboard", 72, gold,
             TextAlign::Center, true);
    ui.image(&sb, "Trophy", inBox(0.5f, 1, 0, -230, 160, 160), white, "trophy");
    // During the game the board says who is still racing and how many pieces each has home;
    // a finisher's round is captioned.
    auto& racers = sb.addComponent<ScoreboardRacers>();
    racers.turnEngine = &dc;
    // All four colours are passed even on a board for two, because lines stand for places and not
    // for colours: any two colours may be the ones playing.
    for (int t = 1; t <= 4; ++t) racers.colours[static_cast<size_t>(t - 1)] = kTurnColours[t - 1];
    // A racer's line: its colour, its name and its pieces home.
    auto racerLine = [&](SceneObject& row, ScoreboardRacers::Line& line, float left) {
        SceneObject& dot = ui.image(
            &row, "Dot", {{0, 0.5f}, {0, 0.5f}, {left, 0}, {44, 44}, {0.5f, 0.5f}}, white, "", 22);
        line.dot = dot.getComponent<Image>();
        line.racer =
            &ui.label(&row, "Text_Racer", {{0, 0}, {1, 1}, {-20, 0}, {-420, 0}, {0.5f, 0.5f}}, "",
                      48, white, TextAlign::Left, true);
        line.racer->ellipsis = true;
        line.home =
            &ui.label(&row, "Text_Home", {{1, 0}, {1, 1}, {-165, 0}, {300, 0}, {0.5f, 0.5f}}, "",
                      42, dim, TextAlign::Right);
        dot.setActive(false);
    };
    if (players <= 2) {
        // With two the board opens only once there is a winner (no scorecard button in play).
        ui.label(&sb, "Caption", inBox(0.5f, 1, 0, -380, 800, 70), "Winner", 52, dim);
        ScoreboardRacers::Line winner;
        winner.finisher = &ui.label(&sb, "Text_Name", inBox(0.5f, 1, 0, -470, 800, 100), "", 70,
                                    white, TextAlign::Center, true);
        winner.finisher->ellipsis = true;
        winner.roundCaption = &ui.label(&sb, "RoundCaption", inBox(0.5f, 1, 0, -545, 800, 56),
                                        "finished in round", 42, dim)
                                   .object();
        winner.round = &ui.label(&sb, "Text_Rounds", inBox(0.5f, 1, 0, -610, 800, 80), "", 56, gold,
                                 TextAlign::Center, true);
        // push_back stores a copy of the line, so its pointers have to be filled in before this
        // point. The place, the dot, the racer and the pieces home are not set for the two-player
        // board.
        racers.lines.push_back(winner);
    } else {
        SceneObject& all =
            ui.node(&sb, "Panel_allRanks", at(0.5f, 0.5f, 0, -60, box.x - 80, box.y - 520));
        for (int n = 1; n <= players; ++n) {
            // Rows are 100 high and 115 apart. The list's top edge is 255 above the panel's
            // centre, so row 4 ends at 255 - 395 - 50 = -190, and the button below it begins at
            // -215. A fifth row would run into the button.
            const float y = -50.0f - static_cast<float>(n - 1) * 115.0f;
            SceneObject& row = ui.image(&all, fmt::format("Panel_single{}", n),
                                        {{0, 1}, {1, 1}, {0, y}, {0, 100}, {0.5f, 0.5f}},
                                        {1, 1, 1, 0.08f}, "", 30);
            ScoreboardRacers::Line line;
            line.place =
                &ui.label(&row, "Text_Place", {{0, 0}, {0, 1}, {70, 0}, {100, 0}, {0.5f, 0.5f}},
                          fmt::format("{}.", n), 52, gold, TextAlign::Center, true)
                     .object();
            line.finisher =
                &ui.label(&row, "Text_Name", {{0, 0}, {1, 1}, {40, 0}, {-300, 0}, {0.5f, 0.5f}}, "",
                          52, white, TextAlign::Left, true);
            line.finisher->ellipsis = true;
            line.roundCaption =
                &ui.label(&row, "RoundCaption", {{1, 0}, {1, 1}, {-250, 0}, {150, 0}, {0.5f, 0.5f}},
                          "round", 40, dim, TextAlign::Right)
                     .object();
            line.round =
                &ui.label(&row, "Text_Rounds", {{1, 0}, {1, 1}, {-100, 0}, {180, 0}, {0.5f, 0.5f}},
                          "", 48, gold, TextAlign::Right, true);
            racerLine(row, line, 70);
            racers.lines.push_back(line);
        }
        // Continue stands in the same spot as "Play again" below. Both start hidden, and showing
        // one calls for hiding the other. The board for two has no Continue button.
        SceneObject& cont = ui.button(
            &sb, "ButtonContinue", inBox(0.5f, 0, 0, 300, 520, 120), "Continue",
            [&gc] { gc.HideScoreBoard(); }, colors::green);
        cont.setActive(false);
    }
    SceneObject& again = ui.button(&sb, "ButtonPlayAgain", inBox(0.5f, 0, 0, 300, 520, 120),
                                   "Play again", [&gc] { gc.ShowConfirmPanel(1); });
    again.setActive(false);
    ui.button(&sb, "ShowConfirmPanel2", inBox(0.5f, 0, -200, 130, 300, 110), "Menu",
              [&gc] { gc.ShowConfirmPanel(2); }, {0.3f, 0.35f, 0.6f, 1});
    ui.button(&sb, "ShowCredits", inBox(0.5f, 0, 200, 130, 300, 110), "Credits",
              [&gc] { gc.ShowCredits(); }, {0.3f, 0.35f, 0.6f, 1});
    ui.button(&sb, "HideScoreBoard", inBox(1, 1, -70, -70, 90, 90), "X",
              [&gc] { gc.HideScoreBoard(); }, {0.55f, 0.2f, 0.25f, 1});
    sb.setActive(false);
    return sb;
}

// Also stores the panel and its controls in `gc` and the camera marks in `dc`. buildLudoGame later
// adds a "More games" button to the same box, between the rows and the buttons at the bottom.
SceneObject& settingsPanel(UiBuilder& ui, SceneObject& canvas, GameController& gc,
                           DiceController& dc, const MatchConfig& cfg) {
    SceneObject& settings = modalPanel(ui, canvas, "SettingsPanel", {900, 1300}, "Settings");
    SceneObject& sbox = *settings.findChild("Box");
    // The return type is spelled out because a lambda would otherwise deduce a plain SceneObject
    // and return by value instead of referring to the row in the scene. Rows are 110 high and 140
    // apart. The last one, at -640, ends 695 below the top of the box and "More games" starts at
    // 765, so another row at -780 would overlap it.
    auto row = [&](const std::string& name, float y, const std::string& caption) -> SceneObject& {
        SceneObject& r = ui.node(&sbox, name, {{0, 1}, {1, 1}, {0, y}, {-80, 110}, {0.5f, 0.5f}});
        ui.label(&r, "Caption", {{0, 0}, {0.4f, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, caption, 46,
                 white, TextAlign::Left);
        return r;
    };
    SceneObject& musicRow = row("MusicRow", -220, "Music");
    // Controls are placed by fractions of the row, which is 820 wide. The caption ends at 328,
    // this button covers about 335 to 435, and the volume bar starts at 467. The sound row below
    // uses the same columns.
    SceneObject& musicBtn = ui.button(
        &musicRow, "ToggleMusic", at(0.47f, 0.5f, 0, 0, 100, 100), "", [&gc] { gc.ToggleMusic(); },
        {0.3f, 0.35f, 0.6f, 1}, "music");
    gc.MImage_off =
        &ui.image(&musicBtn, "MImage_off", fill(), {0.9f, 0.2f, 0.2f, 0.85f}, "music_off");
    SceneObject& musicBar = ui.node(&musicRow, "MusicVolumeScrollbar",
                                    {{0.57f, 0.3f}, {1, 0.7f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    // `gc` is itself a reference, so capturing it by reference binds to the controller and not to
    // this function's parameter. The callback therefore stays valid after the function returns,
    // for as long as the controller lives.
    musicBar.addComponent<Scrollbar>().onValueChanged.push_back(
        [&gc](float v) { gc.MusicVolume(v); });
    gc.MusicVolumeScrollbar = &musicBar;

    SceneObject& soundRow = row("SoundRow", -360, "Sound");
    SceneObject& soundBtn = ui.button(
        &soundRow, "ToggleSound", at(0.47f, 0.5f, 0, 0, 100, 100), "", [&gc] { gc.ToggleSound(); },
        {0.3f, 0.35f, 0.6f, 1}, "sound");
    gc.SImage_off =
        &ui.image(&soundBtn, "SImage_off", fill(), {0.9f, 0.2f, 0.2f, 0.85f}, "sound_off");
    SceneObject& soundBar = ui.node(&soundRow, "SoundVolumeScrollbar",
                                    {{0.57f, 0.3f}, {1, 0.7f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    soundBar.addComponent<Scrollbar>().onValueChanged.push_back(
        [&gc](float v) { gc.SoundVolume(v); });
    gc.SoundVolumeScrollbar = &soundBar;

    SceneObject& speedRow = row("SpeedRow", -500, "Speed");
    SceneObject& speed = ui.node(&speedRow, "GameSpeedslider",
                                 {{0.42f, 0.25f}, {0.85f, 0.75f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    auto& slider = speed.addComponent<Slider>();
    slider.minValue = 1;
    slider.maxValue = 6;
    // The speed moves in whole steps from 1 to 6. The slider's own value is not set here, and the
    // "4" beside it is just the label's first text.
    slider.wholeNumbers = true;
    slider.onValueChanged.push_back([&gc](float v) { gc.SliderGameSpeed(v); });
    gc.GameSpeedslider = &speed;
    gc.gameSpeedIntText =
        &ui.label(&speedRow, "gameSpeedIntText", {{0.88f, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
                  "4", 50, gold, TextAlign::Center, true);

    SceneObject& camRow = row("CameraRow", -640, "Camera");
    SceneObject& single = ui.button(
        &camRow, "SelectCameraViewFalse", {{0.42f, 0}, {0.7f, 1}, {0, 0}, {-10, 0}, {0.5f, 0.5f}},
        "Fixed", [&dc] { dc.SelectCameraView(false); }, {0.3f, 0.35f, 0.6f, 1});
    SceneObject& multi = ui.button(&camRow, "SelectCameraViewTrue",
                                   {{0.72f, 0}, {1, 1}, {0, 0}, {-10, 0}, {0.5f, 0.5f}}, "Follow",
                                   [&dc] { dc.SelectCameraView(true); }, {0.3f, 0.35f, 0.6f, 1});
    // Each star is a child of its button, so it moves with it. The turn engine holds both stars;
    // the pair must stay opposite, with "Fixed" standing for false and "Follow" for true, as in
    // the calls above.
    dc.img_check1_single = &ui.image(&single, "Check", at(1, 1, -14, -14, 44, 44), gold, "star");
    dc.img_check2_multi = &ui.image(&multi, "Check", at(1, 1, -14, -14, 44, 44), gold, "star");
    // One check, on the mode in force (it outlives the scene).
    dc.img_check1_single->setActive(!cfg.isMultiCameraModeOn);
    dc.img_check2_multi->setActive(cfg.isMultiCameraModeOn);

    ui.button(&sbox, "ShowConfirmPanel1", at(0.5f, 0, -210, 330, 360, 120), "Restart",
              [&gc] { gc.ShowConfirmPanel(1); });
    ui.button(&sbox, "ShowConfirmPanel2", at(0.5f, 0, 210, 330, 360, 120), "Menu",
              [&gc] { gc.ShowConfirmPanel(2); });
    ui.button(&sbox, "ShowInstructions", at(0.5f, 0, -210, 180, 360, 120), "How to play",
              [&gc] { gc.ShowInstructions(); }, {0.3f, 0.35f, 0.6f, 1});
    ui.button(
        &sbox, "HideSettingsPanel", at(0.5f, 0, 210, 180, 360, 120), "Close",
        [&gc] { gc.HideSettingsPanel(); }, colors::green);
    settings.setActive(false);
    gc.SettingsPanel = &settings;
    return settings;
}

}  // namespace ludo::scenes
