// The game scene's panels and settings as a player uses them, and the way back to the menu.
#include <gtest/gtest.h>

#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/ui.hpp"
#include "presentation/music.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"
#include "ui/menu_controller.hpp"

namespace ludo {
namespace {

// Plays the game scene headless and drives it mostly as a player would: taps and drags are queued
// as input, frames are stepped to take them in, and then the scene's objects, the controllers'
// fields and the shared MatchConfig are read. Each fixture test begins with LudoGame loaded and
// one frame run, its instructions still covering the board, so a test that needs the settings
// button or a throw calls play() first. Two plain TESTs build engines of their own, for other
// screen sizes and for going round the scenes. A scene load makes new controllers, so gc() and
// dc() look them up by name on each call.
class GamePanels : public testing::GameFixture {
  protected:
    // Two tests also call this by hand after replacing `engine`, because the scene has to be
    // loaded again into the new one.
    void SetUp() override {
        load("LudoGame");
        frames(1);
    }
    GameController& gc() { return component<GameController>("GameController"); }
    DiceController& dc() { return component<DiceController>("DiceHand"); }
    void play() { tap("HideInstructions3D"); }
    // Taps the middle of the board through the main camera, as a throw is asked for.
    void tapBoard() {
        Camera* cam = engine->mainCamera();
        ASSERT_NE(cam, nullptr);
        // Projected anew for each tap, since the camera moves after the instructions close and the
        // same board point then falls on another pixel.
        const Vec3 p = cam->worldToScreenPoint({scenes::kBoardX, scenes::kBoardY, scenes::kBoardZ});
        engine->input().queueTap({p.x, p.y});
        frames(1);
    }
};

TEST_F(GamePanels, NoThrowUntilTheInstructionsAreClosedThenTheCameraMovesOnce) {
    EXPECT_TRUE(config().PanelActive);
    // The die must be absent because of the open panel and not because the tap missed: the same
    // tapBoard() at the end of the test does throw.
    tapBoard();
    EXPECT_EQ(engine->find("diceClone"), nullptr);
    play();
    EXPECT_FALSE(config().PanelActive);
    EXPECT_TRUE(shown("SettingsButtonGame"));
    // 70 frames at 1/60 s are about 1.17 s, so the move has ended and `playing` is a resting
    // position that can be compared exactly later.
    frames(70);  // the camera's move of a second
    const Vec3 playing = gc().MainCamera->transform().position();
    EXPECT_NEAR(playing.y, 172.65f, 1e-3f);
    tap("SettingsButtonGame");
    tap("ShowInstructions");
    EXPECT_TRUE(shown("InstructionPanel"));
    play();
    frames(70);
    EXPECT_EQ(gc().MainCamera->transform().position(), playing) << "the camera moves once a game";
    tapBoard();
    EXPECT_NE(engine->find("diceClone"), nullptr);
}

// The instructions' Play button lies over the board and the first player's die: the tap that
// closes them throws nothing, however many frames after its press the release comes (a window
// may hand them over in different frames). The next tap on the board throws.
TEST_F(GamePanels, TheTapOnPlayThrowsNothingWhenEverItsReleaseComes) {
    // With 0, frames(0) steps nothing, so press and release are taken in by the same frame; with
    // 5, five frames run between them.
    for (int releaseAfter : {0, 1, 2, 5}) {
        SCOPED_TRACE(releaseAfter);
        // Reloading in each round brings the instructions back and drops the die that the round
        // before threw at its end.
        load("LudoGame");
        frames(1);
        ASSERT_TRUE(shown("InstructionPanel"));
        // The layout is brought up to date before centreOf reads the control's place, as tap()
        // does; tap() itself cannot be used here because it queues press and release together.
        engine->ui().layout();
        const auto play = engine->ui().controlsNamed("HideInstructions3D");
        ASSERT_EQ(play.size(), 1u);
        const Vec2 at = UiSystem::centreOf(*play[0]);
        engine->input().queue({InputEvent::Kind::PointerDown, at});
        frames(releaseAfter);
        engine->input().queue({InputEvent::Kind::PointerUp, at});
        frames(70);
        EXPECT_FALSE(shown("InstructionPanel"));
        EXPECT_EQ(engine->find("diceClone"), nullptr) << "a throw from the tap on Play";
        tapBoard();
        EXPECT_NE(engine->find("diceClone"), nullptr);
    }
}

TEST_F(GamePanels, ARestartOrTheMenuIsConfirmedWhileTheGameRuns) {
    play();
    tap("SettingsButtonGame");
    // A path ending picks the button inside the settings box; tap() fails unless exactly one
    // active control matches.
    tap("SettingsPanel/Box/ShowConfirmPanel2");
    EXPECT_TRUE(shown("confirmPanel"));
    EXPECT_TRUE(config().PanelActive);
    // 2 stands for the way to the menu and 1 for a restart, the same numbers that end the button
    // names.
    EXPECT_EQ(gc().restartOrGoback, 2);
    tap("Confirm_No");
    EXPECT_FALSE(shown("confirmPanel"));
    EXPECT_TRUE(shown("SettingsButtonGame"));
    EXPECT_FALSE(config().PanelActive);
    EXPECT_EQ(engine->sceneName(), "LudoGame");
    tap("SettingsButtonGame");
    tap("SettingsPanel/Box/ShowConfirmPanel1");
    tap("Confirm_Yes");
    EXPECT_EQ(engine->sceneName(), "LudoGame");
    // A restart keeps the scene's name, so the open instructions and the cleared
    // isCameraRotatedOnce are what tell a new game from the old one.
    EXPECT_TRUE(shown("InstructionPanel")) << "a fresh game, under its instructions";
    EXPECT_FALSE(gc().isCameraRotatedOnce);
}

TEST_F(GamePanels, OnceTheGameIsOverTheWayOutIsTakenAtOnce) {
    for (int rogb : {2, 1}) {
        SCOPED_TRACE(rogb);
        // A new engine for each way out also brings a new MatchConfig, so nothing of the first
        // round's ended game reaches the second.
        engine = std::make_unique<Engine>(testing::headlessOptions());
        SetUp();
        play();
        dc().gameOver = true;
        gc().ShowConfirmPanel(rogb);
        EXPECT_FALSE(shown("confirmPanel"));
        // The scene is read only after a frame, which gives the requested load its chance to
        // happen.
        frames(1);
        EXPECT_EQ(engine->sceneName(), rogb == 2 ? "Menu_Ludo" : "LudoGame");
    }
}

TEST_F(GamePanels, CreditsFromTheScoreboardAndBackWithoutItsButtons) {
    // The scoreboard's button is there from three participants on.
    engine = std::make_unique<Engine>(testing::headlessOptions());
    // The order matters: the participants belong to the new engine's configuration, so they are
    // set after the engine is replaced and before SetUp() loads the scene that reads them.
    setPlayers(MenuPlayerType::Human, MenuPlayerType::CPU, MenuPlayerType::CPU,
               MenuPlayerType::None);
    SetUp();
    play();
    tap("buttonScorecard");
    EXPECT_TRUE(gc().ScoreBoardPanel->activeSelf());
    tap("ShowCredits");
    EXPECT_TRUE(shown("CreditsPanel"));
    EXPECT_FALSE(gc().ScoreBoardPanel->activeSelf());
    EXPECT_TRUE(config().PanelActive);
    // Called directly, as the way back from the credits; Play Again must stay hidden because this
    // game is not over.
    gc().ShowScoreBoard();
    frames(1);
    EXPECT_TRUE(gc().ScoreBoardPanel->activeSelf());
    EXPECT_FALSE(shown("CreditsPanel"));
    EXPECT_FALSE(gc().buttonPlayAgain->activeSelf());
}

TEST(GamePanelsScreens, NarrowScreensWidenTheViewAndShrinkTheNames) {
    // The shape decides, not the pixel count: 1080x1920 and 540x960 are both 0.5625 wide per unit
    // of height and keep 60 degrees, while 1080x2220 (about 0.486) and 720x1600 (0.45) get 70 and
    // the smaller names.
    struct Case {
        int w, h;
        float fov, scale;
    } cases[] = {{1080, 2220, 70, 0.8179992f},
                 {1080, 1920, 60, 1},
                 {540, 960, 60, 1},
                 {720, 1600, 70, 0.8179992f}};
    for (const Case& c : cases) {
        EngineOptions o = testing::headlessOptions();
        // The screen size goes into the options before the engine is built, so each case needs an
        // engine of its own.
        o.screen = {c.w, c.h};
        Engine e(o);
        scenes::registerAll(e);
        e.loadSceneNow("LudoGame");
        e.step();
        auto* gc = e.find("GameController")->getComponent<GameController>();
        EXPECT_EQ(gc->MainCamera->getComponent<Camera>()->fieldOfView, c.fov) << c.w << "x" << c.h;
        EXPECT_EQ(gc->PanelPlayersName->transform().localScale().x, c.scale);
    }
}

// The speed slider's positions and what a step of a walking piece then takes.
TEST_F(GamePanels, TheSpeedSliderSetsTheStepTime) {
    // Positions 1, 2 and 6 fit 0.65 - 0.1 * position, for example 0.65 - 0.6 = 0.05 for 6.
    // Position 7 would come to -0.05 that way; 0.45 is expected instead, while the stored number
    // and the label still follow the slider.
    struct Case {
        float position;
        int speedInt;
        float gamespeed;
        const char* label;
    } cases[] = {{1, 1, 0.55f, "1"}, {6, 6, 0.05f, "6"}, {2, 2, 0.45f, "2"}, {7, 7, 0.45f, "7"}};
    for (const Case& c : cases) {
        gc().SliderGameSpeed(c.position);
        EXPECT_EQ(config().gameSpeed_int, c.speedInt);
        EXPECT_EQ(config().gamespeed, c.gamespeed) << c.position;
        EXPECT_EQ(gc().gameSpeedIntText->text, c.label);
    }
    EXPECT_TRUE(engine->log().contains("gameSpeed_int = 2"));
    EXPECT_TRUE(engine->log().contains("gamespeed = 0.45"));
    // Dragged along the slider, as a person does: its left end is position 1.
    play();
    tap("SettingsButtonGame");
    engine->ui().layout();
    const Rect r = gc().GameSpeedslider->getComponent<RectTransform>()->screenRect();
    // The drag ends 20 pixels beyond the slider's left end, so the value must be held at 1. The
    // direct calls above left it at 7, so a drag that did nothing would show.
    engine->input().queue({InputEvent::Kind::PointerDown, {r.x + r.w * 0.5f, r.y + r.h / 2}});
    engine->input().queue({InputEvent::Kind::PointerMove, {r.x - 20, r.y + r.h / 2}});
    engine->input().queue({InputEvent::Kind::PointerUp, {r.x - 20, r.y + r.h / 2}});
    frames(1);
    EXPECT_EQ(config().gameSpeed_int, 1);
    EXPECT_EQ(config().gamespeed, 0.55f);
}

TEST_F(GamePanels, SoundMutedInTheGameSilencesTheNextDie) {
    play();
    tap("SettingsButtonGame");
    tap("ToggleSound");
    EXPECT_TRUE(config().isSoundMuted);
    EXPECT_TRUE(shown("SImage_off"));
    EXPECT_TRUE(component<AudioSource>("GameController").mute());
    EXPECT_TRUE(component<AudioSource>("DiceHand").mute());
    tap("HideSettingsPanel");
    // Together with the two frames of each tap since play(), these 60 last longer than the
    // camera's one-second move, so the board is tapped from the playing view.
    frames(60);
    tapBoard();
    frames(1);
    // This die was made after the sound was muted, so it has to take the setting over at its
    // making or start; muting the sources that existed then would not reach it.
    SceneObject* die = engine->find("diceClone");
    ASSERT_NE(die, nullptr);
    EXPECT_TRUE(die->getComponent<AudioSource>()->mute());
}

TEST_F(GamePanels, TheCameraChoiceShowsOneCheckAlsoAfterARestart) {
    // These two pointers belong to the first game's scene and are good only until the restart; the
    // last checks fetch them again through dc().
    auto* single = dc().img_check1_single;
    auto* multi = dc().img_check2_multi;
    EXPECT_FALSE(single->activeSelf());
    EXPECT_TRUE(multi->activeSelf());
    play();
    tap("SettingsButtonGame");
    tap("SelectCameraViewFalse");
    // The choice is kept in MatchConfig, an engine service that outlives the scene, which is how
    // the restarted game can show the same check.
    EXPECT_FALSE(config().isMultiCameraModeOn);
    EXPECT_TRUE(single->activeSelf());
    EXPECT_FALSE(multi->activeSelf());
    tap("SettingsPanel/Box/ShowConfirmPanel1");
    tap("Confirm_Yes");
    EXPECT_TRUE(dc().img_check1_single->activeSelf());
    EXPECT_FALSE(dc().img_check2_multi->activeSelf());
}

// Menu, game, restart, menu and a game again: one music object all along, never started
// again, and the configuration kept.
TEST(RoundTrip, MusicPlaysOnAndTheConfigurationIsKept) {
    Engine e(testing::headlessOptions());
    scenes::registerAll(e);
    e.loadSceneNow("Menu_Ludo");
    e.step();
    SceneObject* music = e.find("Music");
    ASSERT_NE(music, nullptr);
    AudioSource* source = music->getComponent<AudioSource>();
    ASSERT_TRUE(source->isPlaying());
    float last = source->time();
    // Run after each scene change. `last` is captured by reference, so every check demands
    // progress since the one before, and a clip started again would fall behind it. A failed
    // ASSERT leaves only the lambda, not the test.
    auto check = [&](const char* where) {
        std::vector<SceneObject*> musics;
        // A second music object already marked destroyed may still be listed among the roots, so
        // it is not counted.
        for (SceneObject* r : e.roots())
            if (r->name() == "Music" && !r->isDestroyed()) musics.push_back(r);
        ASSERT_EQ(musics.size(), 1u) << where;
        EXPECT_EQ(musics[0], music) << where;
        EXPECT_TRUE(source->isPlaying()) << where;
        EXPECT_GT(source->time(), last) << where << ": the music never starts again";
        last = source->time();
    };
    MatchConfig& cfg = e.service<MatchConfig>();
    // Values set apart from the game's own controls, so that a scene resetting the configuration
    // shows up; 6 and 0.05 are a pair the speed slider itself produces.
    cfg.pnames[0] = "Ada";
    cfg.gameSpeed_int = 6;
    cfg.gamespeed = 0.05f;
    for (int round = 0; round < 3; ++round) {
        // Each load is followed by 30 frames, half a second of simulated time, in which the scene
        // changes and the music must move on.
        e.loadScene("LudoGame");
        for (int i = 0; i < 30; ++i) e.step();
        check("game");
        EXPECT_EQ(e.find("GameController")->getComponent<GameController>()->gameSpeedIntText->text,
                  "6");
        e.loadScene("LudoGame");  // a restart
        for (int i = 0; i < 30; ++i) e.step();
        check("restart");
        e.loadScene("Menu_Ludo");
        for (int i = 0; i < 30; ++i) e.step();
        check("menu");
        EXPECT_EQ(cfg.pnames[0], "Ada");
        EXPECT_EQ(cfg.NumPlayers, 4) << "a game scene leaves NumPlayers at 4";
        auto* mc = e.find("MenuController")->getComponent<MenuController>();
        EXPECT_TRUE(mc->img_check4->activeSelf()) << "the menu marks the count the game left";
        EXPECT_FALSE(mc->img_check2->activeSelf());
    }
    // The static accessor must still name the object found in the first menu, after nine scene
    // loads.
    EXPECT_EQ(DontDestroymusic::music(e), music);
}

}  // namespace
}  // namespace ludo
