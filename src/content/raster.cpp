/*
 * Makes pictures on the CPU: a Raster holds four bytes per pixel, and toTexture hands that buffer
 * to a Texture. The free functions keep no state and work on points: signed distances to shapes,
 * negative inside, a star outline that sdPolygon can measure, and repeatable noise, where fbm sums
 * octaves of valueNoise.
 */
#include "content/raster.hpp"

#include <numbers>

namespace ludo::content {

Raster::Raster(int width, int height, Rgba fill)
    : width_(width),
      height_(height),
      px_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    const uint8_t c[4] = {to8(fill.r), to8(fill.g), to8(fill.b), to8(fill.a)};
    for (size_t i = 0; i < px_.size(); i += 4) std::copy(c, c + 4, &px_[i]);
}

// Callable only on an rvalue, because the pixels are moved out and the raster is left 0 by 0.
std::shared_ptr<Texture> Raster::toTexture(std::string name, bool mipmaps, Levels levels) && {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width_;
    t->height = height_;
    t->mipmaps = mipmaps;
    t->pixels = std::move(px_);
    width_ = height_ = 0;
    // Here, on whichever thread makes the picture, rather than in the first frame.
    prepareForUpload(*t, levels == Levels::Ahead);
    return t;
}

// Sets only the description: no pixels are stored and, unlike toTexture, prepareForUpload is not
// called.
std::shared_ptr<Texture> Raster::unpainted(std::string name, int width, int height, bool mipmaps) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width;
    t->height = height;
    t->mipmaps = mipmaps;
    return t;
}

// Needs at least one vertex. Each edge crossing flips the sign, so either winding works.
float sdPolygon(std::span<const Vec2> v, Vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Including one end and excluding the other counts a vertex level with p once, not twice.
        const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
}

// w is half the stroke's width. Angles are radians with a0 at least -pi, since the loop only adds
// turns: for a0 = 3, a1 = 4, an angle of -2.5 becomes 3.78 and lies on the arc.
float sdArc(Vec2 p, Vec2 c, float r, float w, float a0, float a1) {
    const Vec2 q = p - c;
    float a = std::atan2(q.y, q.x);
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    while (a < a0) a += twoPi;
    if (a <= a1) return std::abs(glm::length(q) - r) - w;
    const Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0));
    const Vec2 e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - w;
}

std::vector<Vec2> starPolygon(Vec2 c, float ro, float ri, int n, float a) {
    std::vector<Vec2> v;
    v.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < 2 * n; ++i) {
        const float ang =
            a + static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(n);
        const float r = (i % 2 == 0) ? ro : ri;
        v.push_back(c + r * Vec2(std::cos(ang), std::sin(ang)));
    }
    return v;
}

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

namespace {
float lattice(int x, int y, uint32_t seed) {
    const uint32_t h = hash32(static_cast<uint32_t>(x) * 0x8da6b343U ^
                              static_cast<uint32_t>(y) * 0xd8163841U ^ seed);
    // 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}
}  // namespace

float valueNoise(Vec2 p, uint32_t seed) {
    // Floor, not truncation, keeps fractions positive: -0.25 gives cell -1, fraction 0.75.
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    float tx = p.x - fx, ty = p.y - fy;
    // Smoothstep has zero slope at both ends, so neighbouring cells join without creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = lattice(x, y, seed), b = lattice(x + 1, y, seed);
    const float c = lattice(x, y + 1, seed), d = lattice(x + 1, y + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(Vec2 p, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(p, seed + static_cast<uint32_t>(i) * 101U);
        norm += amp;
        p = p * 2.03f + Vec2(17.1f, 9.3f);
        amp *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the range of valueNoise;
    // octaves must be at least 1.
    return sum / norm;
}

}  // namespace ludo::content
