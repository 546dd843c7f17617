// The game's interface around the board on every screen: nothing overlaps the board, the banner
// strip or each other, and small screens' text stays readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "engine/select_piece.hpp"
#include "platform/camera.hpp"
#include "platform/overlay.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "presentation/board_layout.hpp"
#include "presentation/follow_camera.hpp"
#include "presentation/turn_looks.hpp"
#include "support/throw_sim.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

// Loads the game headless at a list of screen sizes and checks where its interface ends up on the
// screen. The fixture builds the engine at the test's size, reserves a banner strip where asked
// and loads the game; the tests then turn canvas paths into screen rectangles and compare them in
// pairs. play() has to run before the board is measured, because the camera takes many frames to
// reach its place. The text tests share that fixture, open the game's panels one after another and
// read font sizes from the draw list.
constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

struct Named {
    std::string name;
    Rect r;
};

// Two rectangles overlap only when they do so on both axes by more than half a pixel. With a
// spanning 0 to 100, a b starting at 99.6 counts as touching, since 100.1 is not below 100, while
// one starting at 99 overlaps.
bool overlap(const Rect& a, const Rect& b) {
    constexpr float kTouch = 0.5f;  // edges that meet do not overlap
    return a.x + kTouch < b.x + b.w && b.x + kTouch < a.x + a.w && a.y + kTouch < b.y + b.h &&
           b.y + kTouch < a.y + a.h;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           " x " + std::to_string(r.h) + ")";
}

struct Size {
    int w, h;
    bool banner = false;  // a banner advert shown at the bottom
    // GoogleTest finds this through the argument's type and prints a failing case as "360x640 with
    // a banner" instead of raw bytes.
    friend void PrintTo(const Size& s, std::ostream* os) {
        *os << s.w << "x" << s.h << (s.banner ? " with a banner" : "");
    }
};

// A banner's strip at the bottom, as the advert overlay keeps it.
struct BannerStrip : ScreenOverlay {
    // Points are scaled to the screen's pixels and rounded, so the strip ends on a whole pixel.
    float reservedBottom(Screen s) const override {
        return std::round(kBannerStripPoints * pointScale(s));
    }
    void draw(Screen, std::vector<UiDrawItem>&) const override {}
};

class Layout : public testing::GameFixture, public ::testing::WithParamInterface<Size> {
  protected:
    // The order matters: the screen size is fixed when the engine is built, and the overlay is
    // added before the scene loads, so the first frame is already laid out with the strip
    // reserved.
    void SetUp() override {
        EngineOptions o = testing::headlessOptions();
        o.screen = {GetParam().w, GetParam().h};
        engine = std::make_unique<Engine>(o);
        if (GetParam().banner) engine->ui().addOverlay(banner);
        setPlayers(H, C, C, C);
        load();
        frames(1);
    }
    // Runs for the sizes without a banner too. The overlay belongs to this class and is destroyed
    // before the inherited engine, so it is taken out of the interface first.
    void TearDown() override { engine->ui().removeOverlay(banner); }
    BannerStrip banner;
    void play() {
        component<GameController>("GameController").HideInstructions3D();
        frames(70);  // the camera comes to its place over the board
    }
    // A missing path is recorded as a failure but the test goes on, since a fatal assertion cannot
    // be used in a function that returns a value. The empty rectangle given back overlaps nothing
    // that lies on the screen, so one missing object does not cause a row of further failures.
    Rect rectOf(const std::string& path) {
        SceneObject* o = engine->find("Canvas")->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<RectTransform>()->screenRect() : Rect{0, 0, 0, 0};
    }
    // Checks each item against the screen's edges, with half a pixel to spare, and then each pair
    // once, as j starts after i.
    void expectApart(const std::vector<Named>& items) {
        const Screen s = engine->screen();
        for (size_t i = 0; i < items.size(); ++i) {
            const Rect& r = items[i].r;
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.width + 0.5f &&
                        r.y + r.h <= s.height + 0.5f)
                << items[i].name << " leaves the screen: " << describe(r);
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(overlap(items[i].r, items[j].r))
                    << items[i].name << " " << describe(items[i].r) << " overlaps " << items[j].name
                    << " " << describe(items[j].r);
        }
    }
    // Screen rectangles count y from the bottom, so the strip starts at 0. Taking the larger
    // height holds the sizes without a banner to the same free space.
    Rect strip() const {
        const Screen s = engine->screen();
        return {0, 0, static_cast<float>(s.width),
                std::max(engine->sceneArea().y, kBannerStripPoints * pointScale(s))};
    }
};

TEST_P(Layout, NothingOverlapsTheBoardTheBannerStripOrEachOther) {
    play();
    BoardLayout& layout = component<BoardLayout>("GameLooks");
    // Where the layout thinks the board is, the camera shows it.
    const Rect board = layout.boardOnScreen();
    Camera& cam = *engine->mainCamera();
    const Vec3 corner = cam.worldToScreenPoint(
        {content::boardArea().x0, content::kBoardSurfaceY, content::boardArea().z0});
    // The corner may match either side of the rectangle, because which side it falls on depends on
    // the way the camera faces.
    EXPECT_TRUE(std::abs(corner.x - board.x) < 1 || std::abs(corner.x - (board.x + board.w)) < 1);
    EXPECT_TRUE(std::abs(corner.y - board.y) < 1 || std::abs(corner.y - (board.y + board.h)) < 1);

    // Everything that may show at once during play, the tray's signs included.
    SceneObject* canvas = engine->find("Canvas");
    for (const char* path : {"DiceTray/NoMove", "DiceTray/Die/DieFrame",
                             "DiceTray/Die/img_DiceNum6", "DiceTray/BonusTurn/Banner"})
        canvas->findChild(path)->setActive(true);
    // Only the layout is run here, not a whole frame, so the rectangles are up to date while the
    // signs just switched on stay as they were set.
    engine->ui().layout();
    std::vector<Named> items{{"board", board},
                             {"banner strip", strip()},
                             {"top bar", rectOf("TopBar")},
                             {"message", rectOf("MessageBack")},
                             {"no move", rectOf("DiceTray/NoMove")},
                             {"die", rectOf("DiceTray/Die")},
                             {"bonus", rectOf("DiceTray/BonusTurn/Banner")}};
    for (int i = 1; i <= 4; ++i)
        items.push_back(
            {"tag " + std::to_string(i), rectOf("PanelPlayersName/Name" + std::to_string(i))});
    expectApart(items);
    // The yards' borders lie on the board, each in its own quarter.
    for (int i = 1; i <= 4; ++i) {
        const Rect f = rectOf("PanelPlayersName/YardFrame" + std::to_string(i));
        EXPECT_TRUE(f.x >= board.x && f.y >= board.y && f.x + f.w <= board.x + board.w &&
                    f.y + f.h <= board.y + board.h)
            << "yard " << i << " " << describe(f);
        // Being inside the board would also hold for an empty rectangle, so the width is bounded
        // from below as well: on a board 300 pixels wide a border must be between 90 and 150.
        EXPECT_GT(f.w, board.w * 0.3f);
        EXPECT_LT(f.w, board.w * 0.5f);
    }
}

// play() is left out on purpose, as it would close the sheet. The board is not in the list, since
// the sheet may lie over it.
TEST_P(Layout, TheOpeningSheetLeavesTheBannerStripFree) {
    engine->ui().layout();
    expectApart({{"sheet", rectOf("InstructionPanel/Box")},
                 {"banner strip", strip()},
                 {"top bar", rectOf("TopBar")}});
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(Size{360, 640}, Size{540, 960}, Size{1080, 2220},
                                           Size{800, 600}, Size{360, 640, true},
                                           Size{1080, 2220, true}, Size{800, 600, true}));

// At the smallest screen every text that can show is at least 12 pixels high.
class SmallScreenText : public Layout {};

TEST_P(SmallScreenText, IsAtLeastTwelvePixels) {
    GameController& gc = component<GameController>("GameController");
    // Lays out the current state and reads what would really be drawn, so hidden labels do not
    // count.
    auto expectReadable = [&](const char* state) {
        engine->ui().layout();
        int texts = 0;
        for (const UiDrawItem& it : engine->ui().drawList()) {
            if (it.kind != UiDrawItem::Kind::Text) continue;
            ++texts;
            EXPECT_GE(it.fontPx, 12.0f)
                << state << ": \"" << it.text << "\" (" << it.source->name() << ")";
        }
        // Without this a state that draws no text at all would pass.
        EXPECT_GT(texts, 0) << state;
    };
    expectReadable("opening");
    play();
    SceneObject* canvas = engine->find("Canvas");
    canvas->findChild("DiceTray/BonusTurn/Banner")->setActive(true);
    // The sign is switched on through its image and its label, each of which can be disabled while
    // its object stays active.
    canvas->findChild("DiceTray/NoMove")->getComponent<Image>()->setEnabled(true);
    canvas->findChild("DiceTray/NoMove/Text")->getComponent<Label>()->setEnabled(true);
    expectReadable("play");
    gc.ShowScoreBoard();
    expectReadable("scoreboard");
    gc.ShowCredits();
    expectReadable("credits");
    gc.HideCredits();
    gc.ShowConfirmPanel(1);
    expectReadable("confirmation");
}

INSTANTIATE_TEST_SUITE_P(Smallest, SmallScreenText,
                         ::testing::Values(Size{360, 640}, Size{360, 640, true}));

}  // namespace
}  // namespace ludo
