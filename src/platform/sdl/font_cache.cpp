/*
 * Turns UTF-8 text into textured quads, rasterising glyphs on demand into one shared atlas.
 * layout() decodes the text, picks a size bucket, fetches glyphs, wraps or shortens the lines, and
 * then emits quads scaled from the bucket to the requested size. Glyph metrics stay cached, while
 * their pixels last until the atlas fills up and is emptied. A fill counter shared by the cache
 * and its glyphs shows which ones must be rasterised again. load() has to succeed before layout()
 * can produce anything.
 */
#include "platform/sdl/font_cache.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#if __has_include(<sys/mman.h>) && __has_include(<unistd.h>) && __has_include(<fcntl.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define LUDO_FONT_MMAP 1
#else
#define LUDO_FONT_MMAP 0
#endif

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ludo {

// A font file stays in memory for as long as its face: stb_truetype reads its tables in place.
// Where the system can, the file is mapped rather than read: only the tables and glyphs that
// are used are ever paged in (a few hundred kilobytes of the megabyte and a half of both
// faces), and they come from the page cache instead of being copied at start-up.
struct FontCache::Face {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::vector<unsigned char> copy;  // the file's bytes when it could not be mapped
    bool mapped = false;
    stbtt_fontinfo info{};

    // Not copyable, because the destructor unmaps the file and a second owner would unmap it
    // again.
    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
#if LUDO_FONT_MMAP
        if (mapped) munmap(const_cast<unsigned char*>(bytes), size);
#endif
    }

    bool load(const std::string& path) {
#if LUDO_FONT_MMAP
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            void* p = MAP_FAILED;
            // An empty file cannot be mapped. A mapping outlives its descriptor, so the file is
            // closed straight away whether or not this worked, and a failure falls through to the
            // plain read below.
            if (fstat(fd, &st) == 0 && st.st_size > 0)
                p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd,
                         0);
            ::close(fd);
            if (p != MAP_FAILED) {
                bytes = static_cast<const unsigned char*>(p);
                size = static_cast<std::size_t>(st.st_size);
                mapped = true;
                return true;
            }
        }
#endif
        // Opened at the end, so that tellg() gives the file's size.
        std::ifstream f(path, std::ios::binary | std::ios::ate);
        if (!f) return false;
        const std::streamoff n = f.tellg();
        if (n <= 0) return false;
        copy.resize(static_cast<std::size_t>(n));
        f.seekg(0);
        if (!f.read(reinterpret_cast<char*>(copy.data()), n)) return false;
        bytes = copy.data();
        size = copy.size();
        return true;
    }
};

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
// Wide enough for the largest glyph, and for about a hundred of a large size a shelf.
constexpr int kAtlasWidth = 1024;
constexpr int kFirstAtlasHeight = 512;
// Height doubles from 512 through 1024 and 2048 up to this; after that the atlas is emptied
// instead of grown.
constexpr int kMaxAtlasHeight = 4096;

}  // namespace

// Malformed input yields one replacement character per offending byte and decoding resumes at the
// next byte, so a cut-off E2 80 gives two. A complete E2 80 A6 starts with 2 from the lead byte,
// then takes in six bits twice: 0x80, then 0x2026.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the string; when it does not, the loop below
        // reads nothing.
        bool ok = i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = p[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms and surrogates are malformed too.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of extra bytes: C0 80 decodes to 0, which is below the
        // 0x80 a two-byte form must reach.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

FontCache::FontCache() = default;
FontCache::~FontCache() = default;

bool FontCache::load(const std::string& regularPath, const std::string& boldPath,
                     std::string& error) {
    // Sized fonts point into the faces and hold places in the old atlas, so they are dropped
    // together with both.
    faces_.clear();
    sizes_.clear();
    atlas_ = {};
    atlas_.width = kAtlasWidth;
    atlas_.height = kFirstAtlasHeight;
    atlas_.pixels.assign(static_cast<size_t>(kAtlasWidth) * kFirstAtlasHeight, 0);
    atlas_.revision = 1;
    atlas_.sizeRevision = 1;
    atlas_.dirtyTop = 0;
    atlas_.dirtyBottom = kFirstAtlasHeight;
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    for (const std::string* path : {&regularPath, &boldPath}) {
        auto face = std::make_unique<Face>();
        // stb_truetype trusts the offsets it reads: a file too short for a font table
        // directory is not handed to it.
        if (!face->load(*path) || face->size < 12 ||
            !stbtt_InitFont(&face->info, face->bytes,
                            stbtt_GetFontOffsetForIndex(face->bytes, 0))) {
            // The regular face is required. Without a bold one loading still succeeds, and sized()
            // uses the regular face for bold text.
            if (path == &regularPath) {
                error = "Font not found: " + *path;
                return false;
            }
            break;
        }
        faces_.push_back(std::move(face));
    }
    return true;
}

// Rounds to steps that widen with size, so that large text in many sizes shares few rasterised
// sets. 101 becomes 100 (steps of 4) and 200 becomes 208 (steps of 16); layout() scales the quads
// by the ratio, here 200/208.
int FontCache::bucketFor(float fontPx) {
    const float px = std::clamp(fontPx, 4.0f, 512.0f);
    if (px <= 48) return static_cast<int>(std::lround(px));
    if (px <= 96) return 2 * static_cast<int>(std::lround(px / 2));
    if (px <= 192) return 4 * static_cast<int>(std::lround(px / 4));
    return 16 * static_cast<int>(std::lround(px / 16));
}

FontCache::SizedFont& FontCache::sized(bool bold, int px) {
    const int faceIndex = bold && faces_.size() > 1 ? 1 : 0;
    auto& slot = sizes_[{faceIndex, px}];
    if (!slot) {
        slot = std::make_unique<SizedFont>();
        SizedFont& f = *slot;
        f.face = faces_[static_cast<size_t>(faceIndex)].get();
        f.px = px;
        // The size is that of the em square, not the height from ascent to descent.
        f.scale = stbtt_ScaleForMappingEmToPixels(&f.face->info, static_cast<float>(px));
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&f.face->info, &asc, &desc, &gap);
        f.ascent = static_cast<float>(asc) * f.scale;
        // stb_truetype gives the descent as a negative number below the baseline, so a line's
        // height is ascent minus descent.
        f.descent = static_cast<float>(desc) * f.scale;
        f.lineGap = static_cast<float>(gap) * f.scale;
    }
    return *slot;
}

// layout() keeps pointers to the returned glyphs while asking for more, so the container must not
// move its elements. A cached glyph from an earlier fill keeps its metrics and only has its pixels
// placed again. Codepoints the font lacks get index 0, its missing-glyph shape.
const FontCache::Glyph& FontCache::glyph(SizedFont& f, uint32_t codepoint) {
    auto it = f.glyphs.find(codepoint);
    if (it != f.glyphs.end()) {
        Glyph& g = it->second;
        if (g.placed != fill_) place(f, g);
        return g;
    }
    Glyph g;
    const stbtt_fontinfo& info = f.face->info;
    g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, g.index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * f.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, g.index, f.scale, f.scale, &x0, &y0, &x1, &y1);
    g.left = x0;
    g.top = y0;
    g.boxW = std::max(0, x1 - x0);
    g.boxH = std::max(0, y1 - y0);
    place(f, g);
    return f.glyphs.emplace(codepoint, g).first->second;
}

void FontCache::place(SizedFont& f, Glyph& g) {
    // Marked as placed even if nothing gets drawn, so blank or oversized glyphs are not tried
    // again until the next fill. Their zero w and h tell layout() to emit no quad.
    g.placed = fill_;
    g.w = g.h = 0;
    if (g.boxW <= 0 || g.boxH <= 0) return;
    GlyphAtlas& a = atlas_;
    if (g.boxW + 2 > a.width) return;  // too wide for any atlas: keeps its advance, not drawn
    // The second attempt is for the atlas just emptied by the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Shelf packing with a pixel of space around each glyph against bleeding.
        if (shelfX_ + g.boxW + 1 > a.width) {
            shelfX_ = 1;
            // A shelf is as tall as its tallest glyph: one at row 1 with height 20 puts the next
            // at row 22, leaving row 21 empty.
            shelfY_ += shelfH_ + 1;
            shelfH_ = 0;
        }
        while (shelfY_ + g.boxH + 1 > a.height && a.height < kMaxAtlasHeight) {
            a.height = std::min(kMaxAtlasHeight, a.height * 2);
            // The width is fixed, so added rows leave existing pixels and glyph positions where
            // they were. Texture coordinates are divided by the height, though, so quads made
            // earlier no longer fit; sizeRevision signals that.
            a.pixels.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height), 0);
            ++a.sizeRevision;
            a.dirtyTop = 0;
            a.dirtyBottom = a.height;
        }
        if (shelfY_ + g.boxH + 1 <= a.height) break;
        // Full at its largest: emptied, and filled again with what is asked for from now on.
        std::fill(a.pixels.begin(), a.pixels.end(), uint8_t{0});
        shelfX_ = shelfY_ = 1;
        shelfH_ = 0;
        // Advancing the counter makes the glyphs of all sizes stale at once, without visiting
        // them.
        g.placed = ++fill_;
        ++a.sizeRevision;
        a.dirtyTop = 0;
        a.dirtyBottom = a.height;
    }
    if (shelfY_ + g.boxH + 1 > a.height) return;  // taller than the whole atlas
    g.x = shelfX_;
    g.y = shelfY_;
    g.w = g.boxW;
    g.h = g.boxH;
    stbtt_MakeGlyphBitmap(&f.face->info,
                          a.pixels.data() +
                              static_cast<size_t>(g.y) * static_cast<size_t>(a.width) +
                              static_cast<size_t>(g.x),
                          g.w, g.h, a.width, f.scale, f.scale, g.index);
    shelfX_ += g.w + 1;
    shelfH_ = std::max(shelfH_, g.h);
    // An empty dirty range is restarted at this glyph, so that its old bounds do not widen the new
    // one. The bottom is exclusive.
    if (a.dirtyBottom <= a.dirtyTop) a.dirtyTop = a.dirtyBottom = g.y;
    a.dirtyTop = std::min(a.dirtyTop, g.y);
    a.dirtyBottom = std::max(a.dirtyBottom, g.y + g.h);
    ++a.revision;
}

float FontCache::kern(SizedFont& f, const Glyph& a, const Glyph& b) const {
    // The pair is ordered, left glyph in the upper half: indices 5 and 7 have a different key from
    // 7 and 5.
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(a.index)) << 32 |
                         static_cast<uint32_t>(b.index);
    if (auto it = f.kerning.find(key); it != f.kerning.end()) return it->second;
    // Texts come and go (names, times); past this many pairs the table starts again.
    if (f.kerning.size() >= 16384) f.kerning.clear();
    const float k =
        static_cast<float>(stbtt_GetGlyphKernAdvance(&f.face->info, a.index, b.index)) * f.scale;
    f.kerning.emplace(key, k);
    return k;
}

// Quads are appended to out. The result is null when nothing was drawn, but end is still filled in
// for an empty text, which counts as one empty line.
const GlyphAtlas* FontCache::layout(const std::string& utf8, const Rect& rect, float fontPx,
                                    TextAlign align, bool bold, std::vector<GlyphQuad>& out,
                                    bool ellipsis, TextEnd* end) {
    // Written as a negation so that a NaN size is refused as well.
    if (faces_.empty() || !(fontPx > 0) || (utf8.empty() && !end)) return nullptr;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    for (auto& c : cps)
        if (c == '\t' || (ellipsis && c == '\n')) c = ' ';
    std::erase(cps, uint32_t('\r'));

    SizedFont& f = sized(bold, bucketFor(fontPx));
    const float k = fontPx / static_cast<float>(f.px);
    const uint64_t fillAtStart = fill_;
    // Line breaks keep a null entry. With an ellipsis they have become spaces, so the width loops
    // below can measure all entries.
    std::vector<const Glyph*> gl(cps.size(), nullptr);
    for (size_t i = 0; i < cps.size(); ++i)
        if (cps[i] != '\n') gl[i] = &glyph(f, cps[i]);
    // Advance of glyph i including its kerning against the glyph before it on the line.
    auto step = [&](size_t i, size_t lineStart) {
        float a = gl[i]->advance;
        if (i > lineStart) a += kern(f, *gl[i - 1], *gl[i]);
        return a * k;
    };
    if (ellipsis) {
        float width = 0;
        for (size_t i = 0; i < cps.size(); ++i) width += step(i, 0);
        // Half a pixel of tolerance keeps rounding from shortening or wrapping text that just
        // fits.
        if (width > rect.w + 0.5f) {
            // Keep the longest start that leaves room for the ellipsis, without trailing spaces.
            constexpr uint32_t kEllipsis = 0x2026;
            const Glyph& dots = glyph(f, kEllipsis);
            size_t keep = 0;
            float pen = 0;
            // With 100 units of width and 12 for the dots, glyphs are kept while their total stays
            // within 88.5. If not even the first fits, the ellipsis stands alone.
            while (keep < cps.size()) {
                const float next = pen + step(keep, 0);
                if (next + (dots.advance + kern(f, *gl[keep], dots)) * k > rect.w + 0.5f) break;
                pen = next;
                ++keep;
            }
            while (keep > 0 && cps[keep - 1] == ' ') --keep;
            cps.resize(keep);
            gl.resize(keep);
            cps.push_back(kEllipsis);
            gl.push_back(&dots);
        }
    }

    // Lines as [begin, end) ranges of cps, wrapped at spaces to the rectangle's width.
    std::vector<std::pair<size_t, size_t>> lines;
    const float maxW = rect.w + 0.5f;
    size_t para = 0;
    // The comparison includes the end, so a closing line break adds an empty last line and an
    // empty text still has one line, which the block height relies on.
    while (para <= cps.size()) {
        size_t paraEnd = para;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
        size_t start = para;
        while (true) {
            float pen = 0;
            size_t lastSpace = SIZE_MAX, i = start;
            bool wrapped = false;
            for (; i < paraEnd; ++i) {
                if (cps[i] == ' ') lastSpace = i;
                pen += step(i, start);
                // Spaces may hang over the edge, and a word with no space before it on its line
                // runs over rather than being split. With glyphs 10 wide and a width of 50, "abcd
                // efgh" overflows at the e and breaks at the space, giving [0, 4) and [5, 9). The
                // break lies beyond start, so each round advances.
                if (pen > maxW && cps[i] != ' ' && lastSpace != SIZE_MAX && lastSpace > start) {
                    wrapped = true;
                    break;
                }
            }
            if (!wrapped) {
                lines.push_back({start, paraEnd});
                break;
            }
            lines.push_back({start, lastSpace});
            start = lastSpace + 1;
        }
        para = paraEnd + 1;
    }

    const float lineH = (f.ascent - f.descent + f.lineGap) * k;
    const float blockH = static_cast<float>(lines.size() - 1) * lineH + (f.ascent - f.descent) * k;
    // y grows upwards: the block is centred in the rectangle and lines go down from its top. For y
    // 0, height 100 and a block of 40, top is 70.
    const float top = rect.y + rect.h * 0.5f + blockH * 0.5f;
    // Only unscaled glyphs match screen pixels one to one, so only they gain from whole-pixel
    // positions.
    const bool snap = k == 1.0f;
    // An atlas emptied while this text's glyphs were put in has lost those put in before:
    // they go in again (once; a text that alone fills the atlas loses some glyphs).
    if (fill_ != fillAtStart)
        for (size_t i = 0; i < gl.size(); ++i)
            if (gl[i]) gl[i] = &glyph(f, cps[i]);
    const GlyphAtlas& a = atlas_;
    // Every glyph was rasterised above, so the atlas has its final size for this text.
    const float invW = 1.0f / static_cast<float>(a.width);
    const float invH = 1.0f / static_cast<float>(a.height);
    size_t drawn = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        auto [b, e] = lines[li];
        // Trailing spaces are left out of the width, so they do not shift centred or right-aligned
        // lines.
        size_t visibleEnd = e;
        while (visibleEnd > b && cps[visibleEnd - 1] == ' ') --visibleEnd;
        float width = 0;
        for (size_t i = b; i < visibleEnd; ++i) width += step(i, b);
        float x = rect.x;
        if (align == TextAlign::Center) x = rect.x + (rect.w - width) * 0.5f;
        if (align == TextAlign::Right) x = rect.x + rect.w - width;
        float baseline = top - f.ascent * k - static_cast<float>(li) * lineH;
        if (snap) {
            baseline = std::round(baseline);
            x = std::round(x);
        }
        float pen = x;
        for (size_t i = b; i < visibleEnd; ++i) {
            if (i > b) pen += kern(f, *gl[i - 1], *gl[i]) * k;
            const Glyph& g = *gl[i];
            if (g.w > 0 && g.h > 0) {
                // Only the drawn position is rounded; pen keeps its fraction, so rounding errors
                // do not add up along the line.
                const float gx = (snap ? std::round(pen) : pen) + static_cast<float>(g.left) * k;
                // Bitmap offsets grow downwards from the baseline, hence the minus: top -12 and
                // height 15 at baseline 100 span 112 down to 97.
                const float gyTop = baseline - static_cast<float>(g.top) * k;
                GlyphQuad q;
                q.x0 = gx;
                q.x1 = gx + static_cast<float>(g.w) * k;
                q.y1 = gyTop;
                q.y0 = gyTop - static_cast<float>(g.h) * k;
                q.u0 = static_cast<float>(g.x) * invW;
                q.u1 = static_cast<float>(g.x + g.w) * invW;
                q.v0 = static_cast<float>(g.y) * invH;
                q.v1 = static_cast<float>(g.y + g.h) * invH;
                out.push_back(q);
                ++drawn;
            }
            pen += g.advance * k;
        }
        // The end lies after the last visible glyph of the last line, trailing spaces not counted.
        if (end && li + 1 == lines.size()) {
            end->x = pen;
            end->bottom = baseline + f.descent * k;
            end->top = baseline + f.ascent * k;
        }
    }
    return drawn > 0 ? &a : nullptr;
}

}  // namespace ludo
