#pragma once
// Text for the renderer: TrueType fonts rasterised with stb_truetype into one coverage atlas
// that holds every face and pixel size, so that text is drawn at the size it is shown and
// stays crisp on every screen, and the interface's texts need no change of picture between
// them. Knows nothing of OpenGL: the renderer uploads the atlas (or its changed rows) whenever
// its revision changes and draws the quads laid out here.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.hpp"
#include "platform/ui.hpp"

namespace ludo {

// One byte of coverage per pixel; row 0 is the top row.
struct GlyphAtlas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint64_t revision = 0;      // bumped whenever glyphs are added or the image grows
    uint64_t sizeRevision = 0;  // bumped whenever the image grows
    // Rows [dirtyTop, dirtyBottom) changed since the renderer last took them.
    int dirtyTop = 0, dirtyBottom = 0;
};

// A glyph's rectangle in screen pixels (y up) and in atlas texture coordinates (v down).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class FontCache {
  public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Reads both font files; without the regular one nothing can be drawn (false, with the
    // reason). A missing bold file falls back to the regular face.
    bool load(const std::string& regularPath, const std::string& boldPath, std::string& error);
    bool available() const { return !faces_.empty(); }

    // Where a laid-out text ends: the pen after its last glyph and the line's extent, in
    // screen pixels (y up), for a caret.
    struct TextEnd {
        float x = 0, bottom = 0, top = 0;
    };

    // Lays the text out in the rectangle: lines split on '\n' and wrapped at spaces where they
    // are wider than the rectangle, each line aligned horizontally, the block centred
    // vertically. With `ellipsis` the text is one line, shortened and ended with an ellipsis
    // where it would be wider than the rectangle. Appends one quad per visible glyph and
    // returns the atlas they sample (all glyphs of one call share one), or null when there is
    // nothing to draw. `end`, when given, gets where the text ends (also for an empty text).
    // Texture coordinates hold until the atlas grows (its sizeRevision): quads laid out before
    // that are laid out again.
    const GlyphAtlas* layout(const std::string& utf8, const Rect& rect, float fontPx,
                             TextAlign align, bool bold, std::vector<GlyphQuad>& out,
                             bool ellipsis = false, TextEnd* end = nullptr);

    // The size, in pixels, at which glyphs of a requested size are rasterised: the size itself
    // while small, in coarser steps as it grows, so a tweened size does not fill memory.
    static int bucketFor(float fontPx);
    // Faces and sizes rasterised so far, all in the one atlas.
    std::size_t sizeCount() const { return sizes_.size(); }
    GlyphAtlas& atlas() { return atlas_; }

  private:
    struct Face;
    struct Glyph {
        int index = 0;
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas; w and h 0 when not in it
        int boxW = 0, boxH = 0;          // the bitmap's size
        int left = 0, top = 0;           // bitmap box relative to the pen, y down
        float advance = 0;
        uint64_t placed = 0;  // the atlas's fill it was put into
    };
    struct SizedFont {
        Face* face = nullptr;
        int px = 0;
        float scale = 0;
        float ascent = 0, descent = 0, lineGap = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;
        // Kerning by glyph-index pair (first << 32 | second), in pixels of this size: looking
        // it up in the font's tables is most of the cost of laying a line out again.
        std::unordered_map<uint64_t, float> kerning;
    };

    SizedFont& sized(bool bold, int px);
    const Glyph& glyph(SizedFont& f, uint32_t codepoint);
    // Puts the glyph's bitmap into the atlas, which grows, or once at its largest is emptied
    // and filled again from this glyph on (every glyph is then put in again when next used).
    void place(SizedFont& f, Glyph& g);
    float kern(SizedFont& f, const Glyph& a, const Glyph& b) const;  // looked up once a pair

    std::vector<std::unique_ptr<Face>> faces_;  // [0] regular, [1] bold when present
    std::map<std::pair<int, int>, std::unique_ptr<SizedFont>> sizes_;
    GlyphAtlas atlas_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;  // shelf packing: where the next glyph goes
    uint64_t fill_ = 1;                         // counts the atlas's emptyings
};

// Decodes UTF-8 to code points; a malformed byte becomes U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace ludo
