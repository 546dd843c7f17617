#include "platform/sdl/font_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ludo {
namespace {

namespace fs = std::filesystem;

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kRegular) || !fs::exists(kBold)) GTEST_SKIP() << "DejaVu fonts missing";
        dir_ = fs::temp_directory_path() / ("ludo_fonts_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string copyOf(const std::string& from, const std::string& name) {
        const fs::path p = dir_ / name;
        fs::copy_file(from, p, fs::copy_options::overwrite_existing);
        return p.string();
    }
    fs::path dir_;
};

std::vector<GlyphQuad> layOut(FontCache& fonts, const std::string& text, bool bold,
                              const GlyphAtlas** atlas = nullptr) {
    std::vector<GlyphQuad> quads;
    const GlyphAtlas* a =
        fonts.layout(text, Rect{0, 0, 400, 100}, 32, TextAlign::Center, bold, quads);
    if (atlas) *atlas = a;
    return quads;
}

bool sameQuads(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.x0 == y.x0 && x.y0 == y.y0 && x.x1 == y.x1 && x.y1 == y.y1;
           });
}

TEST_F(FontFilesTest, LoadsRealFacesAndRefusesWhatIsNoFont) {
    const std::string missing = (dir_ / "missing.ttf").string();
    const std::string junk = write("junk.ttf", "not a font");
    const std::string empty = write("empty.ttf", "");
    struct Case {
        std::string regular, bold;
        bool ok;
    };
    const Case cases[] = {
        {kRegular, kBold, true},
        {kRegular, missing, true},  // the bold face falls back to the
                                    // regular one
        {missing, kBold, false},
        {junk, kBold, false},
        {empty, kBold, false},
    };
    for (const Case& c : cases) {
        FontCache fonts;
        std::string error;
        EXPECT_EQ(fonts.load(c.regular, c.bold, error), c.ok) << c.regular << " " << c.bold;
        EXPECT_EQ(fonts.available(), c.ok) << c.regular;
        if (!c.ok) {
            EXPECT_EQ(error, "Font not found: " + c.regular);
            continue;
        }
        const GlyphAtlas* atlas = nullptr;
        const auto quads = layOut(fonts, "Ludo", false, &atlas);
        ASSERT_EQ(quads.size(), 4u) << c.bold;
        ASSERT_NE(atlas, nullptr);
        EXPECT_TRUE(std::any_of(atlas->pixels.begin(), atlas->pixels.end(),
                                [](uint8_t v) { return v > 128; }));
    }
}

TEST_F(FontFilesTest, BoldFallsBackToRegularOnlyWhenItsFileIsMissing) {
    FontCache both, regularOnly;
    std::string error;
    ASSERT_TRUE(both.load(kRegular, kBold, error));
    ASSERT_TRUE(regularOnly.load(kRegular, (dir_ / "missing.ttf").string(), error));
    const std::string text = "Player 1's turn!";
    // Bold glyphs are wider than regular ones; without a bold file bold text is the regular.
    EXPECT_FALSE(sameQuads(layOut(both, text, true), layOut(both, text, false)));
    EXPECT_TRUE(sameQuads(layOut(regularOnly, text, true), layOut(both, text, false)));
}

// The face reads its file's bytes for as long as it lives, not only while loading: glyphs first
// needed after the file has gone (moved, deleted by an update) still come out right.
TEST_F(FontFilesTest, FacesOutliveTheirFiles) {
    const std::string regular = copyOf(kRegular, "r.ttf");
    const std::string bold = copyOf(kBold, "b.ttf");
    FontCache fonts;
    std::string error;
    ASSERT_TRUE(fonts.load(regular, bold, error)) << error;
    fs::remove(regular);
    fs::remove(bold);

    FontCache reference;
    ASSERT_TRUE(reference.load(kRegular, kBold, error));
    for (bool b : {false, true}) {
        const GlyphAtlas* got = nullptr;
        const GlyphAtlas* want = nullptr;
        const std::string text = "Round 12: Game Over";
        EXPECT_TRUE(sameQuads(layOut(fonts, text, b, &got), layOut(reference, text, b, &want)));
        ASSERT_NE(got, nullptr);
        ASSERT_NE(want, nullptr);
        EXPECT_EQ(got->pixels, want->pixels);
    }
}

// Every face and size draws from one atlas. It grows as glyphs come (sizeRevision tells that
// texture coordinates moved) and, full at its largest, starts again: a text laid out later
// still has all its glyphs and samples the same coverage as before; the rows new glyphs go
// into are marked for upload.
TEST_F(FontFilesTest, EveryFaceAndSizeSharesOneAtlasThatGrowsUnderItsGlyphs) {
    FontCache fonts;
    std::string error;
    ASSERT_TRUE(fonts.load(kRegular, kBold, error)) << error;
    GlyphAtlas& atlas = fonts.atlas();
    // The coverage under each quad, read through its texture coordinates.
    auto coverage = [&](const std::vector<GlyphQuad>& quads) {
        std::vector<uint8_t> c;
        for (const GlyphQuad& q : quads) {
            const int x0 = static_cast<int>(std::lround(q.u0 * static_cast<float>(atlas.width)));
            const int x1 = static_cast<int>(std::lround(q.u1 * static_cast<float>(atlas.width)));
            const int y0 = static_cast<int>(std::lround(q.v0 * static_cast<float>(atlas.height)));
            const int y1 = static_cast<int>(std::lround(q.v1 * static_cast<float>(atlas.height)));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    c.push_back(
                        atlas.pixels[static_cast<size_t>(y) * static_cast<size_t>(atlas.width) +
                                     static_cast<size_t>(x)]);
        }
        return c;
    };
    std::vector<GlyphQuad> small;
    const GlyphAtlas* first =
        fonts.layout("Ludo 6", Rect{0, 0, 400, 100}, 20, TextAlign::Left, false, small);
    ASSERT_EQ(first, &atlas);
    const std::vector<uint8_t> before = coverage(small);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](uint8_t v) { return v > 128; }));
    atlas.dirtyTop = atlas.dirtyBottom = 0;  // as the renderer leaves it after an upload
    const uint64_t sizeRevision = atlas.sizeRevision;
    const int height = atlas.height;
    const std::string many = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int px = 30; px <= 150; px += 8)
        for (bool bold : {false, true}) {
            std::vector<GlyphQuad> q;
            EXPECT_EQ(fonts.layout(many, Rect{0, 0, 4000, 400}, static_cast<float>(px),
                                   TextAlign::Left, bold, q),
                      &atlas)
                << px << " bold " << bold;
            EXPECT_EQ(q.size(), many.size()) << px << " bold " << bold << ": glyphs left out";
        }
    EXPECT_GT(fonts.sizeCount(), 20u);
    ASSERT_GT(atlas.height, height) << "so many glyphs did not make the atlas grow";
    EXPECT_GT(atlas.sizeRevision, sizeRevision);
    EXPECT_EQ(atlas.dirtyTop, 0);
    EXPECT_EQ(atlas.dirtyBottom, atlas.height) << "grown: uploaded whole";
    std::vector<GlyphQuad> again;
    fonts.layout("Ludo 6", Rect{0, 0, 400, 100}, 20, TextAlign::Left, false, again);
    EXPECT_TRUE(sameQuads(small, again));
    EXPECT_EQ(coverage(again), before);
    // A new glyph marks only the rows it went into.
    atlas.dirtyTop = atlas.dirtyBottom = 0;
    const uint64_t revision = atlas.revision;
    std::vector<GlyphQuad> q;
    fonts.layout("\u00e9", Rect{0, 0, 400, 100}, 20, TextAlign::Left, false, q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_GT(atlas.revision, revision);
    const int glyphTop = static_cast<int>(std::lround(q[0].v0 * static_cast<float>(atlas.height)));
    const int glyphBottom =
        static_cast<int>(std::lround(q[0].v1 * static_cast<float>(atlas.height)));
    EXPECT_EQ(atlas.dirtyTop, glyphTop);
    EXPECT_EQ(atlas.dirtyBottom, glyphBottom);
}

// Kerning is looked up once a glyph pair and remembered per face and size. A text laid out
// after many others (pairs in both orders, both faces) comes out as in a cache that has seen
// nothing else, and the pairs are kerned at all in these faces (else the check proves nothing).
TEST_F(FontFilesTest, RememberedKerningIsTheFontsOwn) {
    const std::vector<std::string> texts = {"AV", "VA", "To", "oT", "WAVE", "LT Yo", "Player 4"};
    std::string error;
    FontCache warm;
    ASSERT_TRUE(warm.load(kRegular, kBold, error));
    for (int round = 0; round < 2; ++round)
        for (bool b : {false, true})
            for (const auto& t : texts) layOut(warm, t, b);
    for (bool b : {false, true})
        for (const auto& t : texts) {
            FontCache fresh;
            ASSERT_TRUE(fresh.load(kRegular, kBold, error));
            EXPECT_TRUE(sameQuads(layOut(warm, t, b), layOut(fresh, t, b))) << t << " bold " << b;
        }
    // "AV" is narrower than "A" and "V" side by side: the pair has a negative kern.
    FontCache fonts;
    ASSERT_TRUE(fonts.load(kRegular, kBold, error));
    auto right = [&](const std::string& t) {
        std::vector<GlyphQuad> q;
        fonts.layout(t, Rect{0, 0, 400, 100}, 32, TextAlign::Left, false, q);
        return q.empty() ? 0.0f : q.back().x0;
    };
    EXPECT_LT(right("AV"), right("AA") - 0.5f);
}

}  // namespace
}  // namespace ludo
