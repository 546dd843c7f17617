#pragma once
// Small helpers for text that comes from outside (typed names, scripts): UTF-8 checked byte by
// byte, so that nothing malformed or invisible reaches a label or a log line.
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo {

// The text with every malformed UTF-8 sequence (overlong forms, surrogates, values past
// U+10FFFF, stray continuation bytes, cut-off sequences) and every control character (C0, DEL,
// C1, line and paragraph separators) left out, cut to at most maxCodePoints code points
// (0: no limit).
std::string sanitizedLine(std::string_view utf8, int maxCodePoints = 0);

// The number of code points of well-formed UTF-8.
int codePointCount(std::string_view utf8);

// Without the spaces (and tabs) at either end.
std::string_view trimmed(std::string_view s);

// The byte length of the last code point of well-formed UTF-8 (0 for an empty text).
std::size_t lastCodePointBytes(std::string_view utf8);

// What turns one text into another as a keyboard would: so many code points deleted at the
// end, then `typed` typed. A system's text box says only what its whole text is after each
// change (a key, a word put right, a paste); the game's fields take keys and typing.
struct TextEdit {
    int deletions = 0;
    std::string typed;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};
TextEdit editBetween(std::string_view from, std::string_view to);

}  // namespace ludo
