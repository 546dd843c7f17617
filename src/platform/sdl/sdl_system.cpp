/*
 * Passes links to SDL and shares text through the clipboard, with a toast telling the player
 * whether the copy worked.
 */
#include "platform/sdl/sdl_system.hpp"

#include <SDL.h>

#include "platform/engine.hpp"

namespace ludo {

bool openLinkWithSdl(const std::string& url) {
    // Only web links get this far (Links::open).
    return SDL_OpenURL(url.c_str()) == 0;
}

void DesktopShare::share(const SharedText& t) {
    // An empty subject still leaves its newline, so the text then starts on the second line.
    const std::string clip = t.subject + "\n" + t.text;
    if (SDL_SetClipboardText(clip.c_str()) != 0) {
        engine_.log().write(std::string("Could not put the text on the clipboard: ") +
                            SDL_GetError());
        toast_.show("Sharing is not available here");
        return;
    }
    toast_.show("Copied to the clipboard:\npaste it anywhere to share");
}

}  // namespace ludo
