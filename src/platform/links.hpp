#pragma once
// What the game hands to the operating system and forgets: a link to open in the browser or
// the store app, and a text for the system's share sheet. The program does not learn what
// became of either. Headless (no opener, no sheet set) both are written to the log instead.
#include <functional>
#include <string>

namespace ludo {

class Engine;

// The engine's link opener (engine.service<Links>()).
struct Links {
    // Hands a link to the system; false when it could not.
    std::function<bool(const std::string& url)> opener;
    // Only web links (https or http) are handed on: a link is never a way to run a program
    // or open a file.
    void open(Engine& engine, const std::string& url) const;
};

bool isWebLink(const std::string& url);

struct SharedText {
    std::string subject;
    std::string text;
    std::string chooserTitle;  // the title of the sheet the person picks an app from
};

// The engine's share sheet (engine.service<ShareSheet>()).
struct ShareSheet {
    std::function<void(const SharedText&)> share;
    void offer(Engine& engine, const SharedText& t) const;
};

}  // namespace ludo
