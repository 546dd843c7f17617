// The scoreboard during the game, a goal's fireworks, and the markers in a full yard.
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

// Brings games into chosen positions by placing pieces and simulating throws, then checks what the
// players are shown. The scoreboard and fireworks tests play a move to its end and read the labels
// or count the objects in the scene. The choice of a marker's side is checked on plain numbers
// first, then in the real scene for each of the four turns. There the camera has to settle before
// points are projected, and a six has to be thrown before the markers appear.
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

// The scoreboard during the game -------------------------------------------------------------

class Board : public testing::RulesFixture {
  protected:
    SceneObject& sb() { return *dc().ScoreBoardPanel; }
    // What a line shows: "1. name round 12" for a finisher, "name: 2 of 4 home" for a racer.
    std::string line(const std::string& row) {
        SceneObject* r = sb().findChild(row);
        // A child that is missing or hidden, itself or through a parent, reads as empty text, and
        // that decides which of the two forms the line takes. The scoreboard therefore has to be
        // open when a line is read.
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
    // Plays the last move of a turn's game: three pieces already stand on 57, the home square, and
    // the fourth goes from 54 by a throw of 3 to join them. The pieces are placed before the throw
    // so that this move is the one that finishes.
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
    // One frame lets the opened panel fill and show its rows.
    frames(1);
    EXPECT_EQ(line("Panel_allRanks/Panel_single1"), "Player 1: 2 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single2"), "CPU1: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single3"), "CPU2: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single4"), "Player 4: 0 of 4 home");
    component<GameController>("GameController").HideScoreBoard();

    // Set before the finishing move, because the finisher's line shows the round in which it came
    // home.
    d.NoOfTurnsVal_int = 12;
    finish(3);  // CPU2 finishes first; the scoreboard opens by itself
    frames(1);
    EXPECT_EQ(line("Panel_allRanks/Panel_single1"), "1. CPU2 round 12");
    // The finisher takes the first row and those still racing move down in their old order: Player
    // 1 goes from the first row to the second, while CPU2 leaves the third.
    EXPECT_EQ(line("Panel_allRanks/Panel_single2"), "Player 1: 2 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single3"), "CPU1: 0 of 4 home");
    EXPECT_EQ(line("Panel_allRanks/Panel_single4"), "Player 4: 0 of 4 home");
}

TEST_F(Board, WithTwoTheWinnersRoundIsCaptioned) {
    DiceController& d = start({H, N, C, N});
    d.NoOfTurnsVal_int = 9;
    finish(3);
    frames(1);
    // Computer players are numbered among themselves and not by seat: the one in the third seat is
    // CPU1 here, but CPU2 in a game where the second seat is a computer too.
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
    // From 55 a throw of 2 reaches 57, so this move is a goal.
    testing::placePiece(*engine, 1, 1, 55);
    testing::simulateThrow(*engine, d, 2);
    int bursts = 0, alive = 0;
    ASSERT_TRUE(testing::stepUntil(
        *engine,
        [&] {
            int now = 0;
            for (SceneObject* o : engine->roots()) now += o->name() == "FireworkBurst";
            // Only rises are added: going from 2 to 1 and back to 2 adds 0 and then 1. A burst
            // that opens in the frame in which another goes is not seen, so the total can only be
            // too low, which suits the check for at least eight.
            bursts += std::max(0, now - alive);  // the new ones (one opens at a time)
            alive = now;
            // The fountain is also still before the goal, so the goal event is required too;
            // otherwise the wait would end in its first frame.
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

// Markers in a full yard ------------------------------------------------------------------------

TEST(MarkerFromBelow, WhereAboveLeavesTheBoardOrCoversAPieceThatBelowDoesNot) {
    // Here y grows downwards, from the board's top edge at 0 to its bottom at 20. A marker reaches
    // 3 from its piece and is half a unit wide to either side.
    constexpr float top = 0, bottom = 20, reach = 3, half = 0.5f;
    const Vec2 at{5, 10};
    // From a piece at y 10 the marker above reaches up to 7, so another at 7 is covered and one at
    // 6.9 is not; across, 0.4 is covered and 0.5 is not. At 17.5 the marker below would end at
    // 20.5, off the board, so it stays above. At 2.5 the one above would end at -0.5, so below is
    // chosen even over another piece.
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

    // Sets up the choice that both tests need. With a six each piece in the yard may leave it, so
    // all four must carry a marker. The checks are not fatal, because the function returns a
    // reference.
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
        // A fatal failure during set-up keeps the test body from running, so the tests can use the
        // camera without checking it again.
        ASSERT_NE(cam, nullptr);
    }
    Vec2 screen(Vec3 p) const {
        const Vec3 s = cam->worldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Empty places among the clones are left out, so callers can use each pointer directly.
    std::vector<SceneObject*> allPieces() {
        std::vector<SceneObject*> out;
        for (const auto& row : dc().clones)
            for (SceneObject* o : row)
                if (o) out.push_back(o);
        return out;
    }
};

// Each axis gives how far the point lies outside the rectangle, or 0 within its span, so a point
// inside has distance 0. For a rectangle from 10 to 20 both ways, the point (7, 6) is 3 and 4
// away, which makes 5.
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
    // Collected once, before the frames run, since no piece moves while the game waits for a
    // choice.
    const std::vector<SceneObject*> pieces = allPieces();
    for (int f = 0; f < 40; ++f) {  // a whole bob (0.6 s) and more
        for (int k = 1; k <= 4; ++k) {
            SceneObject& piece = pieceObject(turn, k);
            SceneObject& look = *piece.findChild("hand cursor/Look");
            // Over the board: every point of the marker lies above the board's area.
            const Mat4 world = look.transform().localToWorld();
            for (const Vertex& v : look.getComponent<MeshRenderer>()->mesh->vertices) {
                // The fourth component of 1 makes the matrix apply the position as well as the
                // turn and scale.
                const Vec3 p(world * Vec4(v.position, 1));
                // Fatal, so a marker that leaves the board is reported once and not for each
                // vertex in each frame.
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
                // One world unit to the side, measured at half height, gives the clearance in
                // pixels at that piece's own distance from the camera.
                const float width = glm::length(screen(foot + Vec3(1, height / 2, 0)) - mid);
                float gap = std::numeric_limits<float>::max();
                // The axis is sampled at 17 points from foot to top, and the nearest one decides.
                // Testing the foot alone would miss a marker lying over the head.
                for (int i = 0; i <= 16; ++i) {
                    const Vec3 on = foot + Vec3(0, height * static_cast<float>(i) / 16, 0);
                    gap = std::min(gap, distanceToRect(marker, screen(on)));
                }
                EXPECT_GT(gap, width)
                    << "piece " << k << "'s marker over " << other->name() << ", frame " << f;
            }
            // Exact comparison works, because lowerRow was taken from these same positions and the
            // pieces have not moved since.
            if (piece.transform().position().z == lowerRow) {
                EXPECT_GT(look.transform().position().z, piece.transform().position().z)
                    << "piece " << k << " of the lower row is pointed at from above";
            }
        }
        // Stepped after the checks, so the first round sees the markers just as the throw left
        // them.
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
        // If the tap chose nothing, the empty name makes the comparison fail instead of following
        // a null pointer.
        EXPECT_EQ(d.playerGameObject ? d.playerGameObject->name() : "",
                  pieceObject(turn, k).name());
        finishMove();
        // Leaving the yard brings a piece to 1, and the other three must still be at 0, so a tap
        // that moved a neighbour is noticed.
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(piece(turn, j).playerScore, j == k ? 1 : 0)
                << "piece " << j << " after a tap on piece " << k;
        // The piece goes back to 0 so that the next throw finds a full yard again.
        testing::placePiece(*engine, turn, k, 0);
        // Read before the next throwSix(), which sets the turn by hand and would hide a turn that
        // had passed on.
        ASSERT_EQ(d.whosturn, turn) << "a six throws again";
    }
}

INSTANTIATE_TEST_SUITE_P(EachColour, FullYard, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ludo
