/*
 * Keeps pictures as raw RGBA bytes in files without a header, so the size and mipmap flag the
 * caller passes are what describes a file's layout. Writing and reading both take their byte
 * counts from levelSizes, largest level first, which keeps the two in step. A file of another
 * length or a short read gives null, not a half-filled texture.
 */
#include "content/baked.hpp"

#include <cstdio>
#include <vector>

namespace ludo::content {

namespace {

size_t levelBytes(int w, int h) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

// The bytes of each level, the picture's own first.
std::vector<size_t> levelSizes(int w, int h, bool mipmaps) {
    std::vector<size_t> sizes{levelBytes(w, h)};
    // Each side halves, rounding down but not below 1, until both are 1: 8 x 2 goes on to 4 x 1, 2
    // x 1 and 1 x 1, so 64, 16, 8 and 4 bytes.
    while (mipmaps && (w > 1 || h > 1)) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        sizes.push_back(levelBytes(w, h));
    }
    return sizes;
}

}  // namespace

std::string bakedPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".rgba";
}

std::shared_ptr<Texture> readBaked(const std::string& folder, const std::string& name, int width,
                                   int height, bool mipmaps) {
    if (folder.empty() || width <= 0 || height <= 0) return nullptr;
    std::FILE* f = std::fopen(bakedPath(folder, name).c_str(), "rb");
    if (!f) return nullptr;
    const std::vector<size_t> sizes = levelSizes(width, height, mipmaps);
    size_t total = 0;
    for (size_t s : sizes) total += s;
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = width;
    t->height = height;
    t->mipmaps = mipmaps;
    // The seek to the end measures the file; the seek back is needed before the first read.
    bool whole = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(total) &&
                 std::fseek(f, 0, SEEK_SET) == 0;
    for (size_t i = 0; whole && i < sizes.size(); ++i) {
        std::vector<uint8_t>& level = i == 0 ? t->pixels : t->mipLevels.emplace_back();
        level.resize(sizes[i]);
        whole = std::fread(level.data(), 1, level.size(), f) == level.size();
    }
    std::fclose(f);
    if (!whole) return nullptr;
    t->translucent = 0;
    for (size_t i = 3; i < t->pixels.size(); i += 4)
        if (t->pixels[i] < 255) {
            t->translucent = 1;
            break;
        }
    return t;
}

bool writeBaked(const std::string& folder, const Texture& t) {
    const std::vector<size_t> sizes = levelSizes(t.width, t.height, t.mipmaps);
    if (t.pixels.size() != sizes[0] || (t.mipmaps && t.mipLevels.size() + 1 != sizes.size()))
        return false;
    std::FILE* f = std::fopen(bakedPath(folder, t.name).c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(t.pixels.data(), 1, t.pixels.size(), f) == t.pixels.size();
    for (size_t i = 1; ok && i < sizes.size(); ++i) {
        const std::vector<uint8_t>& level = t.mipLevels[i - 1];
        ok = level.size() == sizes[i] &&
             std::fwrite(level.data(), 1, level.size(), f) == level.size();
    }
    // Closing comes first so that it happens after a failed write too, and it can itself fail when
    // buffered bytes are flushed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace ludo::content
