#pragma once
// A short message at the bottom of the screen, over every scene, that goes by itself: how a
// desktop tells the player what became of something the game handed to the system.
#include <string>
#include <vector>

#include "platform/overlay.hpp"

namespace ludo {

class Toast : public ScreenOverlay {
  public:
    explicit Toast(Engine& engine);
    ~Toast() override;
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    // Shows the text (its own line breaks) for that many seconds of the engine's clock,
    // instead of any message still on screen.
    void show(std::string text, float seconds = 2.5f);
    bool showing() const { return !text_.empty(); }
    const std::string& text() const { return text_; }

    double update(Engine& engine) override;
    void draw(Screen s, std::vector<UiDrawItem>& out) const override;

  private:
    Engine& engine_;
    std::string text_;
    double until_ = 0;
};

}  // namespace ludo
