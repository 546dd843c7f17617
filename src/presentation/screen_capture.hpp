#pragma once
#include <string>

#include "platform/component.hpp"
#include "platform/services.hpp"

namespace ludo {

// Saves the finished frame as a PNG when a key is pressed, into the folder "Screenshots"
// beside the game's data folder, named prefix_month-day_hour-minute-second.png.
class ScreenCapture : public ComponentOf<ScreenCapture> {
public:
    Key keyToPress = Key::K;
    int resolutionModifier = 1;
    std::string prefix = "ss";

    void onBegin() override;
    void onFrame() override;
    void onAfterRender() override;

    std::string folder() const;
    std::string fileName() const;
    bool pending() const { return takePicture; }

private:
    bool takePicture = false;
};

}  // namespace ludo
