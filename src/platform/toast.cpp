/*
 * Shows one message at a time as an overlay that stays registered with the UI for as long as it
 * lives. show() sets the text and its end time, update() clears the text once the clock reaches
 * that time, and draw() adds nothing while the text is empty.
 */
#include "platform/toast.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

Toast::Toast(Engine& engine) : engine_(engine) {
    engine_.ui().addOverlay(*this);
}

Toast::~Toast() {
    engine_.ui().removeOverlay(*this);
}

void Toast::show(std::string text, float seconds) {
    text_ = std::move(text);
    until_ = engine_.clock().nowPrecise() + seconds;
    lookChanged();
    engine_.wakeOverlays();
}

double Toast::update(Engine& engine) {
    if (!text_.empty() && engine.clock().nowPrecise() >= until_) {
        text_.clear();
        lookChanged();
    }
    return text_.empty() ? std::numeric_limits<double>::infinity() : until_;
}

void Toast::draw(Screen s, std::vector<UiDrawItem>& out) const {
    if (text_.empty()) return;
    const float k = pointScale(s);
    const Rect area = engine_.sceneArea();
    const int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
    // Two lines of text give 16 + 18 * 2 = 52 units of height, before k scales it.
    const float h = (16.0f + 18.0f * static_cast<float>(lines)) * k;
    const float w = std::min(area.w - 24 * k, 320 * k);
    const Rect box{(static_cast<float>(s.width) - w) / 2, area.y + 70 * k, w, h};
    UiDrawItem back;
    back.kind = UiDrawItem::Kind::Rect;
    back.rect = box;
    back.color = {0.05f, 0.05f, 0.08f, 0.88f};
    back.cornerPx = 10 * k;
    out.push_back(back);
    UiDrawItem text;
    text.kind = UiDrawItem::Kind::Text;
    text.rect = box;
    text.text = text_;
    text.fontPx = 14 * k;
    text.color = {1, 1, 1, 1};
    out.push_back(text);
}

}  // namespace ludo
