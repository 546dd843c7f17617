// Turning a system text box's whole text, after each change, into the keys and typing that the
// game's fields take.
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

TEST(EditBetween, DeletesBackToWhereTheTextsPartAndTypesTheRest) {
    struct Case {
        const char* from;
        const char* to;
        TextEdit edit;
    };
    const std::vector<Case> cases = {
        {"", "A", {0, "A"}},
        {"An", "Ann", {0, "n"}},
        {"Ann", "An", {1, ""}},
        {"Ann", "Ann", {0, ""}},
        {"teh", "the ", {2, "he "}},  // a word put right by the
                                      // keyboard
        {"Anna", "", {4, ""}},        // cleared
        {"Ana", "Anna", {1, "na"}},   // a letter put in before the last
        {"Zoë", "Zoé", {1, "é"}},     // two-byte letters that share their first byte
        {"Jo😀", "Jo", {1, ""}},       // a four-byte emoji is one deletion
        {"日本", "日本語", {0, "語"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editBetween(c.from, c.to), c.edit) << c.from << " -> " << c.to;
}

// The edits, played through the input queue into a focused field, leave the field holding what
// the box holds, as far as the field's limit lets it.
TEST(EditBetween, PlayedIntoAFieldGiveTheBoxsText) {
    Engine e{testing::headlessOptions()};
    scenes::UiBuilder ui{e};
    SceneObject& canvas = ui.canvas("Canvas");
    InputField& field =
        ui.inputField(&canvas, "Name", scenes::at(0.5f, 0.5f, 0, 0, 600, 120), "", 40, 8);
    e.step();
    e.ui().layout();
    e.input().queueTap(UiSystem::centreOf(field.object()));
    e.step();
    ASSERT_TRUE(field.isFocused());
    std::string box;
    for (const std::string next :
         {"M", "Ma", "Mar", "Mary", "Marie", "Mar", "Marië", "Marië Ann", "Mariëtte"}) {
        const TextEdit edit = editBetween(box, next);
        for (int i = 0; i < edit.deletions; ++i) e.input().queueKey(Key::Backspace);
        if (!edit.typed.empty()) e.input().queueText(edit.typed);
        e.step();
        box = next;
        EXPECT_EQ(field.text, codePointCount(next) <= 8 ? next : "Marië An") << next;
        // What the box shows is the field's text from now on.
        box = field.text;
    }
}

}  // namespace
}  // namespace ludo
