// The game scene "LudoGame", built in code: what a scene editor would hold (objects, names,
// layout, the values set on components and the buttons' bindings).
#include <fmt/format.h>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "content/sprites.hpp"
#include "engine/dice_controller.hpp"
#include "engine/select_piece.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "presentation/animator_looks.hpp"
#include "presentation/board_layout.hpp"
#include "presentation/follow_camera.hpp"
#include "presentation/music.hpp"
#include "presentation/scene_behaviours.hpp"
#include "presentation/scoreboard_looks.hpp"
#include "presentation/screen_capture.hpp"
#include "presentation/turn_looks.hpp"
#include "promo/more_games.hpp"
#include "promo/share_and_rate.hpp"
#include "scenes/capture_object.hpp"
#include "scenes/die_template.hpp"
#include "scenes/music_object.hpp"
#include "scenes/promo_objects.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/game_controller.hpp"

namespace ludo::scenes {

namespace {

using namespace colors;

constexpr Color kTurnColours[4] = {colors::blue, colors::red, colors::yellow, colors::green};
constexpr const char* kTemplateNames[4] = {"PlayerBlue", "PlayerRed", "PlayerYellow",
                                           "PlayerGreen"};

SceneObject& makePieceTemplate(Engine& e, int turn) {
    SceneObject& root = e.createTemplate(kTemplateNames[turn - 1]);
    root.transform().setLocalScale(Vec3(6));
    root.setTag("piece");
    root.addComponent<PlayerPiece>();
    root.addComponent<SelectPiece>();
    auto& tap = root.addComponent<BoxCollider>();
    tap.setSize(Vec3{0.2f, 0.3f, 0.2f});
    tap.setCenter(Vec3{0, 0.15f, 0});
    tap.setTrigger(true);
    root.addComponent<MeshRenderer>().mesh = content::pieceMesh(turn);

    SceneObject& cube = e.createObject("Cube", &root);
    auto& cc = cube.addComponent<BoxCollider>();
    cc.setSize(Vec3{0.12f, 0.25f, 0.12f});
    cc.setCenter(Vec3{0, 0.125f, 0});

    // The marker floats above the piece and points at it along +z, which the overview camera
    // shows as straight down the screen; its bobbing along local z then reads as a tap.
    SceneObject& cursor = e.createObject("hand cursor", &root);
    cursor.transform().setLocalPosition({0, content::kPieceMeshHeight + 0.06f, -0.14f});
    cursor.transform().setLocalEulerAngles({270, 0, 0});
    // What is drawn of the marker hangs below it, so that it can stand on the piece's other
    // side where this one would leave the board or cover another piece (MarkerSides).
    SceneObject& cursorLook = e.createObject("Look", &cursor);
    auto& cursorMesh = cursorLook.addComponent<MeshRenderer>();
    cursorMesh.mesh = content::handCursorMesh();
    cursorMesh.castShadows = false;

    SceneObject& cam = e.createObject("PieceCamera", &root);
    cam.transform().setLocalPosition({0, 0.9f, -0.6f});
    cam.transform().setLocalEulerAngles({50, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.fieldOfView = 60;
    c.nearClip = 0.3f;
    c.farClip = 200;
    c.depth = 1;
    c.setEnabled(false);
    // What the walk's camera shows: the walker and the cells ahead, seen as the overview sees.
    cam.addComponent<FollowFraming>();
    return root;
}

struct Hud {
    SceneObject* canvas = nullptr;
    SceneObject* namesPanel = nullptr;
    std::array<SceneObject*, 4> tags{};
    std::array<SceneObject*, 4> yardFrames{};
    std::array<Image*, 4> plates{};
    std::array<Label*, 4> names{};
    SceneObject* messageBack = nullptr;
    Label* message = nullptr;
    SceneObject* tray = nullptr;
    SceneObject* stacks = nullptr;
    SceneObject* trayDie = nullptr;
    Image* dieFrame = nullptr;
    SceneObject* noMove = nullptr;
    Label* noMoveText = nullptr;
    Label* time = nullptr;
    Label* round = nullptr;
    std::array<SceneObject*, 6> diceImages{};
    SceneObject* settingsButton = nullptr;
    SceneObject* scorecardButton = nullptr;
};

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
    h.namesPanel = &names;
    // A border round each yard, drawn over the board by the interface (placed by the layout,
    // lit by the looks): a change of turn redraws no part of the scene.
    for (int i = 0; i < 4; ++i) {
        SceneObject& frame =
            ui.node(&names, fmt::format("YardFrame{}", i + 1), at(0.5f, 0.5f, 0, 0, 100, 100));
        constexpr float kEdge = 16;
        const Place sides[4] = {{{0, 1}, {1, 1}, {0, 0}, {0, kEdge}, {0.5f, 1}},
                                {{0, 0}, {1, 0}, {0, 0}, {0, kEdge}, {0.5f, 0}},
                                {{0, 0}, {0, 1}, {0, 0}, {kEdge, -2 * kEdge}, {0, 0.5f}},
                                {{1, 0}, {1, 1}, {0, 0}, {kEdge, -2 * kEdge}, {1, 0.5f}}};
        const char* names4[4] = {"Top", "Bottom", "Left", "Right"};
        for (int k = 0; k < 4; ++k)
            ui.image(&frame, names4[k], sides[k], {1, 0.95f, 0.75f, 1})
                .getComponent<Image>()
                ->setEnabled(false);
        h.yardFrames[static_cast<size_t>(i)] = &frame;
    }
    for (int i = 0; i < 4; ++i) {
        const auto n = static_cast<size_t>(i);
        SceneObject& tag = ui.image(&names, fmt::format("Name{}", i + 1),
                                    at(0.5f, 0.5f, 0, 0, 440, 100), {0, 0, 0, 0}, "", 50);
        SceneObject& plate = ui.image(&tag, "Plate", fill(7), kTurnColours[i], "", 44);
        h.tags[n] = &tag;
        h.plates[n] = plate.getComponent<Image>();
        h.names[n] = &ui.label(&tag, "Text", fill(12), "", 50, white, TextAlign::Center, true);
        h.names[n]->ellipsis = true;
        // A colour that takes no part has no name to show.
        if (cfg.p_types[n] == MenuPlayerType::None) {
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
    for (int v = 1; v <= 6; ++v) {
        SceneObject& img = ui.image(&die, fmt::format("img_DiceNum{}", v), fill(15), white,
                                    fmt::format("dice{}", v));
        img.setActive(false);
        h.diceImages[static_cast<size_t>(v - 1)] = &img;
    }
    return h;
}

SceneObject& modalPanel(UiBuilder& ui, SceneObject& canvas, const std::string& name, Vec2 size,
                        const std::string& title) {
    SceneObject& shadeObj = ui.image(&canvas, name, fill(), shade);
    SceneObject& box =
        ui.image(&shadeObj, "Box", at(0.5f, 0.5f, 0, 0, size.x, size.y), panel, "", 50);
    ui.label(&box, "Title", {{0, 1}, {1, 1}, {0, -80}, {-60, 110}, {0.5f, 0.5f}}, title, 72, gold,
             TextAlign::Center, true);
    return shadeObj;
}

SceneObject& scoreBoard(UiBuilder& ui, SceneObject& canvas, GameController& gc, DiceController& dc,
                        int players) {
    // The labels and buttons that the game looks up sit directly below the panel object, which
    // covers the screen; the visible box is its first child.
    constexpr Vec2 box{900, 1150};
    constexpr Color dim{0.8f, 0.85f, 1, 1};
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
        racers.lines.push_back(winner);
    } else {
        SceneObject& all =
            ui.node(&sb, "Panel_allRanks", at(0.5f, 0.5f, 0, -60, box.x - 80, box.y - 520));
        for (int n = 1; n <= players; ++n) {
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

}  // namespace

void buildLudoGame(Engine& e) {
    const MatchConfig& cfg = e.service<MatchConfig>();
    UiBuilder ui(e);
    content::registerSprites(e);
    e.physics().settings().origin = {kBoardX, kBoardY, kBoardZ};

    // The board, for the die's face sensors ("Board") and for the tap that throws ("board").
    SceneObject& boardCentre = e.createObject("BoardCentre");
    boardCentre.transform().setPosition({kBoardX, kBoardY, kBoardZ});
    SceneObject& board = e.createObject("Board");
    board.setTag("board");
    board.transform().setPosition(content::kBoardOrigin);
    addBoardCollider(board);
    auto& boardMesh = board.addComponent<MeshRenderer>();
    boardMesh.mesh = content::boardMesh();
    boardMesh.texture = content::boardTexture();
    boardMesh.castShadows = false;

    // The table under the whole view: every ray through the screen hits something.
    SceneObject& table = e.createObject("Table");
    table.setTag("table");
    table.transform().setPosition(content::kBoardOrigin);
    auto& tableMesh = table.addComponent<MeshRenderer>();
    tableMesh.mesh = content::tableMesh();
    tableMesh.texture = content::tableTexture();
    tableMesh.castShadows = false;
    addTableCollider(table);
    addTableWalls(e);
    auto& boardAnim = board.addComponent<Animator>();
    // The board glows under the opening instructions; closing them flips it off for play.
    boardAnim.setBool("isBlinking", true);
    auto& blink = board.addComponent<BlinkWhileSet>();
    blink.animator = &boardAnim;
    blink.renderer = &boardMesh;

    // Cameras and light.
    SceneObject& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({kBoardX, 174, kBoardZ + 19});
    auto& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 60;
    cam.farClip = 200;
    auto& orbit = camObj.addComponent<RotateCam_Game>();
    orbit.target = &boardCentre;
    addScreenCapture(ui, camObj);

    addMusic(e);
    // The ad component comes before the panel controller, whose onBegin requests adverts.
    addAdManager(e);

    SceneObject& sun = e.createObject("Directional Light");
    sun.transform().setEulerAngles({55, -30, 0});
    auto& sunLight = sun.addComponent<Light>();
    sunLight.intensity = 1.0f;
    // Soft shadows: a piece's shadow darkens what it falls on without blotting it out.
    sunLight.shadowStrength = 0.55f;
    SceneObject& ambient = e.createObject("Ambient Light");
    auto& amb = ambient.addComponent<Light>();
    amb.kind = Light::Kind::Ambient;
    amb.intensity = 0.45f;

    SceneObject& fireworks = e.createObject("fireworks2");
    fireworks.transform().setPosition({kBoardX, kBoardY + 2, kBoardZ});
    auto& fountain = fireworks.addComponent<ParticleSystem>();
    // A fountain that reads from the overview: bigger, faster, brighter sparks.
    fountain.rate = 170;
    fountain.speed = 9;
    fountain.size = 0.45f;
    fountain.lifetime = 1.8f;
    fireworks.addComponent<particlesystem>();

    // The piece templates, one per colour in turn order.
    std::array<SceneObject*, 4> templates{};
    for (int t = 1; t <= 4; ++t) templates[static_cast<size_t>(t - 1)] = &makePieceTemplate(e, t);

    // The turn engine comes before the panel controller: its onCreate counts the participants
    // that the panel controller's onCreate picks the scoreboard by.
    SceneObject& hand = e.createObject("DiceHand");
    hand.transform().setPosition(kDiceHandPosition);
    hand.addComponent<AudioSource>();
    auto& dc = hand.addComponent<DiceController>();
    dc.PrefabPlayer = templates;
    dc.Dice = &makeDieTemplate(e);
    dc.direction = kThrowDirection;
    dc.diceSpeed = kThrowSpeed;
    dc.maincamera = &cam;
    dc.MCamera = &cam;
    // Rank labels follow the match mode: names in a game between people, "You" against the
    // computer.
    dc.GamePlayOption = cfg.GamePlayOption;
    dc.fireworks2 = &fireworks;
    dc.GotSix = content::six();
    dc.moveSound = content::step();
    dc.Hundred = content::goal();
    dc.allreachedgoal = content::allHome();
    dc.playerbeatenSound = content::beaten();
    dc.pop1 = content::pop();
    hand.addComponent<PieceTapReach>();

    SceneObject& gcObj = e.createObject("GameController");
    gcObj.addComponent<AudioSource>();
    auto& gc = gcObj.addComponent<GameController>();
    gcObj.addComponent<ScoreboardAutoContinue>();
    gc.MainCamera = &camObj;
    gc.DC = &hand;
    gc.board = &boardAnim;
    gc.pop1 = content::click();

    // The interface.
    SceneObject& canvas = ui.canvas("Canvas");
    Hud hud = buildHud(ui, canvas, cfg);
    for (size_t i = 0; i < 4; ++i) dc.pl_name[i] = hud.names[i];
    dc.whosTurnName = hud.message;
    dc.timeDisplay = hud.time;
    dc.NoOfTurnsVal = hud.round;
    dc.img_DiceNum = hud.diceImages;
    dc.PanelPlayersName = hud.namesPanel;
    dc.SettingsButtonGame = hud.settingsButton;
    gc.PanelPlayersName = hud.namesPanel;
    gc.SettingsButtonGame = hud.settingsButton;
    gc.buttonScorecard = hud.scorecardButton;
    hud.settingsButton->getComponent<Button>()->onClick.push_back(
        [&gc] { gc.ShowSettingsPanel(); });
    hud.scorecardButton->getComponent<Button>()->onClick.push_back([&gc] { gc.ShowScoreBoard(); });

    SceneObject& bonus = ui.node(hud.tray, "BonusTurn", at(0.5f, 0.5f, 0, 0, 440, 100));
    SceneObject& banner = ui.image(&bonus, "Banner", fill(), gold, "", 50);
    ui.label(&banner, "Text", fill(6), "Bonus throw!", 50, ink, TextAlign::Center, true);
    banner.setActive(false);
    dc.bonusTurn = &bonus.addComponent<Animator>();
    auto& bonusLook = bonus.addComponent<ShowWhileSet>();
    bonusLook.animator = dc.bonusTurn;
    bonusLook.target = &banner;

    // Who holds the turn, at a glance: a bright border round their yard, their tag lit.
    SceneObject& looks = e.createObject("GameLooks");
    auto& spotlight = looks.addComponent<TurnSpotlight>();
    spotlight.turnEngine = &dc;
    for (int t = 1; t <= 4; ++t) {
        const auto n = static_cast<size_t>(t - 1);
        spotlight.colours[n] = kTurnColours[n];
        spotlight.tags[n] = hud.tags[n];
        spotlight.plates[n] = hud.plates[n];
        spotlight.yardFrames[n] = hud.yardFrames[n];
    }
    spotlight.dieFrame = hud.dieFrame;
    spotlight.noMove = hud.noMove;
    spotlight.noMoveText = hud.noMoveText;

    looks.addComponent<CaptureLook>().turnEngine = &dc;
    auto& sides = looks.addComponent<MarkerSides>();
    sides.turnEngine = &dc;
    auto& show = looks.addComponent<FireworkShow>();
    show.fountain = &fireworks;
    show.centre = {kBoardX, kBoardY, kBoardZ};
    show.colours = {{1, 0.35f, 0.3f, 1},
                    {1, 0.85f, 0.25f, 1},
                    {0.35f, 0.75f, 1, 1},
                    {0.45f, 1, 0.5f, 1},
                    {1, 0.5f, 0.95f, 1}};

    // A count by every stack of one colour, under the panels.
    auto& stacks = looks.addComponent<StackBadges>();
    stacks.turnEngine = &dc;
    stacks.camera = &cam;
    stacks.cameraObject = &camObj;
    for (int n = 1; n <= 8; ++n) {
        SceneObject& badge = ui.image(hud.stacks, fmt::format("Stack{}", n),
                                      at(0.5f, 0.5f, 0, 0, 62, 62), white, "", 31);
        ui.image(&badge, "Back", fill(5), {0.07f, 0.08f, 0.12f, 1}, "", 26);
        ui.label(&badge, "Text", fill(4), "", 42, white, TextAlign::Center, true);
        badge.setActive(false);
        stacks.badges.push_back(&badge);
    }
    stacks.colours = spotlight.colours;

    // Everything around the board, placed for the screen from where the camera plays.
    auto& layout = looks.addComponent<BoardLayout>();
    layout.camera = &cam;
    layout.namesPanel = hud.namesPanel;
    layout.tags = hud.tags;
    layout.yardFrames = hud.yardFrames;
    layout.message = hud.messageBack;
    layout.tray = hud.tray;
    layout.trayDie = hud.trayDie;
    layout.trayNoMove = hud.noMove;
    layout.trayBonus = &bonus;
    auto& tagsInPlace = looks.addComponent<TagsOnceCameraInPlace>();
    tagsInPlace.camera = &camObj;
    tagsInPlace.tags = hud.tags;
    tagsInPlace.others = hud.yardFrames;

    gc.ScoreBoardP2 = &scoreBoard(ui, canvas, gc, dc, 2);
    gc.ScoreBoardP3 = &scoreBoard(ui, canvas, gc, dc, 3);
    gc.ScoreBoardP4 = &scoreBoard(ui, canvas, gc, dc, 4);
    gc.ScoreBoardPanel = gc.ScoreBoardP2;

    // Instructions, shown when the game opens.
    // A sheet over the lower part of the screen, above the banner strip: the board stays in
    // view while it is open. It says first what to do first: nothing is thrown before Play.
    SceneObject& instr = ui.node(&canvas, "InstructionPanel", fill());
    constexpr float kSheetHeight = 640;
    SceneObject& ibox = ui.image(&instr, "Box",
                                 {{0, 0},
                                  {1, 0},
                                  {0, kBannerStripUnits + 20 + kSheetHeight / 2},
                                  {-60, kSheetHeight},
                                  {0.5f, 0.5f}},
                                 panel, "", 50);
    ui.label(&ibox, "Title", {{0, 1}, {1, 1}, {0, -60}, {-60, 90}, {0.5f, 0.5f}}, "How to play", 60,
             gold, TextAlign::Center, true);
    ui.label(&ibox, "Text", {{0, 0}, {1, 1}, {0, 20}, {-80, -300}, {0.5f, 0.5f}},
             "Press Play, then tap the board to throw.\nA 6 brings a piece out and throws again.\n"
             "Tap a marked piece to move it; land on a rival to send it home.\nFirst to bring all "
             "four home wins!",
             42, white);
    ui.button(
        &ibox, "HideInstructions3D", at(0.5f, 0, 0, 90, 440, 115), "Play",
        [&gc] { gc.HideInstructions3D(); }, colors::green);
    gc.InstructionPanel = &instr;

    // Settings.
    SceneObject& settings = modalPanel(ui, canvas, "SettingsPanel", {900, 1300}, "Settings");
    SceneObject& sbox = *settings.findChild("Box");
    auto row = [&](const std::string& name, float y, const std::string& caption) -> SceneObject& {
        SceneObject& r = ui.node(&sbox, name, {{0, 1}, {1, 1}, {0, y}, {-80, 110}, {0.5f, 0.5f}});
        ui.label(&r, "Caption", {{0, 0}, {0.4f, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}}, caption, 46,
                 white, TextAlign::Left);
        return r;
    };
    SceneObject& musicRow = row("MusicRow", -220, "Music");
    SceneObject& musicBtn = ui.button(
        &musicRow, "ToggleMusic", at(0.47f, 0.5f, 0, 0, 100, 100), "", [&gc] { gc.ToggleMusic(); },
        {0.3f, 0.35f, 0.6f, 1}, "music");
    gc.MImage_off =
        &ui.image(&musicBtn, "MImage_off", fill(), {0.9f, 0.2f, 0.2f, 0.85f}, "music_off");
    SceneObject& musicBar = ui.node(&musicRow, "MusicVolumeScrollbar",
                                    {{0.57f, 0.3f}, {1, 0.7f}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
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

    // More games, from the settings panel, which it closes; it holds the throws while open.
    MoreGames& moreGames = addMoreGames(ui, canvas, content::click(), &settings);
    ui.button(&sbox, "Show_Panel_moreGames", at(0.5f, 0, 0, 480, 780, 110), "More games",
              [&moreGames] { moreGames.Show_Panel_moreGames(); }, {0.3f, 0.35f, 0.6f, 1});

    SceneObject& credits = modalPanel(ui, canvas, "CreditsPanel", {860, 900}, "Credits");
    SceneObject& cbox = *credits.findChild("Box");
    ui.label(&cbox, "Text", {{0, 0}, {1, 1}, {0, 20}, {-100, -400}, {0.5f, 0.5f}},
             "Game, pictures and sounds\nmade by the Ludo team.\n\nThank you for playing!", 46,
             white);
    auto& shareAndRate = e.createObject("ShareAndRate").addComponent<ShareAndRate>();
    ui.button(&cbox, "OnAndroidTextSharingClick", at(0.5f, 0, -190, 260, 340, 110), "Share",
              [&shareAndRate] { shareAndRate.OnAndroidTextSharingClick(); },
              {0.3f, 0.35f, 0.6f, 1});
    ui.button(&cbox, "RateUs", at(0.5f, 0, 190, 260, 340, 110), "Rate",
              [&shareAndRate] { shareAndRate.RateUs(); }, {0.3f, 0.35f, 0.6f, 1});
    ui.button(&cbox, "HideCredits", at(0.5f, 0, 0, 110, 400, 120), "Close",
              [&gc] { gc.HideCredits(); });
    credits.setActive(false);
    gc.CreditsPanel = &credits;

    SceneObject& confirm = modalPanel(ui, canvas, "confirmPanel", {820, 560}, "Are you sure?");
    SceneObject& qbox = *confirm.findChild("Box");
    ui.label(&qbox, "Text", at(0.5f, 0.5f, 0, 30, 700, 100), "The game in progress will be lost.",
             42, white);
    ui.button(
        &qbox, "Confirm_Yes", at(0.5f, 0, -180, 110, 300, 120), "Yes", [&gc] { gc.Confirm_Yes(); },
        colors::red);
    ui.button(
        &qbox, "Confirm_No", at(0.5f, 0, 180, 110, 300, 120), "No", [&gc] { gc.Confirm_No(); },
        colors::green);
    confirm.setActive(false);
    gc.confirmPanel = &confirm;
}

void registerAll(Engine& engine) {
    engine.registerScene("Menu_Ludo", buildMenu);
    engine.registerScene("LudoGame", buildLudoGame);
}

}  // namespace ludo::scenes
