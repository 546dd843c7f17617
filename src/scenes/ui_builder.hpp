#pragma once
// Small helpers for building interface objects in code, the way a scene editor would.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/engine.hpp"
#include "platform/text.hpp"
#include "platform/ui.hpp"

namespace ludo::scenes {

struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};

// Anchored at one point of the parent (0..1 each way) with a fixed size.
inline Place at(float ax, float ay, float x, float y, float w, float h) {
    return {{ax, ay}, {ax, ay}, {x, y}, {w, h}, {0.5f, 0.5f}};
}
// Stretched over the whole parent, inset by a margin.
inline Place fill(float margin = 0) {
    return {{0, 0}, {1, 1}, {0, 0}, {-2 * margin, -2 * margin}, {0.5f, 0.5f}};
}

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color ink{0.12f, 0.13f, 0.2f, 1};
inline constexpr Color panel{0.13f, 0.16f, 0.27f, 0.96f};
inline constexpr Color shade{0, 0, 0, 0.45f};
inline constexpr Color gold{1.0f, 0.78f, 0.22f, 1};
inline constexpr Color button{0.98f, 0.62f, 0.16f, 1};
inline constexpr Color blue{0.2f, 0.45f, 0.95f, 1};
inline constexpr Color red{0.92f, 0.23f, 0.22f, 1};
inline constexpr Color yellow{0.98f, 0.8f, 0.12f, 1};
inline constexpr Color green{0.2f, 0.72f, 0.3f, 1};
inline constexpr Color field{0.97f, 0.97f, 0.99f, 1};
inline constexpr Color hint{0.55f, 0.57f, 0.64f, 1};
inline constexpr Color slate{0.3f, 0.35f, 0.6f, 1};
}  // namespace colors

class UiBuilder {
  public:
    explicit UiBuilder(Engine& e) : e_(e) {}

    SceneObject& node(SceneObject* parent, const std::string& name, const Place& p) {
        SceneObject& o = e_.createObject(name, parent);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = p.anchorMin;
        rt.anchorMax = p.anchorMax;
        rt.anchoredPosition = p.position;
        rt.sizeDelta = p.size;
        rt.pivot = p.pivot;
        return o;
    }

    SceneObject& canvas(const std::string& name, int sortOrder = 0) {
        SceneObject& o = e_.createObject(name);
        o.addComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }

    SceneObject& image(SceneObject* parent, const std::string& name, const Place& p, Color c,
                       const std::string& sprite = "", float corner = 0) {
        SceneObject& o = node(parent, name, p);
        auto& img = o.addComponent<Image>();
        img.color = c;
        img.sprite = sprite;
        img.cornerRadius = corner;
        return o;
    }

    Label& label(SceneObject* parent, const std::string& name, const Place& p,
                 const std::string& text, float size, Color c = colors::white,
                 TextAlign align = TextAlign::Center, bool bold = false) {
        SceneObject& o = node(parent, name, p);
        auto& l = o.addComponent<Label>();
        l.text = text;
        l.fontSize = size;
        l.color = c;
        l.align = align;
        l.bold = bold;
        return l;
    }

    // A rounded button with a caption or an icon.
    SceneObject& button(SceneObject* parent, const std::string& name, const Place& p,
                        const std::string& caption, std::function<void()> onClick,
                        Color c = colors::button, const std::string& icon = "") {
        // A button stretched with its parent has no size of its own here: its corners and its
        // caption are made for a usual row.
        const float h = p.anchorMin.y == p.anchorMax.y ? p.size.y : 110.0f;
        const float w = p.anchorMin.x == p.anchorMax.x ? p.size.x : 300.0f;
        SceneObject& o = image(parent, name, p, c, "", std::min(w, h) * 0.3f);
        auto& b = o.addComponent<Button>();
        if (onClick) b.onClick.push_back(std::move(onClick));
        if (!icon.empty()) image(&o, "Icon", fill(h * 0.14f), colors::white, icon);
        if (!caption.empty()) {
            // Bold captions run about 0.6 em a character, so a long one is set smaller rather
            // than broken over two lines.
            const float chars = static_cast<float>(std::max(1, codePointCount(caption)));
            const float size = std::min({56.0f, h * 0.45f, (w - 40) / (0.6f * chars)});
            label(&o, "Text", fill(8), caption, size, colors::white, TextAlign::Center, true);
        }
        return o;
    }

    // A white rounded field for one line of text, its text and its placeholder in grey.
    InputField& inputField(SceneObject* parent, const std::string& name, const Place& p,
                           const std::string& placeholder, float size, int characterLimit = 0) {
        const float h = p.anchorMin.y == p.anchorMax.y ? p.size.y : 100.0f;
        SceneObject& o = image(parent, name, p, colors::field, "", h * 0.25f);
        auto& f = o.addComponent<InputField>();
        f.characterLimit = characterLimit;
        f.textComponent = &label(&o, "Text", fill(24), "", size, colors::ink, TextAlign::Left);
        f.textComponent->ellipsis = true;
        f.placeholder =
            &label(&o, "Placeholder", fill(24), placeholder, size, colors::hint, TextAlign::Left);
        f.placeholder->ellipsis = true;
        return f;
    }

  private:
    Engine& e_;
};

}  // namespace ludo::scenes
