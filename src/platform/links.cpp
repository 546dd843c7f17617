/*
 * Hands web links and shared text to handlers set from outside, and logs them where no handler is
 * set.
 */
#include "platform/links.hpp"

#include "platform/engine.hpp"

namespace ludo {

bool isWebLink(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://")) return false;
    // Nothing that a shell or a command line could read as more than one word.
    for (const char ch : url)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f || ch == '"' || ch == '\'' ||
            ch == '\\' || ch == '`')
            return false;
    return true;
}

void Links::open(Engine& engine, const std::string& url) const {
    // Checked before the opener, so a bad link is refused even when none is set.
    if (!isWebLink(url)) {
        engine.log().write("Link not opened, not a web link: " + url);
        return;
    }
    if (!opener) {
        engine.log().write("Open link: " + url);
        return;
    }
    if (!opener(url)) engine.log().write("Could not open the link: " + url);
}

void ShareSheet::offer(Engine& engine, const SharedText& t) const {
    if (share) {
        share(t);
        return;
    }
    engine.log().write("Share \"" + t.subject + "\": " + t.text);
}

}  // namespace ludo
