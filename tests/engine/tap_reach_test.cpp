// Which piece a tap takes: a body's own taps, otherwise the nearest drawn piece within reach, in
// a unit and in play.
#include <gtest/gtest.h>

#include <optional>

#include "board/board_geometry.hpp"
#include "board/piece.hpp"
#include "engine/select_piece.hpp"
#include "platform/camera.hpp"
#include "platform/overlay.hpp"
#include "support/throw_sim.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using testing::RulesFixture;
constexpr auto H = MenuPlayerType::Human;
constexpr auto N = MenuPlayerType::None;

TEST(TapReach, ABodyTakesItsTapsOtherwiseTheNearestDrawnPieceWithinReach) {
    // Each marker stands above its body on the screen (smaller y), so that what is drawn of a
    // piece is its body and the marker together.
    auto marked = [](float x, float y, float w, float bodyH, float markerH) {
        return PieceOnScreen{{x, y, w, bodyH}, {x, y - markerH, w, bodyH + markerH}};
    };
    // Two apart in a row, and one of no size.
    const std::vector<PieceOnScreen> row{
        marked(100, 130, 40, 30, 30), marked(200, 130, 40, 30, 30), {{0, 0, 0, 0}, {0, 0, 0, 0}}};
    // A column as a full yard drew it: the lower piece's long marker reaches up over the upper
    // piece's body, whose own marker stands above it.
    const std::vector<PieceOnScreen> column{marked(300, 100, 40, 30, 60),
                                            marked(300, 160, 40, 30, 60)};
    // Markers side by side that overlap, over bodies that overlap.
    const std::vector<PieceOnScreen> overlapping{marked(100, 150, 60, 10, 50),
                                                 marked(140, 150, 60, 10, 50)};
    struct {
        const char* what;
        const std::vector<PieceOnScreen>& pieces;
        Vec2 tap;
        std::optional<size_t> taker;
    } cases[] = {
        {"on a body", row, {120, 145}, 0},
        {"on a body's corner", row, {100, 159}, 0},
        {"on a marker", row, {120, 110}, 0},
        {"40 px beside", row, {60, 130}, 0},
        {"47 px below", row, {120, 160 + 47}, 0},
        {"beyond every reach", row, {120, 160 + 49}, std::nullopt},
        {"between two, nearer the second", row, {171, 130}, 1},
        {"between two, nearer the first", row, {169, 130}, 0},
        {"at a piece of no size", row, {0, 0}, std::nullopt},
        {"on the upper body under the lower marker", column, {320, 125}, 0},
        {"on the lower body", column, {320, 175}, 1},
        {"between the bodies, on the lower marker", column, {320, 145}, 1},
        {"on the upper marker", column, {320, 60}, 0},
        {"beside the lower body", column, {290, 175}, 1},
        {"in both markers, nearer the second's middle", overlapping, {155, 120}, 1},
        {"in both markers, nearer the first's middle", overlapping, {145, 120}, 0},
        {"on both bodies, nearer the second's middle", overlapping, {155, 155}, 1},
        {"on both bodies, nearer the first's middle", overlapping, {145, 155}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestWithinReach(c.pieces, c.tap, 48), c.taker) << c.what;
}

// A person with two marked pieces two cells apart on one arm, and a rival piece between them.
class TapReachInPlay : public RulesFixture {
  protected:
    Rect a, b;    // the two marked pieces on screen
    Vec2 across;  // a unit step on screen across the arm
    float dp = 0;

    DiceController& arrange() {
        DiceController& d = start({H, N, H, N});
        component<GameController>("GameController").HideInstructions3D();
        frames(70);  // the camera settles above the board
        // Blue's scores 7 to 9 lie in a straight row across red's arm.
        testing::placePiece(*engine, 1, 1, 7);
        testing::placePiece(*engine, 1, 2, 9);
        testing::placePiece(*engine, 3, 1,
                            testing::scoreForCell(3, *board::BoardPositionForScore(1, 8)));
        testing::simulateThrow(*engine, d, 3);
        frames(1);
        EXPECT_TRUE(testing::waitingForChoice(d));
        Camera& cam = *engine->mainCamera();
        a = pieceScreenRect(cam, pieceObject(1, 1));
        b = pieceScreenRect(cam, pieceObject(1, 2));
        const Vec2 along = middle(b) - middle(a);
        across = std::abs(along.x) > std::abs(along.y) ? Vec2(0, 1) : Vec2(1, 0);
        dp = pointScale(engine->screen());
        return d;
    }
    static Vec2 middle(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    // A point `gapDp` beyond the edge of `r`, straight across the arm.
    Vec2 beside(const Rect& r, float gapDp) const {
        const float half = across.x != 0 ? r.w / 2 : r.h / 2;
        return middle(r) + across * (half + gapDp * dp);
    }
    std::string chosenAfterTap(Vec2 p) {
        engine->input().queueTap(p);
        frames(1);
        DiceController& d = dc();
        return d.isPeiceSelected && d.playerGameObject ? d.playerGameObject->name() : "";
    }
};

TEST_F(TapReachInPlay, ATapOnTheHeadTakesThePiece) {
    arrange();
    // The top of the body as the camera sees it: the head, which stands out of the base.
    const Vec2 head = middle(a) + across * (across.x != 0 ? a.w : a.h) * 0.45f;
    EXPECT_EQ(chosenAfterTap(head), "Player11");
}

TEST_F(TapReachInPlay, ATapBesideAPieceWithinReachTakesIt) {
    arrange();
    EXPECT_EQ(chosenAfterTap(beside(a, 44)), "Player11");
}

TEST_F(TapReachInPlay, ATapOutOfReachTakesNothingAndTheNextTapStillCounts) {
    arrange();
    EXPECT_EQ(chosenAfterTap(beside(b, 60)), "");
    EXPECT_EQ(chosenAfterTap(beside(b, 20)), "Player12");
}

// The tap comes in the frame the die comes to rest (it was made while the die rolled), beside a
// piece that this frame's marking makes movable: it chooses nothing; the next one does.
TEST_F(TapReachInPlay, ATapMadeWhileTheDieRolledTakesNothing) {
    DiceController& d = start({H, N, H, N});
    component<GameController>("GameController").HideInstructions3D();
    frames(70);
    testing::placePiece(*engine, 1, 1, 7);
    testing::placePiece(*engine, 1, 2, 9);
    frames(1);
    a = pieceScreenRect(*engine->mainCamera(), pieceObject(1, 1));
    b = pieceScreenRect(*engine->mainCamera(), pieceObject(1, 2));
    across = std::abs(middle(b).x - middle(a).x) > std::abs(middle(b).y - middle(a).y) ? Vec2(0, 1)
                                                                                       : Vec2(1, 0);
    dp = pointScale(engine->screen());
    testing::simulateThrow(*engine, d, 3);
    EXPECT_EQ(chosenAfterTap(beside(a, 20)), "");
    EXPECT_TRUE(testing::waitingForChoice(d));
    EXPECT_EQ(chosenAfterTap(beside(a, 20)), "Player11");
}

TEST_F(TapReachInPlay, ATapOnTheRivalBetweenGoesToTheNearerMarkedPiece) {
    arrange();
    const Vec2 towardsB = glm::normalize(middle(b) - middle(a));
    // The rival stands on the cell between; its collider is what the tap hits.
    const Vec3 rival =
        engine->mainCamera()->worldToScreenPoint(pieceObject(3, 1).transform().position());
    const Vec2 tap = Vec2(rival.x, rival.y) + towardsB * (4 * dp);
    EXPECT_EQ(chosenAfterTap(tap), "Player12");
    EXPECT_EQ(engine->log().count("Player31love you sweetheart !!"), 1)
        << "the tap went through the rival";
}

}  // namespace
}  // namespace ludo
