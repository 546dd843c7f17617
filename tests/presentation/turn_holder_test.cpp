// What the game shows of who holds the turn: their yard and tag lit, and a throw that had no
// move said in the thrower's colour.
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
