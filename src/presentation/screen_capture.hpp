#pragma once
#include <string>

#include "platform/component.hpp"
#include "platform/services.hpp"

namespace ludo {

class Label;

// Saves the finished frame as a PNG when a key is pressed, into the folder "Screenshots"
// beside the game's data folder, named prefix_month-day_hour-minute-second.png.
class ScreenCapture : public ComponentOf<ScreenCapture> {
  public:
    Key keyToPress = Key::K;
    int resolutionModifier = 1;
    std::string prefix = "ss";
    // Says on screen, for noticeSeconds, that a screenshot could not be saved and why (the log
    // line alone would go unseen on a phone): the label, and the panel around it, which is
    // shown only meanwhile.
    Label* notice = nullptr;
    SceneObject* noticePanel = nullptr;
    float noticeSeconds = 4;

    void onBegin() override;
    void onFrame() override;
    void onAfterRender() override;

    std::string folder() const;
    std::string fileName() const;
    bool pending() const { return takePicture; }

  private:
    bool takePicture = false;
    float noticeUntil_ = 0;
};

}  // namespace ludo
