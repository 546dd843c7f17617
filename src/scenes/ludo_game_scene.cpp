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
#include "scenes/game_hud.hpp"
#include "scenes/music_object.hpp"
#include "scenes/promo_objects.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/game_controller.hpp"

namespace ludo::scenes {

namespace {

using namespace colors;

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

    SceneObject& settings = settingsPanel(ui, canvas, gc, dc, cfg);
    SceneObject& sbox = *settings.findChild("Box");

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
