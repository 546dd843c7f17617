/*
 * Lays out, hit-tests and draws the widget tree, and holds the behaviour of the widgets. layout()
 * walks the canvases in sort order, stores a screen rectangle in each RectTransform it visits and
 * fills hitOrder_ from back to front. Pointer input searches that list from its end, and
 * drawList() walks the same tree reading the stored rectangles, so both work from the last layout.
 * Rectangles are in pixels with y growing upwards. The pressed and focused pointers carry state
 * from one input call to the next, and forget() has to drop them before their object goes.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/text.hpp"

namespace ludo {

// A reference of 1080 x 1920 in an area of 1080 x 2400 gives min(1, 1.25) = 1, so the canvas gains
// height and keeps its width.
float Canvas::scaleFactor() const {
    const Rect a = engine().sceneArea();
    // The whole reference canvas always fits; the longer side gets the extra room.
    return std::min(a.w / referenceResolution->x, a.h / referenceResolution->y);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    auto handlers = onClick;  // a handler may change the list (or load a scene)
    for (auto& h : handlers)
        if (h) h();
}

void InputField::setText(std::string t) {
    // Cleaned and cut before the comparison, so typing past the limit or sending a control
    // character calls no handler.
    t = sanitizedLine(t, characterLimit);
    if (t == text) return;
    text = std::move(t);
    for (auto& h : onValueChanged)
        if (h) h(text);
}

void InputField::onFrame() {
    // Copied on each frame, so the label follows the text however it was changed.
    if (textComponent) textComponent->text = text;
    if (placeholder) placeholder->object().setActive(text.empty());
}

// Sets only the field's own flag. Typed text goes to UiSystem::focused_, which pointerDown() sets
// along with it.
void InputField::focus() {
    focused_ = true;
    lookChanged();  // the caret
}

void InputField::unfocus() {
    // Makes sure that onEndEdit runs once for each time the field had the focus.
    if (!focused_) return;
    focused_ = false;
    lookChanged();
    for (auto& h : onEndEdit)
        if (h) h(text);
}

void Scrollbar::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Also ends the recursion when a handler sets the same value again.
    if (v == value_) return;
    value_ = v;
    lookChanged();
    for (auto& h : onValueChanged)
        if (h) h(value_);
}

void Slider::setValue(float v) {
    const float lo = minValue, hi = maxValue;
    // The bounds may be given in reverse, but std::clamp needs the lower one first.
    v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    lookChanged();
    for (auto& h : onValueChanged)
        if (h) h(value_);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed ones work: from 10 to 0, the value 7.5 gives
    // -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

// Layout ----------------------------------------------------------------------------------

void UiSystem::visit(SceneObject& o, const Rect& parent, float scale, int depth) {
    // Skips the whole subtree, which then keeps its old rectangles but is missing from hitOrder_.
    if (!o.activeSelf() || o.isDestroyed()) return;
    Rect r = parent;
    if (auto* rt = o.getComponent<RectTransform>()) {
        const float ax0 = parent.x + rt->anchorMin->x * parent.w;
        const float ax1 = parent.x + rt->anchorMax->x * parent.w;
        const float ay0 = parent.y + rt->anchorMin->y * parent.h;
        const float ay1 = parent.y + rt->anchorMax->y * parent.h;
        const Vec3 ls = o.transform().localScale();
        // The size is the span between the anchors plus sizeDelta. In a parent 400 wide, anchors 0
        // and 1 with a sizeDelta of -40 at scale 2 give 400 - 80 = 320. Equal anchors leave
        // sizeDelta alone to set the size.
        const float w = ((ax1 - ax0) + rt->sizeDelta->x * scale);
        const float h = ((ay1 - ay0) + rt->sizeDelta->y * scale);
        // The transform's own local position moves the rectangle too (a tween may slide it), in
        // whole pixels: a slow slide then changes the picture only when it has moved a pixel.
        const Vec3 lp = o.transform().localPosition();
        const float px = ax0 + (ax1 - ax0) * rt->pivot->x + rt->anchoredPosition->x * scale +
                         std::round(lp.x * scale);
        const float py = ay0 + (ay1 - ay0) * rt->pivot->y + rt->anchoredPosition->y * scale +
                         std::round(lp.y * scale);
        // Local scale shrinks or grows the rectangle about its pivot, children included.
        r = {px - w * ls.x * rt->pivot->x, py - h * ls.y * rt->pivot->y, w * ls.x, h * ls.y};
        if (!(rt->screenRect_ == r)) {
            rt->screenRect_ = r;
            // Moves only when a rectangle really changed, so an unchanged layout leaves the
            // version as it was.
            ++rectsVersion_;
        }
        // The scale this object's own size and position were measured with, before its local scale
        // is added for the children. Only the x part is handed down, for both of their axes.
        rt->laidScale_ = scale;
        scale *= ls.x;
    }
    // Parents go in before their children, so later entries lie on top. An object without a
    // RectTransform is entered with its parent's rectangle.
    if (o.getComponent<Selectable>() || o.getComponent<Graphic>()) hitOrder_.push_back({&o, r});
    if (auto* vl = o.getComponent<VerticalLayout>(); vl && vl->enabled()) {
        // Positions are written before the children are visited below, so they count in this same
        // pass. With a paddingTop of 10, a spacing of 5 and children 40 high, the first goes to
        // -10 and the second to -55. Inactive children take no room.
        float y = -vl->paddingTop;
        for (auto* ch : o.transform().children()) {
            auto* crt = ch->object().getComponent<RectTransform>();
            if (!crt || !ch->object().activeSelf()) continue;
            // Whole values, so that a layout that changes nothing counts as no change.
            crt->anchorMin = Vec2(crt->anchorMin->x, 1);
            crt->anchorMax = Vec2(crt->anchorMax->x, 1);
            crt->pivot = Vec2(crt->pivot->x, 1);
            crt->anchoredPosition = Vec2(crt->anchoredPosition->x, y);
            y -= crt->sizeDelta->y + vl->spacing;
        }
    }
    for (auto* ch : o.transform().children()) visit(ch->object(), r, scale, depth + 1);
}

namespace {
std::vector<Canvas*> sortedCanvases(Engine& e) {
    auto canvases = e.findComponents<Canvas>();
    // A canvas inside another object is reached from its root. Kept here, it would be laid out and
    // drawn twice.
    std::erase_if(canvases, [](Canvas* c) { return c->object().transform().parent() != nullptr; });
    // Stable, so canvases with an equal sortOrder keep the order in which they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}
}  // namespace

void UiSystem::layout() {
    hitOrder_.clear();
    const Rect area = engine_.sceneArea();
    for (Canvas* c : sortedCanvases(engine_)) visit(c->object(), area, c->scaleFactor(), 0);
}

void UiSystem::addOverlay(ScreenOverlay& o) {
    engine_.wakeOverlays();  // which asks whether it is modal, too
    // Adding an overlay twice changes nothing. The order matters: the last one added is drawn on
    // top and is offered presses first.
    if (std::find(overlays_.begin(), overlays_.end(), &o) == overlays_.end())
        overlays_.push_back(&o);
}

void UiSystem::removeOverlay(const ScreenOverlay& o) {
    std::erase(overlays_, &o);
    modalKnown_ = false;
    // Otherwise pointerUp() would call release() on an overlay that may be gone.
    if (pressedOverlay_ == &o) pressedOverlay_ = nullptr;
}

bool UiSystem::askModal() const {
    // The answer is kept in modal_, so modalKnown_ has to be cleared whenever it may have changed.
    modal_ = std::any_of(overlays_.begin(), overlays_.end(),
                         [](const ScreenOverlay* o) { return o->modal(); });
    modalKnown_ = true;
    return modal_;
}

float UiSystem::reservedBottom(Screen s) const {
    float px = 0;
    // The requests add up: 700 and 600 on a screen 2000 high make 1300, cut to 1000 below.
    for (const ScreenOverlay* o : overlays_) px += o->reservedBottom(s);
    // Scenes keep at least half of the screen, whatever the overlays ask.
    return std::clamp(px, 0.0f, static_cast<float>(s.height) * 0.5f);
}

// Input -----------------------------------------------------------------------------------

SceneObject* UiSystem::controlOf(SceneObject* o) {
    // Climbs to the nearest enabled Selectable, so a label inside a button leads to the button.
    // One that is not interactable ends the search with null and does not pass the press to a
    // control further out. The canvas is tested last, so a control on the canvas object itself
    // still counts.
    for (SceneObject* up = o; up;
         up = up->transform().parent() ? &up->transform().parent()->object() : nullptr) {
        auto* s = up->getComponent<Selectable>();
        if (s && s->isActiveAndEnabled()) return s->interactable ? up : nullptr;
        if (up->getComponent<Canvas>()) break;
    }
    return nullptr;
}

float UiSystem::leastTouchSize() const {
    return 48.0f * engine_.pixelsPerDp();
}

// Grows a small rectangle evenly about its centre. With a least size of 96, one of 40 x 120
// becomes 96 x 120, with 28 more on the left and right.
Rect UiSystem::touchArea(const Rect& r) const {
    const float least = leastTouchSize();
    const float w = std::max(r.w, least), h = std::max(r.h, least);
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

Rect UiSystem::touchArea(const SceneObject& o) const {
    auto* rt = o.getComponent<RectTransform>();
    return touchArea(rt ? rt->screenRect() : Rect{0, 0, 0, 0});
}

namespace {
float distanceTo(const Rect& r, Vec2 p) {
    // At most one of the two outer terms is positive, and inside the rectangle both distances are
    // 0.
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::hypot(dx, dy);
}
}  // namespace

SceneObject* UiSystem::widgetAt(Vec2 p) {
    // What is drawn at the point, topmost first: a control, or a graphic that takes the press
    // (a panel's background) for no one.
    size_t top = 0;
    for (size_t i = hitOrder_.size(); i-- > 0;) {
        SceneObject* o = hitOrder_[i].first;
        if (!hitOrder_[i].second.contains(p) || !o->activeInHierarchy()) continue;
        auto* sel = o->getComponent<Selectable>();
        auto* g = o->getComponent<Graphic>();
        // A graphic that takes no presses lets the search go on to what lies beneath it.
        if (!sel && !(g && g->raycastTarget && g->enabled())) continue;
        if (SceneObject* c = controlOf(o)) return c;
        // The second search stops above this entry, so a control covered by a panel cannot be
        // picked through it. If nothing was hit, top stays 0 and the whole list is searched.
        top = i + 1;
        break;
    }
    // A finger that lands beside a small control means it: the nearest control drawn above
    // whatever is under the finger, whose touch area holds the point.
    SceneObject* nearest = nullptr;
    float best = 0;
    for (size_t i = hitOrder_.size(); i-- > top;) {
        auto [o, r] = hitOrder_[i];
        auto* sel = o->getComponent<Selectable>();
        if (!sel || !sel->interactable || !sel->isActiveAndEnabled() || !o->activeInHierarchy())
            continue;
        if (!touchArea(r).contains(p)) continue;
        const float d = distanceTo(r, p);
        // On equal distances the one met first wins, which is the one drawn on top.
        if (!nearest || d < best) {
            nearest = o;
            best = d;
        }
    }
    return nearest;
}

namespace {
float along(const Rect& r, Vec2 p) {
    // The share of the width from the left edge, held to 0..1, so a finger that slides past an end
    // keeps the value at that end.
    return r.w > 0 ? std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) : 0;
}
}  // namespace

bool UiSystem::pointerDown(Vec2 p) {
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
        ScreenOverlay* ov = *it;
        // A modal overlay takes the press even when press() returns false, so nothing beneath it
        // reacts.
        if (ov->press(p) || ov->modal()) {
            pressedOverlay_ = ov;
            return true;
        }
    }
    SceneObject* o = widgetAt(p);
    InputField* field = o ? o->getComponent<InputField>() : nullptr;
    // Pressing anything but the focused field ends its editing, empty space included. focused_ is
    // cleared before unfocus() so that an onEndEdit handler does not run with the old field still
    // receiving text.
    if (focused_ && focused_ != field) {
        InputField* f = focused_;
        focused_ = nullptr;
        f->unfocus();
    }
    if (!o) return false;
    pressedObject_ = o;
    pressed_ = o->getComponent<Selectable>();
    if (auto* b = dynamic_cast<Button*>(pressed_)) {
        b->pressed_ = true;
        lookChanged();
    }
    auto* rt = o->getComponent<RectTransform>();
    const Rect r = rt ? rt->screenRect() : Rect{};
    // A press on the track moves the value there at once, without waiting for a drag. On a slider
    // from 0 to 10, a press at a quarter gives 2.5, or 3 with wholeNumbers.
    if (auto* sb = dynamic_cast<Scrollbar*>(pressed_)) sb->setValue(along(r, p));
    if (auto* sl = dynamic_cast<Slider*>(pressed_))
        sl->setValue(sl->minValue + along(r, p) * (sl->maxValue - sl->minValue));
    if (field) {
        field->focus();
        focused_ = field;
    }
    return true;
}

void UiSystem::pointerMove(Vec2 p) {
    // There is no test that the finger is still on the control: a drag that began on it goes on
    // outside.
    if (!pressed_ || !pressedObject_) return;
    auto* rt = pressedObject_->getComponent<RectTransform>();
    const Rect r = rt ? rt->screenRect() : Rect{};
    if (auto* sb = dynamic_cast<Scrollbar*>(pressed_)) sb->setValue(along(r, p));
    if (auto* sl = dynamic_cast<Slider*>(pressed_))
        sl->setValue(sl->minValue + along(r, p) * (sl->maxValue - sl->minValue));
}

void UiSystem::pointerUp(Vec2 p) {
    if (ScreenOverlay* ov = std::exchange(pressedOverlay_, nullptr)) ov->release(p);
    // Both are taken out before click() runs, since a handler may load another scene and remove
    // the pressed object.
    Selectable* s = std::exchange(pressed_, nullptr);
    SceneObject* o = std::exchange(pressedObject_, nullptr);
    auto* b = dynamic_cast<Button*>(s);
    if (!b) return;
    b->pressed_ = false;
    lookChanged();
    // A click is a press and a release on the same button.
    if (o->getComponent<RectTransform>() && touchArea(*o).contains(p) && widgetAt(p) == o)
        b->click();
}

void UiSystem::textInput(const std::string& utf8) {
    // The whole joined text goes through setText(), so the character limit cuts the end of what
    // was typed.
    if (focused_) focused_->setText(focused_->text + utf8);
}

void UiSystem::backspace() {
    if (!focused_ || focused_->text.empty()) return;
    std::string t = focused_->text;
    // Removes a whole code point: an é stored in two bytes loses both.
    t.resize(t.size() - lastCodePointBytes(t));
    focused_->setText(std::move(t));
}

void UiSystem::submit() {
    if (InputField* f = std::exchange(focused_, nullptr)) f->unfocus();
}

// Matches an object's own name or the end of its path from a slash on: "Panel/Play" finds
// "Menu/Panel/Play" but not "Menu/SidePanel/Play".
std::vector<SceneObject*> UiSystem::controlsNamed(const std::string& name) const {
    std::vector<SceneObject*> found;
    for (Selectable* c : engine_.findComponents<Selectable>()) {
        SceneObject& o = c->object();
        if (o.name() == name) {
            found.push_back(&o);
            continue;
        }
        const std::string path = o.path();
        if (path.size() > name.size() && path.ends_with(name) &&
            path[path.size() - name.size() - 1] == '/')
            found.push_back(&o);
    }
    return found;
}

Vec2 UiSystem::centreOf(const SceneObject& o) {
    auto* rt = o.getComponent<RectTransform>();
    const Rect r = rt ? rt->screenRect() : Rect{};
    return {r.x + r.w / 2, r.y + r.h / 2};
}

void UiSystem::forget(const SceneObject& o) {
    // pressed_ is a component of this object, so the two are dropped together.
    if (pressedObject_ == &o) {
        pressedObject_ = nullptr;
        pressed_ = nullptr;
    }
    // Dropped without unfocus(), so onEndEdit is not called for a field that is going away.
    if (focused_ && &focused_->object() == &o) focused_ = nullptr;
    // The list holds plain pointers and is not rebuilt until the next layout().
    std::erase_if(hitOrder_, [&](const auto& e) { return e.first == &o; });
}

// Drawing ---------------------------------------------------------------------------------

namespace {
Color tint(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

void emit(Engine& e, SceneObject& o, const Rect& parent, float scale, std::vector<UiDrawItem>& out,
          InputField* focused) {
    // The same test as in visit(): what was not laid out is not drawn with an old rectangle.
    if (!o.activeSelf() || o.isDestroyed()) return;
    Rect r = parent;
    if (auto* rt = o.getComponent<RectTransform>()) {
        r = rt->screenRect();
        // Follows the scale visit() handed down, so that fonts and corners grow with the
        // rectangles.
        scale *= o.transform().localScale().x;
    }
    auto* button = o.getComponent<Button>();
    // Within one object the image comes first and the label last, so a button's text lies over its
    // background. Children follow and cover both.
    if (auto* img = o.getComponent<Image>(); img && img->enabled()) {
        UiDrawItem it;
        it.kind = img->sprite->empty() ? UiDrawItem::Kind::Rect : UiDrawItem::Kind::Sprite;
        it.rect = r;
        it.color = img->color;
        if (button && button->enabled()) {
            if (!button->interactable)
                it.color = {it.color.r * 0.55f, it.color.g * 0.55f, it.color.b * 0.55f,
                            it.color.a * 0.7f};
            else if (button->pressedLook())
                it.color = tint(it.color, 0.78f);
        }
        it.sprite = img->sprite;
        it.cornerPx = img->cornerRadius * scale;
        it.source = &o;
        out.push_back(std::move(it));
    }
    if (auto* sl = o.getComponent<Slider>(); sl && sl->enabled()) {
        // The track, its filled part and the knob are drawn in this order, each over the one
        // before. At a height of 50 the knob is 45 wide and centred on the value, so at 0 it
        // reaches 22.5 beyond the left end.
        const float k = sl->normalizedValue();
        const float th = r.h * 0.28f;
        Rect track{r.x, r.y + (r.h - th) / 2, r.w, th};
        out.push_back({UiDrawItem::Kind::Rect,
                       track,
                       {0.2f, 0.22f, 0.3f, 1},
                       {},
                       {},
                       0,
                       TextAlign::Center,
                       false,
                       th / 2,
                       &o});
        out.push_back({UiDrawItem::Kind::Rect,
                       {track.x, track.y, track.w * k, th},
                       {1.0f, 0.75f, 0.2f, 1},
                       {},
                       {},
                       0,
                       TextAlign::Center,
                       false,
                       th / 2,
                       &o});
        const float d = r.h * 0.9f;
        out.push_back({UiDrawItem::Kind::Rect,
                       {r.x + r.w * k - d / 2, r.y + (r.h - d) / 2, d, d},
                       {1, 1, 1, 1},
                       {},
                       {},
                       0,
                       TextAlign::Center,
                       false,
                       d / 2,
                       &o});
    }
    if (auto* sb = o.getComponent<Scrollbar>(); sb && sb->enabled()) {
        out.push_back({UiDrawItem::Kind::Rect,
                       r,
                       {0.2f, 0.22f, 0.3f, 1},
                       {},
                       {},
                       0,
                       TextAlign::Center,
                       false,
                       r.h / 2,
                       &o});
        // The handle takes its share of the track but is never narrower than it is high, which
        // keeps its rounded ends whole. In a track of 400 x 20, a size of 0.25 gives 100, and a
        // value of 0.5 puts it (400 - 100) * 0.5 = 150 from the left.
        const float hw = std::max(r.w * sb->size, r.h);
        const float x = r.x + (r.w - hw) * sb->value();
        out.push_back({UiDrawItem::Kind::Rect,
                       {x, r.y, hw, r.h},
                       {1.0f, 0.75f, 0.2f, 1},
                       {},
                       {},
                       0,
                       TextAlign::Center,
                       false,
                       r.h / 2,
                       &o});
    }
    if (auto* lb = o.getComponent<Label>(); lb && lb->enabled()) {
        // The focused field's text carries its caret, blinking, even while there is no text.
        const bool caret = focused && lb == focused->textComponent &&
                           focused->isActiveAndEnabled() && std::fmod(e.now(), 1.0f) < 0.6f;
        if (!lb->text->empty() || caret) {
            UiDrawItem it;
            it.kind = UiDrawItem::Kind::Text;
            it.rect = r;
            it.color = lb->color;
            it.text = lb->text;
            it.fontPx = lb->fontSize * scale;
            it.align = lb->align;
            it.bold = lb->bold;
            it.ellipsis = lb->ellipsis;
            it.caret = caret;
            it.source = &o;
            out.push_back(std::move(it));
        }
    }
    for (auto* ch : o.transform().children()) emit(e, ch->object(), r, scale, out, focused);
}
}  // namespace

std::vector<UiDrawItem> UiSystem::drawList() {
    std::vector<UiDrawItem> out;
    const Rect area = engine_.sceneArea();
    for (Canvas* c : sortedCanvases(engine_))
        emit(engine_, c->object(), area, c->scaleFactor(), out, focused_);
    // Overlays come after all canvases, so they cover the scene whatever its sortOrder.
    for (const ScreenOverlay* o : overlays_) o->draw(engine_.screen(), out);
    return out;
}

}  // namespace ludo
