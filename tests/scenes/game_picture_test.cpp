// The game scene through the real renderer (offscreen, no X server): the board, the pieces, the
// die and the text land where the game thinks they are.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "scenes/scenes.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

struct Rgb {
    int r, g, b;
};

class GamePicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    void SetUp() override {
        std::string error;
        WindowOptions wo;
        wo.width = 540;
        wo.height = 960;
        window = SdlWindow::open(wo, error);
        if (!window) GTEST_SKIP() << "no window: " << error;
        RendererOptions ro;
        ro.shadowCentre = board::kBoardCentre;  // as the program sets it
        renderer = GlRenderer::create(*window, error, ro);
        if (!renderer) GTEST_SKIP() << "no renderer: " << error;
        engine = std::make_unique<Engine>(testing::headlessOptions(3));
        engine->setWindow(window.get());
        engine->setRenderer(renderer.get());
        engine->setScreen(window->size());
        scenes::registerAll(*engine);
        engine->loadSceneNow("LudoGame");
        engine->step();
        engine->find("GameController")->getComponent<GameController>()->HideInstructions3D();
        for (int i = 0; i < 90; ++i) engine->step();  // the camera settles over the board
        dc = engine->find("DiceHand")->getComponent<DiceController>();
        cam = engine->mainCamera();
    }
    void TearDown() override {
        engine.reset();
        renderer.reset();
        window.reset();
    }

    void grab() {
        renderer->forceRedraw();
        engine->step();
        ASSERT_TRUE(renderer->readFrame(pixels, w, h));
    }
    Rgb at(Vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, w - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, h - 1);  // rows from the bottom up
        const uint8_t* px =
            &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return {px[0], px[1], px[2]};
    }
    Rgb atWorld(Vec3 p) const {
        const Vec3 s = cam->worldToScreenPoint(p);
        return at({s.x, s.y});
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<Engine> engine;
    DiceController* dc = nullptr;
    Camera* cam = nullptr;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

bool looksLike(Rgb c, int turn) {
    switch (turn) {
        case 1:
            return c.b > c.r + 50 && c.b > c.g + 20;
        case 2:
            return c.r > c.g + 60 && c.r > c.b + 60;
        case 3:
            return c.r > c.b + 60 && c.g > c.b + 50 && c.g > c.r / 2;  // also in the shade
        case 4:
            return c.g > c.r + 40 && c.g > c.b + 20;
    }
    return false;
}
bool whiteish(Rgb c) {
    return c.r > 190 && c.g > 190 && c.b > 190;
}

TEST_F(GamePicture, BoardCellsYardsAndGoalsShowTheirColours) {
    grab();
    for (int t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        const auto path = board::pathFor(t, 1);
        const Rgb column = atWorld(path[54]);
        EXPECT_TRUE(looksLike(column, t)) << column.r << "," << column.g << "," << column.b;
        // Beside the star that marks the start cell.
        const Rgb start = atWorld(path[1] + Vec3(0.42f, 0, 0.42f));
        EXPECT_TRUE(looksLike(start, t)) << start.r << "," << start.g << "," << start.b;
        const Rgb goal = atWorld((board::goalPosition(t) * 2.0f + board::kBoardCentre) / 3.0f);
        EXPECT_TRUE(looksLike(goal, t)) << goal.r << "," << goal.g << "," << goal.b;
        const Rgb track = atWorld(path[4]);
        EXPECT_TRUE(whiteish(track)) << track.r << "," << track.g << "," << track.b;
    }
}

TEST_F(GamePicture, PiecesStandOnTheirHomeSlots) {
    grab();
    // Default match: blue and yellow play, red and green are absent with empty slots.
    for (int t = 1; t <= 4; ++t) {
        const bool present = t == 1 || t == 3;
        for (int k = 1; k <= 4; ++k) {
            const Rgb slot = atWorld(*board::homeSlot(t, k));
            // Seen from above, the top of a piece is the piece's colour.
            const Rgb head = atWorld(*board::homeSlot(t, k) + Vec3(0, 1.4f, 0));
            if (present) {
                EXPECT_TRUE(looksLike(head, t)) << "piece on slot " << t << k << ": " << head.r
                                                << "," << head.g << "," << head.b;
            } else {
                EXPECT_TRUE(whiteish(slot)) << "slot " << t << k << " is empty";
            }
        }
    }
}

TEST_F(GamePicture, TheDieShowsTheFaceThatWasCountedAndTextIsDrawn) {
    // A blue piece out on the track, so that any value moves it and the die stays a moment.
    SceneObject* piece = engine->find("Player11");
    auto* pp = piece->getComponent<PlayerPiece>();
    pp->playerScore = 10;
    pp->positionOnBoard = *board::BoardPositionForScore(1, 10);
    piece->transform().setPosition(pp->Position[10]);
    // The overview stays on while the piece walks: the die is looked for through it.
    engine->service<MatchConfig>().isMultiCameraModeOn = false;
    // Blue is a person: tap the middle of the board to throw.
    const Vec3 c = cam->worldToScreenPoint(board::kBoardCentre);
    engine->input().queueTap({c.x, c.y});
    for (int i = 0; i < 400 && !dc->diceStopped; ++i) engine->step();
    ASSERT_TRUE(dc->diceStopped);
    SceneObject* die = engine->find("diceClone");
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(content::dieTopValue(die->transform().rotation()), dc->currentValue);
    grab();
    // The die's top face is white with pips: the middle of the face is either.
    const Rgb top = atWorld(die->transform().position() + Vec3(0, 0.56f, 0) + Vec3(0.3f, 0, 0.3f));
    EXPECT_GT(top.r + top.g + top.b, 3 * 150) << "the die's face is light";
    SceneObject* face = dc->img_DiceNum[static_cast<size_t>(dc->currentValue - 1)];
    EXPECT_TRUE(face->activeSelf());
    for (int v = 1; v <= 6; ++v) {
        if (v != dc->currentValue) {
            EXPECT_FALSE(dc->img_DiceNum[static_cast<size_t>(v - 1)]->activeSelf());
        }
    }
    // Text: the message bar holds both light letters and its dark background.
    const Rect r = dc->whosTurnName->object().getComponent<RectTransform>()->screenRect();
    int light = 0, dark = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); x += 2) {
            const Rgb p = at({static_cast<float>(x), static_cast<float>(y)});
            if (whiteish(p)) {
                ++light;
            } else if (p.r + p.g + p.b < 300) {
                ++dark;
            }
        }
    EXPECT_GT(light, 50);
    EXPECT_GT(dark, 500);
}

}  // namespace
}  // namespace ludo
