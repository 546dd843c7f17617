#pragma once
// The interface's widget model. Widgets are components on scene objects below a Canvas; each
// UI object has a RectTransform placing it inside its parent's rectangle, in canvas units of
// a portrait reference canvas (1080 x 1920) scaled to the screen. The UI system lays them out,
// hit-tests presses and produces plain draw data that a renderer backend consumes.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/look.hpp"
#include "platform/math.hpp"
#include "platform/overlay.hpp"

namespace ludo {

class Label;

// Placement inside the parent rectangle: anchors are fractions of the parent (0,0 bottom left),
// the pivot a fraction of this rectangle, anchoredPosition the pivot's offset from the anchor
// point and sizeDelta what is added to the anchors' span. The object's transform moves it
// further by its local position (canvas units, rounded to whole pixels) and scales it about the
// pivot by its local scale.
class RectTransform : public ComponentOf<RectTransform> {
  public:
    Watched<Vec2> anchorMin = Vec2{0.5f, 0.5f};
    Watched<Vec2> anchorMax = Vec2{0.5f, 0.5f};
    Watched<Vec2> pivot = Vec2{0.5f, 0.5f};
    Watched<Vec2> anchoredPosition = Vec2{0, 0};
    Watched<Vec2> sizeDelta = Vec2{100, 100};

    // Rectangle in screen pixels (origin bottom left) from the last layout, scaled by the
    // object's local scale.
    Rect screenRect() const { return screenRect_; }
    // Whether the last layout would have placed it in the same pixels at the local position
    // `b` as at `a` (false before its first layout): the layout rounds the position's x and y,
    // in pixels, and reads nothing else of it.
    bool samePixels(Vec3 a, Vec3 b) const {
        return laidScale_ > 0 && std::round(a.x * laidScale_) == std::round(b.x * laidScale_) &&
               std::round(a.y * laidScale_) == std::round(b.y * laidScale_);
    }

  private:
    friend class UiSystem;
    Rect screenRect_{};
    float laidScale_ = 0;  // pixels per unit of its position at the last layout
};

// Stacks the active children of its object from the top down, each at its own height, with
// `spacing` canvas units between them: rows that come and go close up without gaps.
class VerticalLayout : public ComponentOf<VerticalLayout> {
  public:
    Watched<float> spacing = 20.0f;
    Watched<float> paddingTop = 0.0f;
};

class Canvas : public ComponentOf<Canvas> {
  public:
    Watched<Vec2> referenceResolution = Vec2{1080, 1920};
    Watched<int> sortOrder = 0;
    // Pixels per canvas unit for the current screen.
    float scaleFactor() const;
};

enum class TextAlign { Left, Center, Right };

// Both bases below are looked for on every laid-out object: they answer isKind rather than a
// cast.
class Graphic : public Component {
  public:
    using ComponentKind = Graphic;
    bool isKind(const void* kind) const override {
        return kind == kindOf<Graphic>() || Component::isKind(kind);
    }
    Watched<Color> color = Color{1, 1, 1, 1};
    bool raycastTarget = true;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

class Label : public ComponentOf<Label, Graphic> {
  public:
    Watched<std::string> text;
    Watched<float> fontSize = 48.0f;  // canvas units
    Watched<TextAlign> align = TextAlign::Center;
    Watched<bool> bold = false;
    // One line, shortened with an ellipsis where it is wider than its rectangle (names).
    Watched<bool> ellipsis = false;
    Label() { raycastTarget = false; }
    Label(const Label&) = default;
};

// A sprite is drawn by name; the content layer registers the pictures behind the names.
class Image : public ComponentOf<Image, Graphic> {
  public:
    Watched<std::string> sprite;         // empty: a plain rectangle in `color`
    Watched<float> cornerRadius = 0.0f;  // canvas units
};

class Selectable : public Component {
  public:
    using ComponentKind = Selectable;
    bool isKind(const void* kind) const override {
        return kind == kindOf<Selectable>() || Component::isKind(kind);
    }
    Watched<bool> interactable = true;

  protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
};

class Button : public ComponentOf<Button, Selectable> {
  public:
    std::vector<std::function<void()>> onClick;
    void click();
    bool pressedLook() const { return pressed_; }

  private:
    friend class UiSystem;
    bool pressed_ = false;
};

// One line of typed text. Whatever arrives (typing, a paste, setText) is kept as well-formed
// UTF-8 without control characters and cut to characterLimit code points.
class InputField : public ComponentOf<InputField, Selectable> {
  public:
    std::string text;
    Label* textComponent = nullptr;  // shows the text
    Label* placeholder = nullptr;    // shown while the text is empty
    int characterLimit = 0;          // code points; 0: no limit
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    void onFrame() override;
    void setText(std::string t);
    bool isFocused() const { return focused_; }
    void focus();
    void unfocus();

  private:
    friend class UiSystem;
    bool focused_ = false;
};

class Scrollbar : public ComponentOf<Scrollbar, Selectable> {
  public:
    Watched<float> size = 0.2f;  // handle size, fraction of the track
    std::vector<std::function<void(float)>> onValueChanged;
    float value() const { return value_; }
    void setValue(float v);  // clamps to 0..1, notifies on change

  private:
    float value_ = 0;
};

class Slider : public ComponentOf<Slider, Selectable> {
  public:
    Watched<float> minValue = 0.0f;
    Watched<float> maxValue = 1.0f;
    bool wholeNumbers = false;
    std::vector<std::function<void(float)>> onValueChanged;
    float value() const { return value_; }
    void setValue(float v);  // clamps, rounds for whole numbers, notifies on change
    float normalizedValue() const;

  private:
    float value_ = 0;
};

// Plain draw data of the interface, in screen pixels, back to front.
struct UiDrawItem {
    enum class Kind { Rect, Sprite, Text };
    Kind kind = Kind::Rect;
    Rect rect;
    Color color;
    std::string sprite;
    std::string text;
    float fontPx = 0;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    float cornerPx = 0;
    const SceneObject* source = nullptr;
    bool ellipsis = false;  // text: one line, shortened to fit
    bool caret = false;     // text: a caret after the last character (a focused input field)
};

class UiSystem {
  public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    // Recomputes every widget's screen rectangle.
    void layout();
    // Grows with every layout that gave a widget another rectangle.
    uint64_t rectsVersion() const { return rectsVersion_; }
    // A press at a screen point: returns true when an interactable widget took it.
    bool pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    void textInput(const std::string& utf8);
    void backspace();
    void submit();
    // Draw data for the current frame, canvases in sort order.
    std::vector<UiDrawItem> drawList();
    // The interactable widget object a press at this point belongs to, if any: the topmost one
    // drawn there, else, where what is drawn there takes no press of its own, the nearest
    // control drawn above it whose touch area holds the point.
    SceneObject* widgetAt(Vec2 p);
    // A finger needs some 48 device-independent pixels (Engine::pixelsPerDp) each way: the
    // least width and height, in pixels, of the area a control takes presses in.
    float leastTouchSize() const;
    // The rectangle grown about its centre to at least leastTouchSize() each way.
    Rect touchArea(const Rect& drawn) const;
    // The area a control takes presses in, as the last layout left it.
    Rect touchArea(const SceneObject& o) const;
    // The active controls (buttons, fields, scrollbars, sliders) called `name`, or whose path
    // ends with "/" + name, in creation order.
    std::vector<SceneObject*> controlsNamed(const std::string& name) const;
    // The centre of an object's rectangle in screen pixels, as the last layout left it.
    static Vec2 centreOf(const SceneObject& o);
    InputField* focused() const { return focused_; }
    void forget(const SceneObject& o);

    // Overlays are drawn after every canvas, in the order they were added, and see presses
    // before the widgets, the last added first. An overlay removes itself before it goes.
    void addOverlay(ScreenOverlay& o);
    void removeOverlay(const ScreenOverlay& o);
    const std::vector<ScreenOverlay*>& overlays() const { return overlays_; }
    // Asked of the overlays again only after one came, went or told of a change (below).
    bool modalOverlay() const { return modalKnown_ ? modal_ : askModal(); }
    // An overlay's modal() may answer differently from now on (Engine::wakeOverlays says so).
    void overlaysChanged() { modalKnown_ = false; }
    // What the overlays keep at the bottom of a screen of this size, in pixels.
    float reservedBottom(Screen s) const;

  private:
    void visit(SceneObject& o, const Rect& parent, float scale, int depth);
    // The control a press on this object belongs to: the nearest selectable at or above it, or
    // null when that one takes no presses (disabled) or there is none below its canvas.
    static SceneObject* controlOf(SceneObject* o);
    Engine& engine_;
    Selectable* pressed_ = nullptr;
    SceneObject* pressedObject_ = nullptr;
    InputField* focused_ = nullptr;
    std::vector<std::pair<SceneObject*, Rect>> hitOrder_;
    uint64_t rectsVersion_ = 1;
    std::vector<ScreenOverlay*> overlays_;
    ScreenOverlay* pressedOverlay_ = nullptr;
    bool askModal() const;
    mutable bool modal_ = false, modalKnown_ = false;
};

}  // namespace ludo
