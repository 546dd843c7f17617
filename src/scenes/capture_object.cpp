/*
 * Builds the notice's canvas, panel and label in that order, since each is the parent of the next,
 * and links the last two to ScreenCapture by pointer.
 */
#include "scenes/capture_object.hpp"

#include "presentation/screen_capture.hpp"

namespace ludo::scenes {

ScreenCapture& addScreenCapture(UiBuilder& ui, SceneObject& camera) {
    auto& capture = camera.addComponent<ScreenCapture>();
    SceneObject& canvas = ui.canvas("ScreenshotNotice", 90);
    SceneObject& back =
        ui.image(&canvas, "Back", at(0.5f, 0.5f, 0, 0, 960, 190), colors::panel, "", 30);
    Label& text = ui.label(&back, "Text", fill(20), "", 46, colors::white, TextAlign::Center, true);
    capture.notice = &text;
    capture.noticePanel = &back;
    back.setActive(false);
    return capture;
}

}  // namespace ludo::scenes
