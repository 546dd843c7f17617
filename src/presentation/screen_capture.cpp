/*
 * A key press only raises a flag during the frame update; the capture itself runs after rendering,
 * when there is a drawn frame to save. A failed capture is logged and shown in a panel, which a
 * later frame update hides once its time is up.
 */
#include "presentation/screen_capture.hpp"

#include <fmt/format.h>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/os.hpp"
#include "platform/ui.hpp"

namespace ludo {

std::string ScreenCapture::folder() const {
    return engine().service<OsServices>().dataPath + "/../Screenshots";
}

std::string ScreenCapture::fileName() const {
    const auto now = engine().service<OsServices>().localTime;
    // Each number read from the clock on its own, in this order.
    const int month = now().month;
    const int day = now().day;
    const int hour = now().hour;
    const int minute = now().minute;
    const int second = now().second;
    // Numbers are not padded: 7 March at 09:05:02 gives ss_3-7_9-5-2.png with the default prefix.
    return fmt::format("{}_{}-{}_{}-{}-{}.png", prefix, month, day, hour, minute, second);
}

void ScreenCapture::onBegin() {
    OsServices& os = engine().service<OsServices>();
    const std::string f = folder();
    if (!os.folderExists(f) && !os.createFolder(f))
        engine().log().write("Cannot create the screenshot folder " + f);
}

void ScreenCapture::onFrame() {
    if (engine().input().keyPressed(keyToPress)) {
        takePicture = true;
    } else if (!noticePanel || !noticePanel->activeSelf()) {
        rest();
    } else if (engine().now() < noticeUntil_) {
        restUntil(noticeUntil_);
    }
    if (noticePanel && noticePanel->activeSelf() && engine().now() >= noticeUntil_)
        noticePanel->setActive(false);
}

void ScreenCapture::onAfterRender() {
    if (!takePicture) return rest();
    // The picture is of a frame this camera drew; until there is one the request waits.
    auto* cam = object().getComponent<Camera>();
    RenderBackend* r = engine().renderer();
    // Returns without resting, so the request is tried again after later frames; an object without
    // a camera needs only the renderer.
    if (!r || (cam && !cam->isActiveAndEnabled())) return;
    // Cleared before the attempt, so a failure is reported once and not retried every frame.
    takePicture = false;
    const std::string path = folder() + "/" + fileName();
    // A modifier of zero or less counts as 1.
    if (r->capture(path, std::max(1, resolutionModifier))) return;
    const std::string why =
        r->captureError().empty() ? "it could not be written" : r->captureError();
    engine().log().write("Cannot write the screenshot " + path + ": " + why);
    if (notice) notice->text = "Screenshot not saved\n" + why;
    if (noticePanel) noticePanel->setActive(true);
    // A failure at 10 s with the default 4 seconds hides the panel at the first update from 14 s
    // on.
    noticeUntil_ = engine().now() + noticeSeconds;
}

}  // namespace ludo
