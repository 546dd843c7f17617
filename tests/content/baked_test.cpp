// Pictures painted when the program was built, read at the start instead of painted: read
// back as written, and only from a file of exactly the picture's size. A program of its own,
// since the board's and the table's pictures are made once per process.
#include "content/baked.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/making.hpp"
#include "content/models.hpp"

namespace ludo::content {
namespace {

namespace fs = std::filesystem;

fs::path folder() {
    static const fs::path f =
        fs::temp_directory_path() / ("ludo_baked_" + std::to_string(getpid()));
    return f;
}

void writeBytes(const fs::path& p, size_t n, uint8_t value) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> bytes(n, value);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, n, f), n);
    std::fclose(f);
}

// 1024 x 1024 and its levels down to 1 x 1; 512 x 512 likewise.
constexpr size_t kBoardBytes = 5592404, kTableBytes = 1398100;

// The board's file one byte short (it is painted instead), the table's whole, of one grey.
struct Baked : ::testing::Environment {
    void SetUp() override {
        fs::create_directories(folder());
        writeBytes(bakedPath(folder(), "board"), kBoardBytes - 1, 0x11);
        writeBytes(bakedPath(folder(), "table"), kTableBytes, 0x80);
        setMaking({.baked = folder()});
    }
    void TearDown() override { fs::remove_all(folder()); }
};
const auto* const baked = ::testing::AddGlobalTestEnvironment(new Baked);

TEST(BakedPictures, AWholeFileIsReadAndOneOfAnotherSizeIsPaintedInstead) {
    const auto table = tableTexture();
    ASSERT_EQ(table->pixels.size(), 512u * 512 * 4);
    EXPECT_EQ(table->pixels.front(), 0x80);
    EXPECT_EQ(table->pixels.back(), 0x80);
    ASSERT_EQ(table->mipLevels.size(), 9u);
    EXPECT_EQ(table->mipLevels.back(), std::vector<uint8_t>(4, 0x80));
    EXPECT_TRUE(table->mirroredRepeat);
    EXPECT_EQ(table->translucent, 1);  // alpha 0x80

    const auto board = boardTexture();
    ASSERT_EQ(board->pixels.size(), 1024u * 1024 * 4);
    size_t grey = 0;
    for (uint8_t b : board->pixels) grey += b == 0x11;
    EXPECT_LT(grey, board->pixels.size() / 10);
    EXPECT_EQ(board->mipLevels.size(), 10u);
    EXPECT_FALSE(board->mirroredRepeat);
    EXPECT_EQ(board->translucent, 0);
}

TEST(BakedPictures, ReadBackAsWritten) {
    Texture t;
    t.name = "small";
    t.width = 4;
    t.height = 2;
    for (int i = 0; i < 4 * 2 * 4; ++i) t.pixels.push_back(static_cast<uint8_t>(i * 7));
    prepareForUpload(t);
    ASSERT_TRUE(writeBaked(folder(), t));
    const auto back = readBaked(folder(), "small", 4, 2, true);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "small");
    EXPECT_EQ(back->pixels, t.pixels);
    EXPECT_EQ(back->mipLevels, t.mipLevels);
    EXPECT_EQ(back->translucent, t.translucent);

    // The same file is no picture of another size or without its levels.
    struct Case {
        const char* what;
        int width, height;
        bool mipmaps;
    };
    for (const Case& c :
         {Case{"wider", 8, 2, true}, Case{"no levels", 4, 2, false}, Case{"taller", 4, 4, true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readBaked(folder(), "small", c.width, c.height, c.mipmaps), nullptr);
    }
    EXPECT_EQ(readBaked(folder(), "missing", 4, 2, true), nullptr);
    EXPECT_EQ(readBaked("", "small", 4, 2, true), nullptr);

    // A picture without its levels is not written.
    Texture bare = t;
    bare.mipLevels.clear();
    EXPECT_FALSE(writeBaked(folder(), bare));
}

}  // namespace
}  // namespace ludo::content
