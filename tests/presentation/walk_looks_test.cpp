// What the game shows of a walk: the camera that follows it, a capture seen and heard, and the
// stacks' counts and markers.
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

// The framing is called only while its camera is on: switched on with it by the walk's first
// step, off again with it; a second walk glides in afresh from wherever the overview is then.
TEST_F(Following, TheFramingWorksOnlyWhileItsCameraIsOnAndStartsAfreshEachWalk) {
    DiceController& d = start({H, N, H, N});
    component<GameController>("GameController").HideInstructions3D();
    frames(70);
    config().isMultiCameraModeOn = true;
    auto framingsOn = [&] {
        int on = 0;
        for (FollowFraming* f : engine->findComponents<FollowFraming>(true))
            on += f->isActiveAndEnabled() ? 1 : 0;
        return on;
    };
    EXPECT_EQ(framingsOn(), 0) << "no walk camera is on before a walk";
    Camera& follow = walkCamera();
    auto& framing = *follow.object().getComponent<FollowFraming>();
    for (int walk = 0; walk < 2; ++walk) {
        SCOPED_TRACE(walk);
        testing::placePiece(*engine, 1, 1, 10);
        testing::simulateThrow(*engine, d, 5);
        ASSERT_TRUE(testing::stepUntil(
            *engine, [&] { return follow.enabled(); }, 10));
        EXPECT_TRUE(framing.isActiveAndEnabled());
        EXPECT_EQ(framingsOn(), 1) << "the walker's framing only";
        EXPECT_LT(apart(follow, overview()), 1e-3f) << "it starts where the overview is";
        frames(20);
        EXPECT_GT(apart(follow, overview()), 1) << "it follows the walk";
        finishMove();
        EXPECT_FALSE(follow.enabled());
        EXPECT_EQ(framingsOn(), 0);
        // Elsewhere before the next walk: the glide in must start there, not where it ended.
        overview().transform().setPosition(overview().transform().position() + Vec3(0, 6, 0));
        d.whosturn = 1;
    }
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

// The badges' rounding of the camera's rectangle, as the library's lround: halves away from
// zero, the float just below a half, and large and negative values.
TEST(StackRounding, RoundsAsLround) {
    const float below = std::nextafter(0.5f, 0.0f);
    const float values[] = {0,
                            0.5f,
                            -0.5f,
                            below,
                            -below,
                            1.5f,
                            2.5f,
                            -2.5f,
                            7679.5f,
                            7679.499f,
                            -7679.5f,
                            1e7f + 1,
                            4095.75f,
                            16777215,
                            -1e-30f,
                            123456.5f,
                            std::nextafter(2.5f, 3.0f)};
    for (float v : values) EXPECT_EQ(roundHalfAway(v), std::lround(v)) << v;
}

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
