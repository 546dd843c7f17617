// The game's interface around the board on every screen, and what it shows of the turn: who
// holds it, whose die lies in the tray, a throw that had no move.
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

constexpr auto H = MenuPlayerType::Human;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

struct Named {
    std::string name;
    Rect r;
};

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
    friend void PrintTo(const Size& s, std::ostream* os) {
        *os << s.w << "x" << s.h << (s.banner ? " with a banner" : "");
    }
};

// A banner's strip at the bottom, as the advert overlay keeps it.
struct BannerStrip : ScreenOverlay {
    float reservedBottom(Screen s) const override {
        return std::round(kBannerStripPoints * pointScale(s));
    }
    void draw(Screen, std::vector<UiDrawItem>&) const override {}
};

class Layout : public testing::GameFixture, public ::testing::WithParamInterface<Size> {
  protected:
    void SetUp() override {
        EngineOptions o = testing::headlessOptions();
        o.screen = {GetParam().w, GetParam().h};
        engine = std::make_unique<Engine>(o);
        if (GetParam().banner) engine->ui().addOverlay(banner);
        setPlayers(H, C, C, C);
        load();
        frames(1);
    }
    void TearDown() override { engine->ui().removeOverlay(banner); }
    BannerStrip banner;
    void play() {
        component<GameController>("GameController").HideInstructions3D();
        frames(70);  // the camera comes to its place over the board
    }
    Rect rectOf(const std::string& path) {
        SceneObject* o = engine->find("Canvas")->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<RectTransform>()->screenRect() : Rect{0, 0, 0, 0};
    }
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
    EXPECT_TRUE(std::abs(corner.x - board.x) < 1 || std::abs(corner.x - (board.x + board.w)) < 1);
    EXPECT_TRUE(std::abs(corner.y - board.y) < 1 || std::abs(corner.y - (board.y + board.h)) < 1);

    // Everything that may show at once during play, the tray's signs included.
    SceneObject* canvas = engine->find("Canvas");
    for (const char* path : {"DiceTray/NoMove", "DiceTray/Die/DieFrame",
                             "DiceTray/Die/img_DiceNum6", "DiceTray/BonusTurn/Banner"})
        canvas->findChild(path)->setActive(true);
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
        EXPECT_GT(f.w, board.w * 0.3f);
        EXPECT_LT(f.w, board.w * 0.5f);
    }
}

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
    auto expectReadable = [&](const char* state) {
        engine->ui().layout();
        int texts = 0;
        for (const UiDrawItem& it : engine->ui().drawList()) {
            if (it.kind != UiDrawItem::Kind::Text) continue;
            ++texts;
            EXPECT_GE(it.fontPx, 12.0f)
                << state << ": \"" << it.text << "\" (" << it.source->name() << ")";
        }
        EXPECT_GT(texts, 0) << state;
    };
    expectReadable("opening");
    play();
    SceneObject* canvas = engine->find("Canvas");
    canvas->findChild("DiceTray/BonusTurn/Banner")->setActive(true);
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

// Who holds the turn -----------------------------------------------------------------------

class Spotlight : public testing::RulesFixture {
  protected:
    TurnSpotlight& looks() { return component<TurnSpotlight>("GameLooks"); }
    bool glowing(int turn) {
        SceneObject* side = engine->find("Canvas")->findChild("PanelPlayersName/YardFrame" +
                                                              std::to_string(turn) + "/Top");
        return side->getComponent<Image>()->enabled();
    }
    Image& plate(int turn) {
        return *engine->find("Canvas")
                    ->findChild("PanelPlayersName/Name" + std::to_string(turn) + "/Plate")
                    ->getComponent<Image>();
    }
    Image& rim(int turn) {
        return *engine->find("Canvas")
                    ->findChild("PanelPlayersName/Name" + std::to_string(turn))
                    ->getComponent<Image>();
    }
    bool signShown() { return looks().signShown(); }
    SceneObject& sign() { return *engine->find("Canvas")->findChild("DiceTray/NoMove"); }
};

TEST_F(Spotlight, TheHolderOfTheTurnIsLitTheOthersCalm) {
    DiceController& d = start({H, C, H, C});
    frames(1);
    EXPECT_EQ(looks().litTurn(), 1);
    EXPECT_TRUE(glowing(1));
    for (int t = 2; t <= 4; ++t) EXPECT_FALSE(glowing(t)) << t;
    EXPECT_EQ(plate(1).color->a, 1.0f);
    EXPECT_GT(rim(1).color->a, 0.5f);
    for (int t = 2; t <= 4; ++t) {
        EXPECT_LT(plate(t).color->a, 1.0f) << t;
        EXPECT_EQ(rim(t).color->a, 0.0f) << t;
    }
    // A throw with no move hands the turn on, and the light goes with it.
    play(3);
    ASSERT_EQ(d.whosturn, 2);
    frames(1);
    EXPECT_EQ(looks().litTurn(), 2);
    EXPECT_TRUE(glowing(2));
    EXPECT_FALSE(glowing(1));
    EXPECT_EQ(plate(2).color->a, 1.0f);
    EXPECT_LT(plate(1).color->a, 1.0f);
}

TEST_F(Spotlight, ANoMoveThrowSaysSoInTheThrowersColourWithoutHoldingUpTheTurn) {
    DiceController& d = start({H, H, N, N});
    config().PanelActive = false;
    testing::simulateThrow(*engine, d, 4);  // every blue piece in its yard: no move
    d.UpdateDiceNumber();
    engine->step();
    // The rules went on in that same frame: the turn is red's already.
    ASSERT_EQ(eventsNamed("no_move").size(), 1u);
    EXPECT_EQ(d.whosturn, 2);
    EXPECT_TRUE(signShown());
    Label& text = *sign().findChild("Text")->getComponent<Label>();
    EXPECT_EQ(text.text, "No move");
    const Color blue = looks().colours[0];
    EXPECT_GT(text.color->b, text.color->r) << "blue's colour";
    EXPECT_GT(blue.b, blue.r);
    // The die's picture is framed in blue, the thrower's colour, not red's, whose turn it is.
    Image& frame =
        *engine->find("Canvas")->findChild("DiceTray/Die/DieFrame")->getComponent<Image>();
    EXPECT_TRUE(frame.enabled());
    EXPECT_EQ(frame.color->b, blue.b);
    EXPECT_EQ(frame.color->r, blue.r);
    // It goes after a moment.
    testing::stepUntil(
        *engine, [&] { return !signShown(); }, 200);
    EXPECT_FALSE(signShown());
    EXPECT_GT(engine->now() - eventsNamed("no_move")[0]["time"].get<float>(), 1.0f);
}

TEST_F(Spotlight, AThrowThatMovesAPieceSaysNothing) {
    DiceController& d = start({H, H, N, N});
    config().PanelActive = false;
    testing::placePiece(*engine, 1, 1, 10);
    testing::simulateThrow(*engine, d, 4);
    d.UpdateDiceNumber();
    finishMove();
    EXPECT_EQ(eventsNamed("no_move").size(), 0u);
    EXPECT_FALSE(signShown());
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The camera that follows a walk --------------------------------------------------------------

TEST(FramingPosition, ShowsTheWholeBoxWithItsMarginWithinItsLimits) {
    const Quat down = eulerToQuat({90, 0, 180});  // the overview's aim
    struct {
        Vec3 lo, hi;
        float nearest, farthest;
    } cases[] = {
        {{100, 141.6f, 205}, {108, 143.2f, 212}, 5, 100},  // a long walk
        {{100, 141.6f, 205}, {101, 142, 206}, 17, 100},    // one step: no nearer than nearest
        {{80, 141.6f, 180}, {130, 143.2f, 240}, 5, 31},    // beyond the farthest
    };
    constexpr float fov = 60, aspect = 0.5625f, margin = 2;
    for (const auto& c : cases) {
        const Vec3 p =
            framingPosition(c.lo, c.hi, down, margin, fov, aspect, c.nearest, c.farthest);
        const Vec3 middle = (c.lo + c.hi) * 0.5f;
        const float d = glm::length(p - middle);
        EXPECT_GE(d, c.nearest - 1e-3f);
        EXPECT_LE(d, std::max(c.nearest, c.farthest) + 1e-3f);
        EXPECT_NEAR(glm::length(glm::cross(glm::normalize(middle - p), down * Vec3(0, 0, 1))), 0,
                    1e-4f)
            << "looks at the box's middle";
        if (d >= c.farthest - 1e-3f) continue;  // too big to show whole
        const float t = std::tan(glm::radians(fov) / 2);
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner(i & 1 ? c.hi.x : c.lo.x, i & 2 ? c.hi.y : c.lo.y,
                              i & 4 ? c.hi.z : c.lo.z);
            const Vec3 v = glm::inverse(down) * (corner - p);
            // Inside the picture, with the margin (measured at the box's middle) to spare.
            EXPECT_LE(std::abs(v.x) / (v.z * t * aspect), 1.0f) << i;
            EXPECT_LE(std::abs(v.y) / (v.z * t), 1.0f) << i;
        }
    }
}

class Following : public testing::RulesFixture {
  protected:
    Camera& overview() { return *dc().MCamera; }
    Camera& walkCamera() { return *pieceObject(1, 1).getComponentInChildren<Camera>(); }
    bool shows(Camera& c, Vec3 p) {
        const Vec3 s = c.worldToScreenPoint(p);
        const Rect r = c.pixelRect();
        return s.z > 0 && s.x >= r.x && s.x <= r.x + r.w && s.y >= r.y && s.y <= r.y + r.h;
    }
    static float apart(const Camera& a, const Camera& b) {
        return glm::length(a.transform().position() - b.transform().position()) +
               (1 - std::abs(glm::dot(a.transform().rotation(), b.transform().rotation()))) * 100 +
               std::abs(a.fieldOfView - b.fieldOfView);
    }
};

TEST_F(Following, FramesTheWalkerAndTheCellsAheadAndGlidesInAndOutWithoutACut) {
    DiceController& d = start({H, N, H, N});
    component<GameController>("GameController").HideInstructions3D();
    frames(70);
    config().isMultiCameraModeOn = true;
    testing::placePiece(*engine, 1, 1, 10);
    // A rival on the landing cell, five cells on.
    testing::placePiece(*engine, 3, 1,
                        testing::scoreForCell(3, *board::BoardPositionForScore(1, 15)));
    testing::simulateThrow(*engine, d, 5);  // one movable piece: chosen at once
    Camera& follow = walkCamera();
    ASSERT_TRUE(testing::stepUntil(
        *engine, [&] { return follow.enabled(); }, 10));
    EXPECT_FALSE(overview().enabled());
    EXPECT_LT(apart(follow, overview()), 1e-3f) << "it starts where the overview was";
    // Into the walk: it comes nearer, the walker, the landing cell and the rival in view.
    frames(30);
    PlayerPiece& walker = piece(1, 1);
    EXPECT_LT(glm::length(follow.transform().position() - walker.Position[12]),
              glm::length(overview().transform().position() - walker.Position[12]) - 3)
        << "nearer than the overview";
    EXPECT_TRUE(shows(follow, pieceObject(1, 1).transform().position()));
    EXPECT_TRUE(shows(follow, walker.Position[15]));
    EXPECT_TRUE(shows(follow, pieceObject(3, 1).transform().position()));
    // Back out before the overview returns, 0.8 s after the last step.
    float gap = 1e9f;
    while (follow.enabled() && engine->now() < 20) {
        gap = apart(follow, overview());
        engine->step();
    }
    EXPECT_TRUE(overview().enabled());
    EXPECT_LT(gap, 1e-2f) << "in its last frame it showed what the overview shows";
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// A capture seen and heard --------------------------------------------------------------------

class CaptureSeen : public testing::RulesFixture {
  protected:
    // Red walks two cells onto a lone yellow piece, 20 cells out of its yard; frames are
    // watched from the throw until the move is closed and the beaten piece lies home.
    struct Watched {
        bool burst = false, trail = false, flashed = false;
        float highest = 0;    // the beaten piece's highest point on its way home
        float closedAt = -1;  // when the move was closed
        Vec3 restsAt{0};      // where it lies at the end
    };
    Watched capture(bool looks) {
        DiceController& d = start({H, H, H, N});
        component<CaptureLook>("GameLooks").setEnabled(looks);
        const int cell = *board::BoardPositionForScore(3, 20);
        testing::placePiece(*engine, 2, 1, testing::scoreForCell(2, cell) - 2);
        testing::placePiece(*engine, 3, 1, 20);
        d.whosturn = 2;
        testing::simulateThrow(*engine, d, 2);
        Watched w;
        SceneObject& beaten = pieceObject(3, 1);
        for (int i = 0; i < 600 && w.closedAt < 0; ++i) {
            engine->step();
            w.burst = w.burst || engine->find("CaptureBurst");
            w.trail = w.trail || engine->find("HomewardTrail");
            const Color c = beaten.getComponent<MeshRenderer>()->color;
            w.flashed = w.flashed || c.r > 1.2f;
            if (piece(3, 1).positionOnBoard == 0 && d.isSomePiecesBeaten)
                w.highest = std::max(w.highest, beaten.transform().position().y);
            if (!eventsNamed("closed").empty())
                w.closedAt = eventsNamed("closed")[0]["time"].get<float>();
        }
        frames(60);  // the glide onto the home slot ends
        w.restsAt = beaten.transform().position();
        return w;
    }
};

TEST_F(CaptureSeen, TheBeatenPieceIsMarkedHopsHomeWithATrailAndIsHeard) {
    const Watched w = capture(true);
    ASSERT_EQ(eventsNamed("beaten").size(), 1u);
    EXPECT_TRUE(w.burst) << "a ring bursts from the cell";
    EXPECT_TRUE(w.flashed) << "the beaten piece flashes";
    EXPECT_TRUE(w.trail) << "it leaves a trail";
    EXPECT_GT(w.highest, board::kBoardY + 0.5f) << "each step an arc";
    EXPECT_EQ(engine->audio().playCount(content::homeward()->name), 1);
    // It ends where the rules put it, at its normal colour, the marks gone.
    const Vec3 slot = piece(3, 1).Position[0];
    EXPECT_NEAR(glm::length(w.restsAt - slot), 0, 1e-4f);
    EXPECT_EQ(pieceObject(3, 1).getComponent<MeshRenderer>()->color->r, 1.0f);
    EXPECT_EQ(engine->find("CaptureBurst"), nullptr);
    EXPECT_EQ(engine->find("HomewardTrail"), nullptr);
}

TEST_F(CaptureSeen, TheRulesKeepTheirTiming) {
    const float with = capture(true).closedAt;
    engine = std::make_unique<Engine>(testing::headlessOptions());
    events.clear();
    const float without = capture(false).closedAt;
    ASSERT_GT(with, 0);
    EXPECT_EQ(with, without) << "the move is closed at the same moment with or without the looks";
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// Stacks ---------------------------------------------------------------------------------------

class Stacks : public testing::RulesFixture {
  protected:
    StackBadges& badges() { return component<StackBadges>("GameLooks"); }
    void settle() {
        component<GameController>("GameController").HideInstructions3D();
        frames(70);
    }
};

TEST_F(Stacks, AStackOfOneColourShowsItsCountByItReadableFromTheOverview) {
    DiceController& d = start({H, H, H, H});
    settle();
    const int shared = 30;  // a track cell
    for (int k = 1; k <= 2; ++k)
        testing::placePiece(*engine, 1, k, testing::scoreForCell(1, shared));
    for (int k = 1; k <= 3; ++k) testing::placePiece(*engine, 2, k, testing::scoreForCell(2, 5));
    testing::placePiece(*engine, 3, 1,
                        testing::scoreForCell(3, shared));  // a rival beside blue's pair
    for (int k = 1; k <= 4; ++k) testing::placePiece(*engine, 4, k, 57);  // green home
    testing::placePiece(*engine, 2, 4, testing::scoreForCell(2, 44));     // alone
    d.AdjustPieces();
    frames(1);
    auto shown = badges().shown();
    std::sort(shown.begin(), shown.end());
    const std::vector<std::pair<std::string, int>> expected{{"2", 1}, {"3", 2}, {"4", 4}};
    EXPECT_EQ(shown, expected)
        << "a count per colour and cell, none for a lone piece or a lone rival";

    // Each badge is by its stack, and its number is drawn large enough to read.
    Camera& cam = *engine->mainCamera();
    engine->ui().layout();
    const auto items = engine->ui().drawList();
    for (SceneObject* b : badges().badges) {
        if (!b->activeSelf()) continue;
        const Rect r = b->getComponent<RectTransform>()->screenRect();
        const std::string text = b->findChild("Text")->getComponent<Label>()->text;
        const int cell = text == "2" ? shared
                         : text == "3"
                             ? *board::BoardPositionForScore(2, testing::scoreForCell(2, 5))
                             : 0;
        if (cell) {
            const Vec3 s = cam.worldToScreenPoint(*board::cellPosition(cell));
            EXPECT_LT(glm::length(Vec2(r.x + r.w / 2, r.y + r.h / 2) - Vec2(s.x, s.y)), 3 * r.w)
                << text;
        }
        const bool drawn = std::any_of(items.begin(), items.end(), [&](const UiDrawItem& it) {
            return it.kind == UiDrawItem::Kind::Text && it.text == text && it.fontPx >= 12;
        });
        EXPECT_TRUE(drawn) << text;
    }

    // The pair splits: its badge goes.
    testing::placePiece(*engine, 1, 2, testing::scoreForCell(1, shared) + 1);
    d.AdjustPieces();
    frames(1);
    shown = badges().shown();
    EXPECT_TRUE(
        std::none_of(shown.begin(), shown.end(), [](const auto& s) { return s.second == 1; }));
}

TEST_F(Stacks, NoBadgesWhileTheOverviewIsNotInPlace) {
    DiceController& d = start({H, H, N, N});
    for (int k = 1; k <= 2; ++k) testing::placePiece(*engine, 1, k, 10);
    d.AdjustPieces();
    frames(1);  // the opening: the camera circles
    EXPECT_TRUE(badges().shown().empty());
    settle();
    EXPECT_EQ(badges().shown().size(), 1u);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The scoreboard during the game -------------------------------------------------------------

class Board : public testing::RulesFixture {
  protected:
    SceneObject& sb() { return *dc().ScoreBoardPanel; }
    // What a line shows: "1. name round 12" for a finisher, "name: 2 of 4 home" for a racer.
    std::string line(const std::string& row) {
        SceneObject* r = sb().findChild(row);
        auto text = [&](const char* name) {
            SceneObject* o = r->findChild(name);
            return o && o->activeInHierarchy() ? o->getComponent<Label>()->text.get()
                                               : std::string();
        };
        if (!text("Text_Racer").empty()) return text("Text_Racer") + ": " + text("Text_Home");
        if (text("Text_Name").empty()) return "";
        return text("Text_Place") + " " + text("Text_Name") + " " + text("RoundCaption") + " " +
               text("Text_Rounds");
    }
    void finish(int turn) {
        DiceController& d = dc();
        for (int k = 1; k <= 3; ++k) testing::placePiece(*engine, turn, k, 57);
        testing::placePiece(*engine, turn, 4, 54);
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, 3);
        finishMove();
    }
};

TEST_F(Board, ShowsWhoIsRacingAndTheirPiecesHomeThenTheFinishersWithTheirRound) {
    DiceController& d = start({H, C, C, H});
    testing::placePiece(*engine, 1, 1, 57);
    testing::placePiece(*engine, 1, 2, 57);
    component<GameController>("GameController").ShowScoreBoard();
    frames(1);
    EXPECT_EQ(line("Panel_allRanks/Panel_single1"), "Player 1: 2 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single2"), "CPU1: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single3"), "CPU2: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single4"), "Player 4: 0 of 4 home");
    component<GameController>("GameController").HideScoreBoard();

    d.NoOfTurnsVal_int = 12;
    finish(3);  // CPU2 finishes first; the scoreboard opens by itself
    frames(1);
    EXPECT_EQ(line("Panel_allRanks/Panel_single1"), "1. CPU2 round 12");
    EXPECT_EQ(line("Panel_allRanks/Panel_single2"), "Player 1: 2 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single3"), "CPU1: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single4"), "Player 4: 0 of 4 home");
}

TEST_F(Board, WithTwoTheWinnersRoundIsCaptioned) {
    DiceController& d = start({H, N, C, N});
    d.NoOfTurnsVal_int = 9;
    finish(3);
    frames(1);
    EXPECT_EQ(sb().findChild("Text_Name")->getComponent<Label>()->text, "CPU1");
    EXPECT_EQ(sb().findChild("Text_Rounds")->getComponent<Label>()->text, "9");
    EXPECT_TRUE(sb().findChild("RoundCaption")->activeSelf());
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

TEST_F(Board, AGoalSetsOffBurstsOfFireworksThatEndWithTheFountain) {
    DiceController& d = start({H, N, C, N});
    testing::placePiece(*engine, 1, 1, 55);
    testing::simulateThrow(*engine, d, 2);
    int bursts = 0, alive = 0;
    ASSERT_TRUE(testing::stepUntil(
        *engine,
        [&] {
            int now = 0;
            for (SceneObject* o : engine->roots()) now += o->name() == "FireworkBurst";
            bursts += std::max(0, now - alive);  // the new ones (one opens at a time)
            alive = now;
            return !d.fireworks2->getComponent<ParticleSystem>()->isPlaying() &&
                   !eventsNamed("goal").empty();
        },
        800));
    EXPECT_GE(bursts, 8) << "a burst every few tenths of a second for the fountain's five";
    frames(120);
    EXPECT_EQ(engine->find("FireworkBurst"), nullptr) << "the last has faded and gone";
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

TEST_F(Stacks, AMarkerNearTheBoardsTopEdgePointsFromBelowAndStaysOnTheBoard) {
    DiceController& d = start({N, N, H, N});
    settle();
    // Yellow pieces on the two rows of cells along the board's top edge, and one in the middle
    // of the board; a throw of 1 marks them all.
    std::vector<int> topRows;
    for (int s = 1; s <= board::kLastTrackScore && topRows.size() < 3; ++s) {
        const float z = piece(3, 1).Position[static_cast<size_t>(s)].z;
        if (z == board::kLatticeZ[0] || z == board::kLatticeZ[1]) topRows.push_back(s);
    }
    ASSERT_EQ(topRows.size(), 3u);
    for (int k = 1; k <= 3; ++k)
        testing::placePiece(*engine, 3, k, topRows[static_cast<size_t>(k - 1)]);
    testing::placePiece(*engine, 3, 4, 20);
    testing::simulateThrow(*engine, d, 1);
    frames(2);
    const content::BoardArea a = content::boardArea();
    for (int k = 1; k <= 4; ++k) {
        SceneObject& piece = pieceObject(3, k);
        ASSERT_TRUE(piece.findChild("hand cursor")->activeSelf()) << k;
        SceneObject& look = *piece.findChild("hand cursor/Look");
        const Vec3 at = piece.transform().position();
        for (int f = 0; f < 20; ++f) {  // over a whole bob
            const Vec3 tip = look.transform().position();
            const Vec3 tail(look.transform().localToWorld() *
                            Vec4(0, 0.17f, 0, 1));  // the arrow's far end
            EXPECT_GT(std::min(tip.z, tail.z), a.z0)
                << "piece " << k << "'s marker leaves the board";
            EXPECT_LT(glm::length(Vec2(tip.x, tip.z) - Vec2(at.x, at.z)), 2.5f) << "by its piece";
            engine->step();
        }
        const bool below = look.transform().position().z > at.z;
        EXPECT_EQ(below, k <= 3) << "piece " << k << ": below on the top rows, above elsewhere";
    }
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// Markers in a full yard ------------------------------------------------------------------------

TEST(MarkerFromBelow, WhereAboveLeavesTheBoardOrCoversAPieceThatBelowDoesNot) {
    constexpr float top = 0, bottom = 20, reach = 3, half = 0.5f;
    const Vec2 at{5, 10};
    struct {
        const char* what;
        Vec2 at;
        std::vector<Vec2> others;
        bool below;
    } cases[] = {
        {"alone", at, {}, false},
        {"a piece above within reach", at, {{5, 7.5f}}, true},
        {"a piece above at the far end of its reach", at, {{5, 7}}, true},
        {"a piece above beyond its reach", at, {{5, 6.9f}}, false},
        {"a piece above, a little across", at, {{5.4f, 8}}, true},
        {"a piece above, half a width across", at, {{5.5f, 8}}, false},
        {"a piece beside in its row", at, {{5, 10}, {6, 10}}, false},
        {"a piece below only", at, {{5, 12}}, false},
        {"pieces above and below", at, {{5, 8}, {5, 12}}, false},
        {"a piece above and one below out of reach", at, {{5, 8}, {5, 13.5f}}, true},
        {"a piece above, below leaving the board", {5, 17.5f}, {{5, 15}}, false},
        {"by the top edge", {5, 2.5f}, {}, true},
        {"by the top edge with a piece below", {5, 2.5f}, {{5, 4}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markerFromBelow(c.at, c.others, reach, half, top, bottom), c.below) << c.what;
}

// Every colour's four pieces at home after a six, each marked.
class FullYard : public testing::RulesFixture, public ::testing::WithParamInterface<int> {
  protected:
    int turn = GetParam();
    Camera* cam = nullptr;

    DiceController& throwSix() {
        DiceController& d = dc();
        d.whosturn = turn;
        testing::simulateThrow(*engine, d, 6);
        frames(2);
        EXPECT_TRUE(testing::waitingForChoice(d));
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(pieceObject(turn, k).findChild("hand cursor")->activeSelf()) << k;
        return d;
    }
    void SetUp() override {
        start({H, H, H, H});
        component<GameController>("GameController").HideInstructions3D();
        frames(70);  // the camera settles above the board
        cam = engine->mainCamera();
        ASSERT_NE(cam, nullptr);
    }
    Vec2 screen(Vec3 p) const {
        const Vec3 s = cam->worldToScreenPoint(p);
        return {s.x, s.y};
    }
    std::vector<SceneObject*> allPieces() {
        std::vector<SceneObject*> out;
        for (const auto& row : dc().clones)
            for (SceneObject* o : row)
                if (o) out.push_back(o);
        return out;
    }
};

float distanceToRect(const Rect& r, Vec2 p) {
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::sqrt(dx * dx + dy * dy);
}

// The marker of a yard's lower row would lie over the upper row's heads from above: it points
// from below, where the yard leaves it room on the board.
TEST_P(FullYard, MarkersKeepClearOfOtherPiecesAndOnTheBoardTheLowerRowsFromBelow) {
    throwSix();
    const content::BoardArea a = content::boardArea();
    float lowerRow = 0;  // the yard's lower row on the screen: the greater z
    for (int k = 1; k <= 4; ++k)
        lowerRow = std::max(lowerRow, pieceObject(turn, k).transform().position().z);
    const float height = content::kPieceMeshHeight * board::kPieceScale;
    const std::vector<SceneObject*> pieces = allPieces();
    for (int f = 0; f < 40; ++f) {  // a whole bob (0.6 s) and more
        for (int k = 1; k <= 4; ++k) {
            SceneObject& piece = pieceObject(turn, k);
            SceneObject& look = *piece.findChild("hand cursor/Look");
            // Over the board: every point of the marker lies above the board's area.
            const Mat4 world = look.transform().localToWorld();
            for (const Vertex& v : look.getComponent<MeshRenderer>()->mesh->vertices) {
                const Vec3 p(world * Vec4(v.position, 1));
                ASSERT_TRUE(p.x >= a.x0 && p.x <= a.x1 && p.z >= a.z0 && p.z <= a.z1)
                    << "piece " << k << "'s marker leaves the board, frame " << f;
            }
            const Rect marker = pieceScreenRect(*cam, look);
            ASSERT_GT(marker.w, 0) << k;
            for (SceneObject* other : pieces) {
                if (other == &piece) continue;
                // The other piece's axis from its foot to its top, and its width, on the screen.
                const Vec3 foot = other->transform().position();
                const Vec2 mid = screen(foot + Vec3(0, height / 2, 0));
                const float width = glm::length(screen(foot + Vec3(1, height / 2, 0)) - mid);
                float gap = std::numeric_limits<float>::max();
                for (int i = 0; i <= 16; ++i) {
                    const Vec3 on = foot + Vec3(0, height * static_cast<float>(i) / 16, 0);
                    gap = std::min(gap, distanceToRect(marker, screen(on)));
                }
                EXPECT_GT(gap, width)
                    << "piece " << k << "'s marker over " << other->name() << ", frame " << f;
            }
            if (piece.transform().position().z == lowerRow) {
                EXPECT_GT(look.transform().position().z, piece.transform().position().z)
                    << "piece " << k << " of the lower row is pointed at from above";
            }
        }
        engine->step();
    }
}

TEST_P(FullYard, ATapOnEachPiecesMiddleMovesThatPiece) {
    for (int k = 1; k <= 4; ++k) {
        DiceController& d = throwSix();
        // Where the robot finger aims: the middle of the piece's body.
        const Vec3 middle = pieceObject(turn, k).transform().position() +
                            Vec3(0, content::kPieceMeshHeight * board::kPieceScale / 2, 0);
        engine->input().queueTap(screen(middle));
        frames(1);
        EXPECT_EQ(d.playerGameObject ? d.playerGameObject->name() : "",
                  pieceObject(turn, k).name());
        finishMove();
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(piece(turn, j).playerScore, j == k ? 1 : 0)
                << "piece " << j << " after a tap on piece " << k;
        testing::placePiece(*engine, turn, k, 0);
        ASSERT_EQ(d.whosturn, turn) << "a six throws again";
    }
}

INSTANTIATE_TEST_SUITE_P(EachColour, FullYard, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ludo
