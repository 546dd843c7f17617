// Scripts of inputs: what a line may say, the message for one that cannot be read, and a click
// that finds no control or several.
#include "app/input_script.hpp"

#include <gtest/gtest.h>

#include "support/game_fixture.hpp"

namespace ludo::app {
namespace {

TEST(InputScript, BadLinesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"tap 1 2", "script:1: a line starts with its frame number"},
        {"0 tap 1 2", "script:1: a line starts with its frame number"},
        {"# a comment\n\n3 tap 1", "script:3: tap takes two numbers"},
        {"3 tap 1 2 3", "script:1: tap takes two numbers"},
        {"3 tap nan 2", "script:1: tap takes two numbers"},
        {"5 tap 1 2\n4 tap 1 2", "script:2: frame numbers must not go down"},
        {"1 click", "script:1: click takes one button name"},
        {"1 click a b", "script:1: click takes one button name"},
        {"1 type", "script:1: type takes the text to type"},
        {"1 key f13", "script:1: key takes one of escape"},
        {"1 step 0", "script:1: step takes a number of seconds above 0 and at most 1"},
        {"1 step 2", "script:1: step takes a number"},
        {"1 size 50 960", "script:1: size takes a width and a height"},
        {"1 jump 3", "script:1: unknown input 'jump'"},
        {"1 tap 1 2\x1b[2J", "in '1 tap 1 2\\x1B[2J'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "script", error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        // Matters for the last case, whose text holds a raw escape byte. The error quotes the
        // line, and must spell that byte as the four characters \x1B.
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << "escape sequences are shown, not sent";
    }
    std::string error;
    // Shows what the refusals above must not catch: two lines on the same frame, a key name with a
    // capital, and typed text with a space in it.
    auto ok = InputScript::parse(
        "# taps\n1 tap 10 20\n1 key Escape\n2 type two words\n3 step 0.02\n4 size 540 960\n",
        "script", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(ok->hasSteps());
    EXPECT_EQ(ok->firstSize()->width, 540);
    EXPECT_EQ(ok->lastFrame(), 4);
}

class ScriptedMenu : public testing::GameFixture {
  protected:
    void SetUp() override { load("Menu_Ludo"); }
    // Parses the script and drives the engine with it, returning false with the error filled in at
    // the first input that fails. Frame numbers are the engine's own count, so a second call in
    // the same test goes on from where the first stopped.
    bool play(const std::string& script, std::string& error) {
        auto s = InputScript::parse(script, "script", error);
        EXPECT_TRUE(s) << error;
        // Runs two frames beyond the last input: a script ending at frame 9 goes on until the
        // count is 11.
        while (engine->frameCount() < static_cast<uint64_t>(s->lastFrame()) + 2) {
            // Inputs go in before the step of their frame. On failure that step is not taken.
            if (!s->beforeFrame(*engine, error)) return false;
            engine->step();
        }
        return true;
    }
};

TEST_F(ScriptedMenu, AClickFindsItsControlByNameOrPathAndTypesIntoTheField) {
    std::string error;
    ASSERT_TRUE(
        play("2 click ShowMultiplayerPanel\n4 click panel_multiplayer/ShowPanel_PlayerNames\n"
             "6 click inputName0\n7 type Ada\n8 key backspace\n9 type o",
             error))
        << error;
    EXPECT_TRUE(shown("Panel_PlayerNames"));
    // "Ada" loses its last letter to backspace and gains an "o".
    EXPECT_EQ(component<InputField>("inputName0").text, "Ado");
}

TEST_F(ScriptedMenu, AClickOnNothingOrOnSeveralStopsTheScript) {
    std::string error;
    EXPECT_FALSE(play("2 click Start_Game", error)) << "the names panel is not open";
    EXPECT_NE(error.find("script:1: click Start_Game: no active control of that name at frame 2"),
              std::string::npos)
        << error;
    SceneObject* canvas = engine->find("Canvas");
    // Both twins have the same parent and name, so even the full path cannot tell them apart.
    for (int i = 0; i < 2; ++i) {
        SceneObject& twin = engine->createObject("Twin", canvas);
        twin.addComponent<RectTransform>();
        twin.addComponent<Button>();
    }
    EXPECT_FALSE(play("4 click ShowSettings\n6 click Twin", error));
    EXPECT_NE(
        error.find(
            "script:2: click Twin: 2 active controls of that name (Canvas/Twin, Canvas/Twin)"),
        std::string::npos)
        << error;
}

TEST_F(ScriptedMenu, ADisabledButtonTakesNoClick) {
    std::string error;
    // Blue to nobody: one participant is left, and the forward button is disabled.
    ASSERT_TRUE(
        play("2 click Show_PlayerTypes_panel\n4 click ShowChoosePlayer0\n6 click Button_none\n"
             "8 click nextButton",
             error))
        << error;
    // The click on the disabled button is no script error, so play succeeds; the unchanged panels
    // show that it did nothing.
    EXPECT_TRUE(shown("Panel_PlayerTypes"));
    EXPECT_FALSE(shown("Panel_PlayerNames"));
}

}  // namespace
}  // namespace ludo::app
