// The widget model: layout on the portrait canvas, hit testing, and who gets a press.
#include "platform/ui.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine.hpp"
#include "platform/overlay.hpp"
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
    SceneObject& bar =
        ui.image(&canvas, "Bar", {{0, 1}, {1, 1}, {0, -70}, {0, 140}, {0.5f, 0.5f}}, {});
    e.ui().layout();
    EXPECT_EQ(b.getComponent<RectTransform>()->screenRect(),
              (Rect{540 - 45 - 27.5f, 960 - 35 - 27.5f, 55, 55}));
    EXPECT_EQ(bar.getComponent<RectTransform>()->screenRect(), (Rect{0, 960 - 70, 540, 70}));
    e.setScreen({1080, 2220});  // a taller phone: the canvas keeps its width
    e.ui().layout();
    EXPECT_EQ(bar.getComponent<RectTransform>()->screenRect(), (Rect{0, 2220 - 140, 1080, 140}));
}

TEST_F(UiFixture, ButtonTakesThePressAndTheSceneDoesNotSeeIt) {
    SceneObject& b =
        ui.button(&canvas, "B", at(0.5f, 0.5f, 0, 0, 400, 200), "Play", [&] { ++clicks; });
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
    SceneObject& front =
        ui.button(&canvas, "Front", at(0.5f, 0.5f, 0, 0, 300, 300), "", [&] { ++clicks; });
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
    std::vector<bool> wanted;  // one entry each time it is told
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
    e.step();
    EXPECT_EQ(window.wanted, (std::vector<bool>{false, true, false}))
        << "told in its first frame and then of each change only";
    TextInputWindow another;
    e.setWindow(&another);
    e.step();
    EXPECT_EQ(another.wanted, std::vector<bool>{false}) << "a new window is told at once";
    e.setWindow(nullptr);
}

TEST_F(UiFixture, DrawListShowsWhatIsActiveWithTheButtonsLook) {
    SceneObject& panel = ui.image(&canvas, "Panel", fill(), {0, 0, 0, 0.5f});
    ui.label(&panel, "Title", at(0.5f, 0.5f, 0, 0, 500, 100), "Scoreboard", 60);
    SceneObject& b = ui.button(&panel, "B", at(0.5f, 0.2f, 0, 0, 300, 100), "Go", nullptr);
    b.getComponent<Button>()->interactable = false;
    auto items = e.ui().drawList();
    auto text =
        std::find_if(items.begin(), items.end(), [](auto& i) { return i.text == "Scoreboard"; });
    ASSERT_NE(text, items.end());
    EXPECT_FLOAT_EQ(text->fontPx, 30) << "60 canvas units at half scale";
    auto btn = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.source == &b; });
    ASSERT_NE(btn, items.end());
    EXPECT_LT(btn->color.a, 1.0f) << "an unavailable button looks dimmed";
    panel.setActive(false);
    EXPECT_TRUE(e.ui().drawList().empty());
}

// A finger takes some 48 device-independent pixels: a control drawn smaller takes the presses
// that land that close to it, the nearest one winning, but never through something drawn
// above it, and never instead of a control drawn where the finger lands.
TEST_F(UiFixture, SmallControlsTakeTheTapsThatLandBesideThem) {
    e.setPixelsPerDp(2.625f);  // a phone of 412 x 915 CSS pixels, 1081 x 2401 pixels
    EXPECT_FLOAT_EQ(e.ui().leastTouchSize(), 126);
    int left = 0, right = 0, wide = 0;
    // 80 x 80 units are 40 x 40 pixels here; the two stand 30 pixels apart.
    SceneObject& a = ui.button(&canvas, "A", at(0.5f, 0.5f, -110, 0, 80, 80), "", [&] { ++left; });
    SceneObject& b = ui.button(&canvas, "B", at(0.5f, 0.5f, 30, 0, 80, 80), "", [&] { ++right; });
    SceneObject& c = ui.button(&canvas, "C", at(0.5f, 0.2f, 0, 0, 600, 80), "", [&] { ++wide; });
    e.ui().layout();
    const Rect ra = a.getComponent<RectTransform>()->screenRect();
    const Rect rb = b.getComponent<RectTransform>()->screenRect();
    const Rect rc = c.getComponent<RectTransform>()->screenRect();
    ASSERT_EQ(ra.w, 40);
    EXPECT_EQ(e.ui().touchArea(a), (Rect{ra.x - 43, ra.y - 43, 126, 126}));
    EXPECT_EQ(e.ui().touchArea(c).w, 300) << "a side longer than the least size stays";

    const float y = ra.y + ra.h / 2;
    tap({ra.x - 40, y});                       // left of A, within its area
    tap({ra.x + ra.w + 10, y});                // between the two, nearer A
    tap({rb.x - 5, y});                        // between the two, nearer B
    tap({rb.x + rb.w / 2, rb.y + rb.h + 40});  // above B
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(probe.presses, 0);
    tap({ra.x - 50, y});  // beyond A's area: the scene's press
    EXPECT_EQ(probe.presses, 1);
    tap({rc.x + 10, rc.y - 30});  // below the wide one's left end
    EXPECT_EQ(wide, 1);

    // B drawn over the area around A: a tap on B is B's, however near A.
    SceneObject& over =
        ui.button(&canvas, "Over", at(0.5f, 0.5f, -190, 0, 60, 300), "", [&] { ++right; });
    tap(centreOf(over));
    EXPECT_EQ(right, 3);
    EXPECT_EQ(left, 2);
    over.setActive(false);

    // A press and a release beside it click it; a release beyond its area does not.
    e.input().queue({InputEvent::Kind::PointerDown, {ra.x - 20, y}});
    e.input().queue({InputEvent::Kind::PointerUp, {ra.x - 30, y}});
    e.step();
    EXPECT_EQ(left, 3);
    e.input().queue({InputEvent::Kind::PointerDown, {ra.x - 20, y}});
    e.input().queue({InputEvent::Kind::PointerUp, {ra.x - 60, y}});
    e.step();
    EXPECT_EQ(left, 3);

    // Unavailable, it takes nothing beside it either.
    a.getComponent<Button>()->interactable = false;
    tap({ra.x - 20, y});
    EXPECT_EQ(left, 3);
    EXPECT_EQ(probe.presses, 2);
    a.getComponent<Button>()->interactable = true;

    // Under a panel's background, nothing is reached through it, however near.
    SceneObject& panel =
        ui.image(&canvas, "Panel", at(0.5f, 0.5f, -300, 0, 300, 300), {0, 0, 0, 1});
    tap({ra.x - 20, y});
    EXPECT_EQ(left, 3) << "the panel takes the press for no control";
    // The panel's own small button still takes the taps around it on the panel.
    ui.button(&panel, "Close", at(1, 1, -30, -30, 40, 40), "", [&] { ++wide; });
    e.ui().layout();
    const Rect rp = panel.getComponent<RectTransform>()->screenRect();
    tap({rp.x + rp.w - 40, rp.y + rp.h - 40});
    EXPECT_EQ(wide, 2);
}

// The safe area: what a notch or a browser's bars cover is left out of the layout of the
// canvases, the cameras and the overlays' strip.
TEST_F(UiFixture, TheLayoutLeavesTheSafeInsetsFree) {
    SceneObject& top =
        ui.image(&canvas, "Top", {{0, 1}, {1, 1}, {0, -50}, {0, 100}, {0.5f, 0.5f}}, {});
    SceneObject& bottom =
        ui.image(&canvas, "Bottom", {{0, 0}, {1, 0}, {0, 50}, {0, 100}, {0.5f, 0.5f}}, {});
    e.setSafeInsets({40, 10, 20, 0});
    EXPECT_EQ(e.safeArea(), (Rect{0, 20, 530, 900}));
    EXPECT_EQ(e.sceneArea(), e.safeArea()) << "no overlay keeps a strip";
    e.ui().layout();
    const Rect rt = top.getComponent<RectTransform>()->screenRect();
    const Rect rb = bottom.getComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(rt.y + rt.h, 920) << "below the top inset";
    EXPECT_FLOAT_EQ(rb.y, 20) << "above the bottom inset";
    EXPECT_FLOAT_EQ(rt.w, 530) << "clear of the right inset";
    // Insets that would leave less than half of the screen are cut down in proportion.
    e.setSafeInsets({720, 0, 240, 540});
    EXPECT_EQ(e.safeArea(), (Rect{270, 120, 270, 480}));
    e.setSafeInsets({-5, 0, 0, 0});
    EXPECT_EQ(e.safeArea(), (Rect{0, 0, 540, 960})) << "nothing negative";
}

// An overlay whose strip at the bottom the test sets.
class Strip : public ScreenOverlay {
  public:
    float px = 0;
    float reservedBottom(Screen) const override { return px; }
    void draw(Screen, std::vector<UiDrawItem>&) const override {}
};

// The scene's part of the screen follows each change of the screen, the insets and an
// overlay's strip, asked for again and again in between.
TEST(SceneArea, FollowsTheScreenTheInsetsAndTheOverlaysStrip) {
    Strip strip;
    Engine e(testing::headlessOptions());
    e.ui().addOverlay(strip);
    e.setScreen({1000, 2000});
    struct Case {
        const char* what;
        std::function<void()> change;
        Rect area;
    };
    const Case cases[] = {
        {"the whole screen", [] {}, {0, 0, 1000, 2000}},
        {"a strip", [&] { strip.px = 100; }, {0, 100, 1000, 1900}},
        {"a bottom inset below it",
         [&] {
             e.setSafeInsets({0, 0, 50, 0});
         },
         {0, 150, 1000, 1850}},
        {"a wider screen",
         [&] {
             e.setScreen({1200, 2000});
         },
         {0, 150, 1200, 1850}},
        {"no strip", [&] { strip.px = 0; }, {0, 50, 1200, 1950}},
        {"a strip of more than half", [&] { strip.px = 1500; }, {0, 1025, 1200, 975}},
        {"no insets", [&] { e.setSafeInsets({}); }, {0, 1000, 1200, 1000}},
        {"a side inset",
         [&] {
             e.setSafeInsets({0, 0, 0, 30});
         },
         {30, 1000, 1170, 1000}},
        {"a shorter screen",
         [&] {
             e.setScreen({1200, 1000});
         },
         {30, 500, 1170, 500}},
        {"a strip again", [&] { strip.px = 100; }, {30, 100, 1170, 900}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        EXPECT_EQ(e.sceneArea(), k.area);
        e.step();
        EXPECT_EQ(e.sceneArea(), k.area);
    }
    e.ui().removeOverlay(strip);
    EXPECT_EQ(e.sceneArea(), (Rect{30, 0, 1170, 1000})) << "the overlay gone";
}

}  // namespace
}  // namespace ludo
