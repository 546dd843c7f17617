// The program's own reading of the game for its frame statistics.
#include "app/program.hpp"

#include <gtest/gtest.h>

#include "engine/dice_controller.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using app::dieRolling;
using testing::GameFixture;

class RollingDie : public GameFixture {};

// "While a die rolls" is from the throw until the turn engine takes the value. The thrown die
// then stays on the board while the chosen piece walks: those frames are not rolling ones.
TEST_F(RollingDie, FromTheThrowUntilItsValueIsTaken) {
    setPlayers(MenuPlayerType::CPU, MenuPlayerType::None, MenuPlayerType::CPU,
               MenuPlayerType::None);
    load();
    auto& dc = component<DiceController>("DiceHand");
    EXPECT_FALSE(dieRolling(*engine)) << "no die before the first throw";
    engine->step();  // the scene begins under its instructions
    component<GameController>("GameController").HideInstructions3D();
    // Throw after throw until one brings a piece out, so that the die stays for its walk.
    bool sawItLying = false;
    int throws = 0;
    for (int f = 0; f < 20000 && !sawItLying;) {
        while (!engine->find("diceClone") && f++ < 20000) {
            EXPECT_FALSE(dieRolling(*engine));
            engine->step();
        }
        ASSERT_NE(engine->find("diceClone"), nullptr) << "the computer throws";
        ++throws;
        int rolling = 0;
        while (!dc.diceStopped && f++ < 20000) {
            EXPECT_TRUE(dieRolling(*engine));
            engine->step();
            ++rolling;
        }
        ASSERT_TRUE(dc.diceStopped) << "the die comes to rest";
        EXPECT_GE(rolling, 55) << "its value is taken no sooner than a second after the throw";
        // With no move the turn passes and the die goes at once; else it lies on the board
        // until the move ends. None of those frames is a rolling one.
        while (engine->find("diceClone") && dc.diceStopped && f++ < 20000) {
            sawItLying = true;
            EXPECT_FALSE(dieRolling(*engine));
            engine->step();
        }
    }
    EXPECT_TRUE(sawItLying) << throws << " throws";
}

// --until-game-over ends the run on the turn engine's end of the game; the text its message
// shows is only the picture of it.
TEST(UntilGameOver, StopsOnTheTurnEnginesEndNotOnItsMessage) {
    app::Options o;
    o.headless = true;
    o.scene = "LudoGame";
    o.untilGameOver = true;
    o.players = {"cpu", "none", "cpu", "none"};
    o.seed = 3;
    o.seedGiven = true;
    app::Program program(o);
    ASSERT_EQ(program.start(), -1);
    for (int f = 0; f < 5; ++f) ASSERT_TRUE(program.frame());
    SceneObject* hand = program.engine().find("DiceHand");
    ASSERT_NE(hand, nullptr);
    auto& dc = *hand->getComponent<DiceController>();
    ASSERT_NE(dc.whosTurnName, nullptr);

    dc.whosTurnName->text = "Game Over";
    EXPECT_TRUE(program.frame()) << "a message alone ends nothing";
    EXPECT_EQ(dc.whosTurnName->text, "Game Over");
    EXPECT_TRUE(program.frame());

    dc.whosTurnName->text = "CPU2's turn!";
    dc.gameOver = true;
    EXPECT_FALSE(program.frame()) << "the turn engine's game over ends the run";
    EXPECT_EQ(program.finish(), 0);
}

}  // namespace
}  // namespace ludo
