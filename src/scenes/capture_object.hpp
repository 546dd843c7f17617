#pragma once
// The screenshot key of both scenes, built the same way in each.
#include "scenes/ui_builder.hpp"

namespace ludo {
class ScreenCapture;
}

namespace ludo::scenes {

// Adds ScreenCapture to the camera object, with its notice: a canvas "ScreenshotNotice" of its
// own above every panel, holding the hidden panel "Back" with the label "Text".
ScreenCapture& addScreenCapture(UiBuilder& ui, SceneObject& camera);

}  // namespace ludo::scenes
