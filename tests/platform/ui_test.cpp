// The widget model: layout on the portrait canvas, hit testing, and who gets a press.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using scenes::at;
using scenes::fill;

class PressProbe : public ComponentOf<PressProbe> {
public:
    int presses = 0;
    void onFrame() override { presses += engine().input().pointerPressed() ? 1 : 0; }
};

struct UiFixture : ::testing::Test {
    Engine e{testing::headlessOptions()};
    scenes::UiBuilder ui{e};
    SceneObject& canvas = ui.canvas("Canvas");
    int clicks = 0;
    PressProbe& probe = e.createObject("probe").addComponent<PressProbe>();
    // Canvas (1080 x 1920 units) on a 540 x 960 screen: half a pixel per unit.
    void SetUp() override {
        e.setScreen({540, 960});
        e.step();
    }
    Vec2 centreOf(SceneObject& o) {
        e.ui().layout();
        Rect r = o.getComponent<RectTransform>()->screenRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void tap(Vec2 p) {
        e.input().queueTap(p);
        e.step();
    }
};

TEST_F(UiFixture, LayoutScalesTheReferenceCanvasToTheScreen) {
    SceneObject& b = ui.button(&canvas, "B", at(1, 1, -90, -70, 110, 110), "", nullptr);
    SceneObject& bar = ui.image(&canvas, "Bar", {{0, 1}, {1, 1}, {0, -70}, {0, 140}, {0.5f, 0.5f}}, {});
    e.ui().layout();
    EXPECT_EQ(b.getComponent<RectTransform>()->screenRect(), (Rect{540 - 45 - 27.5f, 960 - 35 - 27.5f, 55, 55}));
    EXPECT_EQ(bar.getComponent<RectTransform>()->screenRect(), (Rect{0, 960 - 70, 540, 70}));
    e.setScreen({1080, 2220});  // a taller phone: the canvas keeps its width
    e.ui().layout();
    EXPECT_EQ(bar.getComponent<RectTransform>()->screenRect(), (Rect{0, 2220 - 140, 1080, 140}));
}

TEST_F(UiFixture, ButtonTakesThePressAndTheSceneDoesNotSeeIt) {
    SceneObject& b = ui.button(&canvas, "B", at(0.5f, 0.5f, 0, 0, 400, 200), "Play", [&] { ++clicks; });
    tap(centreOf(b));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe.presses, 0);
    tap({10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe.presses, 1) << "a press on no widget reaches the game";
    // A tap on the button's caption counts for the button.
    SceneObject* caption = b.findChild("Text");
    ASSERT_NE(caption, nullptr);
    tap(centreOf(*caption));
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, HiddenOrUnavailableButtonsTakeNoClick) {
    SceneObject& b = ui.button(&canvas, "B", at(0.5f, 0.5f, 0, 0, 400, 200), "", [&] { ++clicks; });
    const Vec2 c = centreOf(b);
    b.getComponent<Button>()->interactable = false;
    tap(c);
    EXPECT_EQ(clicks, 0);
    b.getComponent<Button>()->interactable = true;
    b.setActive(false);
    tap(c);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe.presses, 2);
}

TEST_F(UiFixture, TopmostWidgetWins) {
    int under = 0;
    SceneObject& back = ui.button(&canvas, "Back", fill(), "", [&] { ++under; });
    SceneObject& front = ui.button(&canvas, "Front", at(0.5f, 0.5f, 0, 0, 300, 300), "", [&] { ++clicks; });
    tap(centreOf(front));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(under, 0);
    tap({5, 5});
    EXPECT_EQ(under, 1);
    (void)back;
}

TEST_F(UiFixture, SliderAndScrollbarFollowThePointer) {
    SceneObject& s = ui.node(&canvas, "Speed", at(0.5f, 0.5f, 0, 0, 1000, 100));
    auto& slider = s.addComponent<Slider>();
    slider.minValue = 1;
    slider.maxValue = 6;
    slider.wholeNumbers = true;
    std::vector<float> seen;
    slider.onValueChanged.push_back([&](float v) { seen.push_back(v); });
    e.ui().layout();
    const Rect r = s.getComponent<RectTransform>()->screenRect();
    e.input().queue({InputEvent::Kind::PointerDown, {r.x + r.w * 0.99f, r.y + r.h / 2}});
    e.input().queue({InputEvent::Kind::PointerMove, {r.x + r.w * 0.21f, r.y + r.h / 2}});
    e.input().queue({InputEvent::Kind::PointerUp, {r.x + r.w * 0.21f, r.y + r.h / 2}});
    e.step();
    EXPECT_EQ(seen, (std::vector<float>{6, 2}));

    SceneObject& sb = ui.node(&canvas, "Volume", at(0.5f, 0.2f, 0, 0, 800, 80));
    auto& bar = sb.addComponent<Scrollbar>();
    tap(centreOf(sb));
    EXPECT_NEAR(bar.value(), 0.5f, 1e-3f);
}

// A window that only records whether typed text is wanted.
struct TextInputWindow : WindowBackend {
    std::vector<bool> wanted;  // one entry a frame
    bool pumpEvents(Input&) override { return true; }
    Screen size() const override { return {540, 960}; }
    void setTextInput(bool w) override { wanted.push_back(w); }
};

TEST_F(UiFixture, InputFieldTypesAndEndsEditing) {
    TextInputWindow window;
    e.setWindow(&window);
    SceneObject& f = ui.image(&canvas, "Name", at(0.5f, 0.5f, 0, 0, 600, 120), {1, 1, 1, 1});
    auto& field = f.addComponent<InputField>();
    field.characterLimit = 5;
    field.placeholder = &ui.label(&f, "Placeholder", fill(), "Player 1", 40);
    field.textComponent = &ui.label(&f, "Text", fill(), "", 40);
    std::string ended;
    field.onEndEdit.push_back([&](const std::string& t) { ended = t; });
    e.step();
    ASSERT_FALSE(window.wanted.empty());
    EXPECT_FALSE(window.wanted.back()) << "no text input (nor screen keyboard) without a field";
    tap(centreOf(f));
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(window.wanted.back()) << "asked for from the frame the field takes the focus";
    e.input().queueText("Anna");
    e.input().queueText("belle");
    e.input().queueKey(Key::Backspace);
    e.step();
    EXPECT_EQ(field.text, "Anna") << "the limit cuts, backspace removes one character";
    e.step();
    EXPECT_EQ(field.textComponent->text, "Anna");
    EXPECT_FALSE(field.placeholder->object().activeSelf());
    tap({5, 5});  // a press elsewhere ends the edit
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, "Anna");
    EXPECT_FALSE(window.wanted.back());
    e.setWindow(nullptr);
}

TEST_F(UiFixture, DrawListShowsWhatIsActiveWithTheButtonsLook) {
    SceneObject& panel = ui.image(&canvas, "Panel", fill(), {0, 0, 0, 0.5f});
    ui.label(&panel, "Title", at(0.5f, 0.5f, 0, 0, 500, 100), "Scoreboard", 60);
    SceneObject& b = ui.button(&panel, "B", at(0.5f, 0.2f, 0, 0, 300, 100), "Go", nullptr);
    b.getComponent<Button>()->interactable = false;
    auto items = e.ui().drawList();
    auto text = std::find_if(items.begin(), items.end(), [](auto& i) { return i.text == "Scoreboard"; });
    ASSERT_NE(text, items.end());
    EXPECT_FLOAT_EQ(text->fontPx, 30) << "60 canvas units at half scale";
    auto btn = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.source == &b; });
    ASSERT_NE(btn, items.end());
    EXPECT_LT(btn->color.a, 1.0f) << "an unavailable button looks dimmed";
    panel.setActive(false);
    EXPECT_TRUE(e.ui().drawList().empty());
}

}  // namespace
}  // namespace ludo
