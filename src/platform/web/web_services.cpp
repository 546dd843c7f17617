/*
 * Carries calls between the game and the page's JavaScript in both directions. Requests go out
 * through the imported C functions, and several refusals come back to the player as toasts. A
 * share's outcome arrives later through the exported ludo_share_done, which finds its receiver in
 * `instance`. The screen keyboard mirrors one text field into a text box of the page: tapAt picks
 * the field, changed and submit turn what happens in the box into queued input, and afterFrame
 * copies back what the field kept.
 */
#include "platform/web/web_services.hpp"

#include <emscripten.h>

#include "platform/engine.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/text.hpp"
#include "platform/ui.hpp"

// In library_ludo.js.
extern "C" {
void ludoGlDriver(char* out, int size);
void ludoSafeInsets(float* topRightBottomLeft);
int ludoOpenLink(const char* url);
void ludoShare(const char* title, const char* text);
int ludoDownload(const char* name, const void* data, int size);
void ludoKeyboardShow(const char* text);
void ludoKeyboardSet(const char* text);
void ludoKeyboardHide();
}

namespace ludo::web {

namespace {
WebServices* instance = nullptr;
}

Insets safeAreaCss() {
    float v[4] = {0, 0, 0, 0};
    ludoSafeInsets(v);
    return {v[0], v[1], v[2], v[3]};
}

std::string glDriver() {
    char name[256] = {};
    ludoGlDriver(name, sizeof name);
    return name;
}

std::string download(const std::string& path, const void* data, std::size_t size) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The page takes the size as an int, so anything above 2147483647 is refused before the cast
    // could turn it negative.
    if (size > 0x7fffffff) return "the picture is too large to download";
    if (!ludoDownload(name.c_str(), data, static_cast<int>(size)))
        return "the browser would not download it";
    return {};
}

WebServices::WebServices(Engine& engine) : toast_(engine) {
    instance = this;
}

WebServices::~WebServices() {
    // Clears the pointer only if it is still this object's, so a newer instance that replaced it
    // stays reachable.
    if (instance == this) instance = nullptr;
}

WebServices* WebServices::current() {
    return instance;
}

bool WebServices::openLink(const std::string& url) {
    if (ludoOpenLink(url.c_str())) return true;
    // A browser opens a tab only soon after a tap, and its pop-up blocker may refuse it then.
    toast_.show("The browser did not open the page:\nallow pop-ups for this game");
    return false;
}

void WebServices::share(const SharedText& t) {
    ludoShare(t.subject.c_str(), t.text.c_str());
}

void WebServices::shareDone(Shared outcome) {
    switch (outcome) {
        case Shared::Sheet:
            break;  // the sheet itself was the answer
        case Shared::Clipboard:
            toast_.show("Copied to the clipboard:\npaste it anywhere to share");
            break;
        case Shared::Nowhere:
            toast_.show("Sharing is not available here");
            break;
    }
}

void WebServices::sayCannotQuit() {
    toast_.show("To leave the game, close this page");
}

void WebServices::sayNoSound() {
    toast_.show("This browser plays no sound", 4);
}

bool ScreenKeyboard::tapAt(Engine& engine, float x, float y) {
    if (engine.ui().modalOverlay()) return false;
    SceneObject* o = engine.ui().widgetAt(touchToPixels(x, y, engine.screen()));
    const InputField* f = o ? o->getComponent<InputField>() : nullptr;
    if (!f) return false;
    // Remembered before the interface has handled the tap, so that afterFrame, finding this field
    // focused, does not show the box a second time.
    field_ = f;
    box_ = f->text;
    ludoKeyboardShow(box_.c_str());
    return true;
}

void ScreenKeyboard::changed(Engine& engine, const std::string& text) {
    if (!field_) return;
    const TextEdit edit = editBetween(box_, text);
    for (int i = 0; i < edit.deletions; ++i) engine.input().queueKey(Key::Backspace);
    if (!edit.typed.empty()) engine.input().queueText(edit.typed);
    // Taken over at once, before the queued input reaches the field, so that the next change is
    // compared with what the box really holds.
    box_ = text;
}

void ScreenKeyboard::submit(Engine& engine) {
    if (field_) engine.input().queueKey(Key::Return);
}

void ScreenKeyboard::afterFrame(Engine& engine) {
    const InputField* f = engine.ui().focused();
    if (!f) {
        // Hides the box once, when the focus goes; later frames without focus find field_ null and
        // make no call.
        if (field_) ludoKeyboardHide();
        field_ = nullptr;
        return;
    }
    if (f != field_) {
        // Focused otherwise than by a tap (a script, the keyboard): the box follows, though a
        // phone may not show its keyboard for it.
        field_ = f;
        box_ = f->text;
        ludoKeyboardShow(box_.c_str());
        return;
    }
    // The field keeps its text clean and within its limit: the box shows what it kept.
    if (f->text != box_) {
        // With a limit of 5, typing "abcdef" leaves "abcde" in the field while box_ holds six
        // letters, so the box is set back to "abcde".
        box_ = f->text;
        ludoKeyboardSet(box_.c_str());
    }
}

}  // namespace ludo::web

extern "C" EMSCRIPTEN_KEEPALIVE void ludo_share_done(int outcome) {
    // The outcome may come after the services are gone, hence the null check; any number but 1 or
    // 2 counts as Nowhere.
    if (ludo::web::WebServices* w = ludo::web::WebServices::current())
        w->shareDone(outcome == 1   ? ludo::web::WebServices::Shared::Sheet
                     : outcome == 2 ? ludo::web::WebServices::Shared::Clipboard
                                    : ludo::web::WebServices::Shared::Nowhere);
}
