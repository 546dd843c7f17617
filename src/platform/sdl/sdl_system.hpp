#pragma once
// The desktop's links and share sheet, through SDL (its video must be up: a window is open).
#include <string>

#include "platform/links.hpp"
#include "platform/toast.hpp"

namespace ludo {

class Engine;

// Opens a web link in the system's browser; false when SDL could not.
bool openLinkWithSdl(const std::string& url);

// A desktop has no share sheet: the subject and the text go to the clipboard, to be pasted
// wherever the player likes, and a short message on screen says so.
class DesktopShare {
  public:
    explicit DesktopShare(Engine& engine) : engine_(engine), toast_(engine) {}
    void share(const SharedText& t);
    const Toast& toast() const { return toast_; }

  private:
    Engine& engine_;
    Toast toast_;
};

}  // namespace ludo
