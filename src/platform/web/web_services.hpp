#pragma once
// What the game hands to the browser, and what the page tells the game: links in a new tab,
// the share sheet (else the clipboard), screenshots as downloads, the screen keyboard for the
// text fields, and the safe-area insets of the page. Whatever the browser will not do is said
// in a short message on screen.
#include <cstddef>
#include <string>

#include "platform/links.hpp"
#include "platform/services.hpp"
#include "platform/toast.hpp"

namespace ludo {
class Engine;
class InputField;
}  // namespace ludo

namespace ludo::web {

// The page's safe-area insets (CSS env(safe-area-inset-*)) in CSS pixels, as it last measured
// them.
Insets safeAreaCss();

// What the current WebGL context's driver calls itself ("ANGLE (..., SwiftShader driver)"), or
// an empty string where the browser does not say.
std::string glDriver();

// Offers the bytes as a download of the path's file name; returns why it could not, or an
// empty string. Screenshots go this way: a page has no folder of its own to write them to.
std::string download(const std::string& path, const void* data, std::size_t size);

class WebServices {
  public:
    explicit WebServices(Engine& engine);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // Opens a web link in a new tab; a browser that blocks it is said on screen.
    bool openLink(const std::string& url);
    // The browser's share sheet where it has one, else the clipboard; the outcome comes later
    // (shareDone), and what is not a shared text is said on screen.
    void share(const SharedText& t);
    enum class Shared { Nowhere = 0, Sheet = 1, Clipboard = 2 };
    void shareDone(Shared outcome);
    // A page cannot close itself.
    void sayCannotQuit();
    void sayNoSound();
    const Toast& toast() const { return toast_; }

    // The one instance the page's callbacks reach, or null.
    static WebServices* current();

  private:
    Toast toast_;
};

// The screen keyboard: while a text field has the focus, a hidden text box of the page holds
// it, so that a phone shows its keyboard, and what the box's text becomes is typed into the
// field (keys and text through the engine's input queue, as a keyboard's would be).
class ScreenKeyboard {
  public:
    // Whether a tap at this point of the canvas (fractions of its width and height from the
    // top left) lands on a text field; if so the box takes the focus at once, within the
    // tap's own event, since phones show their keyboard only for a focus that a touch gave.
    bool tapAt(Engine& engine, float x, float y);
    // The box's whole text after a change.
    void changed(Engine& engine, const std::string& text);
    // Return in the box, or the box closed (the keyboard's Done, the page left).
    void submit(Engine& engine);
    // After each frame: the box follows the field that has the focus, and its text.
    void afterFrame(Engine& engine);

  private:
    const InputField* field_ = nullptr;  // the field the box stands for, null while hidden
    std::string box_;                    // the box's text as last told or set
};

}  // namespace ludo::web
