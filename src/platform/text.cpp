/*
 * Checks, cuts and compares UTF-8 text in units of whole code points. Outside text goes through
 * sanitizedLine first, which runs decodeOne over the bytes and keeps what is well formed and
 * visible. codePointCount and lastCodePointBytes look just at continuation bytes, so their answers
 * hold for well-formed text. editBetween builds on codePointCount to count deletions.
 */
#include "platform/text.hpp"

namespace ludo {

namespace {

// Decodes one code point at s[i]; returns its byte length, or 0 when the bytes there are not
// well-formed UTF-8.
std::size_t decodeOne(std::string_view s, std::size_t i, uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    // The least code point that needs this length. C0 80 decodes to 0, which is below 0x80, so the
    // overlong form is refused.
    uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // This must come before the loop, which reads s[i + k] unchecked.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

std::string sanitizedLine(std::string_view utf8, int maxCodePoints) {
    std::string out;
    out.reserve(utf8.size());
    int count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const std::size_t len = decodeOne(utf8, i, cp);
        if (len == 0) {
            ++i;  // a malformed byte is dropped on its own; what follows is looked at afresh
            continue;
        }
        if (!isControl(cp)) {
            // Checked after the control test, so dropped characters use up none of the limit.
            if (maxCodePoints > 0 && count >= maxCodePoints) break;
            out.append(utf8.substr(i, len));
            ++count;
        }
        i += len;
    }
    return out;
}

int codePointCount(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::size_t lastCodePointBytes(std::string_view utf8) {
    if (utf8.empty()) return 0;
    std::size_t cut = utf8.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.size() - cut;
}

TextEdit editBetween(std::string_view from, std::string_view to) {
    // Counts equal leading bytes. From "é" (C3 A9) to "è" (C3 A8) one byte matches; stepping back
    // to 0 gives one deletion and types both bytes of "è".
    std::size_t same = 0;
    while (same < from.size() && same < to.size() && from[same] == to[same]) ++same;
    // The texts part within a code point: it is deleted whole.
    while (same > 0 && same < from.size() &&
           (static_cast<unsigned char>(from[same]) & 0xC0) == 0x80)
        --same;
    return {codePointCount(from.substr(same)), std::string(to.substr(same))};
}

}  // namespace ludo
