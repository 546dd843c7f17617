// Writes the procedural content as PNG files for a look by eye: the board, table and die
// textures, a sheet of all icons, and a few software-rendered views of the meshes (as the game
// camera sees them: +x to the left, +z at the bottom). Also prints how long generation took.
//   content_preview <output folder>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "content/icons.hpp"
#include "content/models.hpp"

using namespace ludo;

namespace {

// PNG with "stored" (uncompressed) deflate blocks: big files, no dependencies.
uint32_t crc32(const uint8_t* d, size_t n, uint32_t c = 0xffffffffu) {
    // Filled on the first call and kept. Each entry is its index put through eight shift steps of
    // the reflected CRC polynomial: 128 shifts down to 1 in seven steps, and the eighth gives
    // 0xedb88320.
    static std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t x = i;
            for (int k = 0; k < 8; ++k) x = (x & 1) ? 0xedb88320u ^ (x >> 1) : x >> 1;
            t[i] = x;
        }
        return t;
    }();
    // The closing inversion is left to the caller, so a returned value can be passed back as c to
    // carry on over more bytes.
    for (size_t i = 0; i < n; ++i) c = table[(c ^ d[i]) & 0xff] ^ (c >> 8);
    return c;
}

// Highest byte first, as PNG wants its numbers: 13 becomes 00 00 00 0d.
void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers the four type letters as well. That
// is why both are joined in body first. The type must have at least four characters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xffffffffu);
}

// Needs at least w * h * 4 bytes, top row first. Builds the filtered rows, wraps them as a zlib
// stream and puts that into a single IDAT chunk. Returns false if the file cannot be opened.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Each PNG row starts with a filter byte; 0 means the pixels follow unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<long>(y) * w * 4,
                   rgba.begin() + static_cast<long>(y + 1) * w * 4);
    }
    // The zlib header: deflate with a 32 KB window. Its two bytes read as one number must divide
    // by 31, and 0x7801 is 31 * 991.
    std::vector<uint8_t> z{0x78, 0x01};
    // The Adler-32 checksum zlib asks for, taken over the uncompressed rows with their filter
    // bytes. Reducing at every byte keeps both sums far from overflow.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so longer data is split. A 1280x720 picture has 720 *
    // 5121 = 3687120 bytes: 56 full blocks and one of 17160.
    for (size_t i = 0; i < raw.size(); i += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - i);
        // The low bit marks the last block; the zero bits above it mean "stored". The length
        // follows low byte first, then its complement, which a decoder checks.
        z.push_back(i + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(i),
                 raw.begin() + static_cast<long>(i + n));
    }
    // Unlike the block lengths, this checksum goes highest byte first.
    put32(z, (b << 16) | a);
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

bool writeTexture(const std::string& path, const Texture& t) {
    return writePng(path, t.width, t.height, t.pixels);
}

// A minimal software renderer: one directional light, vertex colours times texture.
struct View {
    int w, h;
    std::vector<float> colour;  // rgb
    // One over the distance along the view direction, so larger is nearer and 0 stands for nothing
    // drawn yet.
    std::vector<float> depth;
    Vec3 eye, right, up, forward;
    float focal;  // pixels per unit at distance 1
};

// The pointers are borrowed: whoever fills this keeps the mesh and texture alive until drawing is
// done. A null texture leaves the vertex colours as they are.
struct Placed {
    const Mesh* mesh;
    const Texture* texture;
    Vec3 position;
    float scale;
    Quat rotation;
};

// Takes the nearest texel and ignores its alpha. The clamp matters at the far edge: with a width
// of 512, uv.x = 1 gives 512, which is brought back to 511.
Vec3 sample(const Texture* t, Vec2 uv) {
    if (!t) return Vec3(1);
    const int x =
        std::clamp(static_cast<int>(uv.x * static_cast<float>(t->width)), 0, t->width - 1);
    const int y =
        std::clamp(static_cast<int>(uv.y * static_cast<float>(t->height)), 0, t->height - 1);
    const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * static_cast<size_t>(t->width) +
                                   static_cast<size_t>(x)) *
                                  4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}

// Projects every vertex once, then fills the triangles pixel by pixel against the view's depth
// buffer. Calls on the same view add up to one picture, and nearer surfaces win in whatever order
// the objects come.
void draw(View& v, const Placed& o) {
    const Vec3 light = glm::normalize(Vec3(0.35f, 1.0f, 0.5f));
    struct P {
        Vec2 s;
        float invZ;
        Vec3 n;
        Vec2 uv;
        Vec3 c;
    };
    // Kept in the order of the mesh's vertices, so the mesh's indices address it directly.
    std::vector<P> ps;
    for (const Vertex& vx : o.mesh->vertices) {
        const Vec3 w = o.position + o.rotation * (vx.position * o.scale);
        const Vec3 d = w - v.eye;
        const float z = glm::dot(d, v.forward);
        // The up term is subtracted because pixel rows count downwards.
        ps.push_back({Vec2(static_cast<float>(v.w) / 2 + glm::dot(d, v.right) * v.focal / z,
                           static_cast<float>(v.h) / 2 - glm::dot(d, v.up) * v.focal / z),
                      1 / z, glm::normalize(o.rotation * vx.normal), vx.uv,
                      Vec3(vx.color.r, vx.color.g, vx.color.b)});
    }
    const auto& idx = o.mesh->indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const P& a = ps[idx[t]];
        const P& b = ps[idx[t + 1]];
        const P& c = ps[idx[t + 2]];
        // A triangle with a corner behind the eye is dropped whole, not clipped, so the camera has
        // to stand clear of what it shows.
        if (a.invZ <= 0 || b.invZ <= 0 || c.invZ <= 0) continue;
        // Twice the signed area on screen. Its sign depends on the winding, and dividing by it
        // below makes the weights positive inside either way, so both sides of a triangle are
        // drawn. Near-zero areas are skipped before that division.
        const float area = (b.s.x - a.s.x) * (c.s.y - a.s.y) - (b.s.y - a.s.y) * (c.s.x - a.s.x);
        if (std::abs(area) < 1e-9f) continue;
        // The bounding box is cut to the picture, which keeps the buffer indices in range; a
        // triangle wholly outside gives an empty loop.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.s.x, b.s.x, c.s.x}))));
        const int x1 =
            std::min(v.w - 1, static_cast<int>(std::ceil(std::max({a.s.x, b.s.x, c.s.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.s.y, b.s.y, c.s.y}))));
        const int y1 =
            std::min(v.h - 1, static_cast<int>(std::ceil(std::max({a.s.y, b.s.y, c.s.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float w0 =
                    ((b.s.x - p.x) * (c.s.y - p.y) - (b.s.y - p.y) * (c.s.x - p.x)) / area;
                const float w1 =
                    ((c.s.x - p.x) * (a.s.y - p.y) - (c.s.y - p.y) * (a.s.x - p.x)) / area;
                const float w2 = 1 - w0 - w1;
                // A weight of exactly 0 counts as inside, so triangles sharing an edge leave no
                // gap along it.
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // One over the distance is linear across the screen, unlike the distance itself,
                // so the plain screen weights are right for it.
                const float iz = w0 * a.invZ + w1 * b.invZ + w2 * c.invZ;
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(v.w) + static_cast<size_t>(x);
                if (iz <= v.depth[i]) continue;
                v.depth[i] = iz;
                // Corrects the weights for perspective. Halfway on screen between corners at
                // distances 1 and 3, iz is 0.667 and the weights become 0.75 and 0.25: the nearer
                // corner counts for more.
                const float k0 = w0 * a.invZ / iz, k1 = w1 * b.invZ / iz, k2 = w2 * c.invZ / iz;
                const Vec3 n = glm::normalize(k0 * a.n + k1 * b.n + k2 * c.n);
                const Vec2 uv = k0 * a.uv + k1 * b.uv + k2 * c.uv;
                const Vec3 col = k0 * a.c + k1 * b.c + k2 * c.c;
                // Faces turned from the light keep 0.45; one facing it gets 1.10, hence the cap at
                // 1 in the next step, which writeView needs to fit a byte.
                const float lit = 0.45f + 0.65f * std::max(0.0f, glm::dot(n, light));
                const Vec3 out = glm::min(sample(o.texture, uv) * col * lit, Vec3(1));
                v.colour[i * 3] = out.x;
                v.colour[i * 3 + 1] = out.y;
                v.colour[i * 3 + 2] = out.z;
            }
        }
    }
}

// Starts with a dark grey background and an empty depth buffer. The target must differ from the
// eye, and upHint must not be parallel to the view direction, or the cross product has no length
// to normalise.
View makeView(int w, int h, Vec3 eye, Vec3 target, Vec3 upHint, float fovDeg) {
    View v{w,
           h,
           std::vector<float>(static_cast<size_t>(w * h * 3), 0.15f),
           std::vector<float>(static_cast<size_t>(w * h), 0),
           eye,
           {},
           {},
           {},
           0};
    // Left-handed scene: right = up x forward with the ordinary cross product.
    v.forward = glm::normalize(target - eye);
    v.right = glm::normalize(glm::cross(upHint, v.forward));
    // Looking straight down with upHint (0, 0, -1), right comes out as (-1, 0, 0) and up as (0, 0,
    // -1): +x lies to the left and +z at the bottom.
    v.up = glm::cross(v.forward, v.right);
    // The angle spans the picture's height: 960 pixels at 45 degrees give 480 / tan(22.5) = about
    // 1159.
    v.focal = static_cast<float>(h) / 2 / std::tan(glm::radians(fovDeg) / 2);
    return v;
}

void writeView(const std::string& path, const View& v) {
    std::vector<uint8_t> rgba(static_cast<size_t>(v.w * v.h * 4));
    for (size_t i = 0; i < static_cast<size_t>(v.w * v.h); ++i) {
        for (int k = 0; k < 3; ++k)
            rgba[i * 4 + static_cast<size_t>(k)] =
                static_cast<uint8_t>(std::lround(v.colour[i * 3 + static_cast<size_t>(k)] * 255));
        rgba[i * 4 + 3] = 255;
    }
    writePng(path, v.w, v.h, rgba);
}

}  // namespace

// The output folder must already exist, since opening a file does not create it; without an
// argument the current folder is used.
int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const auto t0 = std::chrono::steady_clock::now();
    auto last = t0;
    // Prints the time since the previous lap and restarts from there, so each call must directly
    // follow the step it names.
    auto lap = [&](const char* what) {
        const auto now = std::chrono::steady_clock::now();
        std::printf("%-14s %6.1f ms\n", what,
                    std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    auto board = content::boardMesh();
    lap("board mesh");
    auto boardTex = content::boardTexture();
    lap("board texture");
    auto table = content::tableMesh();
    lap("table mesh");
    auto tableTex = content::tableTexture();
    lap("table texture");
    auto die = content::dieMesh();
    lap("die mesh");
    auto dieTex = content::dieTexture();
    lap("die texture");
    auto cursor = content::handCursorMesh();
    lap("cursor");
    std::array<std::shared_ptr<const Mesh>, 4> pieces;
    // Piece numbers run from 1 to 4, the array from 0.
    for (int t = 1; t <= 4; ++t) pieces[static_cast<size_t>(t - 1)] = content::pieceMesh(t);
    lap("pieces");
    auto icons = content::icons();
    lap("icons");
    // Runs up to the last lap, so the drawing and PNG writing below are not counted.
    std::printf("generation: %.1f ms\n",
                std::chrono::duration<double, std::milli>(last - t0).count());
    auto tris = [](const Mesh& m) { return m.indices.size() / 3; };
    std::printf("triangles: board %zu table %zu die %zu cursor %zu pieces %zu %zu %zu %zu\n",
                tris(*board), tris(*table), tris(*die), tris(*cursor), tris(*pieces[0]),
                tris(*pieces[1]), tris(*pieces[2]), tris(*pieces[3]));

    writeTexture(dir + "/board_texture.png", *boardTex);
    writeTexture(dir + "/table_texture.png", *tableTex);
    writeTexture(dir + "/die_texture.png", *dieTex);

    // Icon sheet: 6 a row on a mid grey, so transparency shows.
    const int cell = content::kIconSize + 8, cols = 6;
    // Rounds up, so a part-filled last row gets its space: 13 icons take 3 rows.
    const int rows = static_cast<int>((icons.size() + cols - 1) / cols);
    std::vector<uint8_t> sheet(static_cast<size_t>(cols * cell * rows * cell * 4));
    for (size_t i = 0; i < sheet.size(); i += 4) {
        // The grey changes every eight pixels: pixels 0 to 7 get 190, 8 to 15 get 170.
        sheet[i] = sheet[i + 1] = sheet[i + 2] = ((i / 4 / 8) % 2) ? 170 : 190;
        sheet[i + 3] = 255;
    }
    for (size_t k = 0; k < icons.size(); ++k) {
        const Texture& t = *icons[k].second;
        // A cell is 8 pixels larger than an icon, so starting 4 in leaves an even margin.
        const int ox = static_cast<int>(k % cols) * cell + 4,
                  oy = static_cast<int>(k / cols) * cell + 4;
        for (int y = 0; y < std::min(t.height, content::kIconSize); ++y) {
            for (int x = 0; x < std::min(t.width, content::kIconSize); ++x) {
                // Large pictures are shown scaled down by sampling.
                const int sx = x * t.width / content::kIconSize,
                          sy = y * t.height / content::kIconSize;
                const uint8_t* s =
                    &t.pixels[(static_cast<size_t>(sy) * static_cast<size_t>(t.width) +
                               static_cast<size_t>(sx)) *
                              4];
                uint8_t* d =
                    &sheet[(static_cast<size_t>(oy + y) * static_cast<size_t>(cols * cell) +
                            static_cast<size_t>(ox + x)) *
                           4];
                // Blends the icon over the grey by its alpha; the sheet's own alpha stays 255.
                const float a = s[3] / 255.0f;
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>(std::lround(s[c] * a + d[c] * (1 - a)));
            }
        }
    }
    writePng(dir + "/icons.png", cols * cell, rows * cell, sheet);

    // Scene: pieces on a few cells and in their yards, the die, a cursor over one piece.
    std::vector<Placed> scene;
    // These raw pointers stay valid because the owning variables above live until main returns.
    scene.push_back({table.get(), tableTex.get(), content::kBoardOrigin, 1, identityQuat()});
    scene.push_back({board.get(), boardTex.get(), content::kBoardOrigin, 1, identityQuat()});
    for (int t = 1; t <= 4; ++t) {
        for (int k = 1; k <= 4; ++k) {
            const auto path = board::pathFor(t, k);
            // An index into the path: 0, then 10, 17, 24 or 31 depending on t, then 53 and 57. The
            // path therefore needs at least 58 entries.
            const int score = k == 1 ? 0 : (k == 2 ? 3 + 7 * t : (k == 3 ? 53 : 57));
            Vec3 p = path[static_cast<size_t>(score)];
            scene.push_back({pieces[static_cast<size_t>(t - 1)].get(), nullptr, p,
                             board::kPieceScale, identityQuat()});
            if (t == 1 && k == 2)
                scene.push_back({cursor.get(), nullptr, p + Vec3(0, 0.33f * board::kPieceScale, 0),
                                 board::kPieceScale, identityQuat()});
        }
    }
    scene.push_back({die.get(), dieTex.get(), Vec3(103.03f, 142.05f, 211.6f), 0.9f,
                     eulerToQuat(Vec3(0, 30, 0))});
    {
        // Straight down, so the up hint has to be a horizontal direction; the +y used for the
        // tilted view would be parallel to the line of sight.
        View top = makeView(720, 1280, content::kBoardOrigin + Vec3(0, 34, 0),
                            content::kBoardOrigin, Vec3(0, 0, -1), 40);
        for (const auto& o : scene) draw(top, o);
        writeView(dir + "/view_top.png", top);
        View tilt = makeView(1280, 960, content::kBoardOrigin + Vec3(0, 16, 17),
                             content::kBoardOrigin + Vec3(0, 0, 1), Vec3(0, 1, 0), 45);
        for (const auto& o : scene) draw(tilt, o);
        writeView(dir + "/view_tilt.png", tilt);
    }
    // Close-up of the four pieces, the die and the cursor.
    {
        std::vector<Placed> row;
        // Spaces the pieces 1.3 apart around the middle: x is -1.95, -0.65, 0.65 and 1.95.
        for (int t = 1; t <= 4; ++t)
            row.push_back({pieces[static_cast<size_t>(t - 1)].get(), nullptr,
                           Vec3(static_cast<float>(t) * 1.3f - 3.25f, 0, 0), board::kPieceScale,
                           identityQuat()});
        row.push_back(
            {die.get(), dieTex.get(), Vec3(3.3f, 0.5f, 0), 1.0f, eulerToQuat(Vec3(20, 35, 0))});
        row.push_back(
            {cursor.get(), nullptr, Vec3(-3.2f, 1.0f, -1.2f), board::kPieceScale, identityQuat()});
        View close = makeView(1280, 720, Vec3(0, 2.6f, 6.5f), Vec3(0, 0.6f, 0), Vec3(0, 1, 0), 45);
        for (const auto& o : row) draw(close, o);
        writeView(dir + "/view_models.png", close);
        View above = makeView(1280, 720, Vec3(0, 8.0f, 0.01f), Vec3(0, 0, 0), Vec3(0, 0, -1), 45);
        for (const auto& o : row) draw(above, o);
        writeView(dir + "/view_models_top.png", above);
    }
    return 0;
}
