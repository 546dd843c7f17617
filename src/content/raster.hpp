#pragma once
// A small 2D painter for the procedural textures: an RGBA float canvas onto which shapes given by
// signed distance functions are blended with analytic anti-aliasing. Shapes are painted over a
// bounding box only, so a picture made of many small shapes stays cheap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/render.hpp"

namespace ludo::content {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgb(uint32_t hex, float a = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
            a};
}
inline Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
// Towards black or white by t (0..1).
inline Rgba darker(Rgba c, float t) {
    return mix(c, rgb(0x000000), t);
}
inline Rgba lighter(Rgba c, float t) {
    return mix(c, rgb(0xffffff), t);
}
inline Rgba withAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}
inline Color toColor(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

// Coverage of a pixel by a shape whose signed distance (in pixels, negative inside) at the
// pixel centre is d: a one-pixel linear ramp across the edge.
inline float coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Canvas of RGBA8 pixels with straight (not premultiplied) alpha, blended in floating point.
// Row 0 is the first row of the texture's pixels, i.e. v = 0.
class Raster {
  public:
    Raster(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba get(int x, int y) const {
        const uint8_t* p = &px_[index(x, y)];
        constexpr float k = 1.0f / 255.0f;
        return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
    }
    void set(int x, int y, Rgba c) {
        uint8_t* p = &px_[index(x, y)];
        p[0] = to8(c.r);
        p[1] = to8(c.g);
        p[2] = to8(c.b);
        p[3] = to8(c.a);
    }

    // Blends c with weight `amount` (0..1) over the pixel ("over" operator). A fully
    // transparent pixel takes the colour of what is painted on it, so that its RGB matches its
    // neighbours' and filtering does not darken soft edges.
    void blend(int x, int y, Rgba c, float amount) {
        const float sa = c.a * amount;
        if (sa <= 0) return;
        if (sa >= 1) {
            set(x, y, c);
            return;
        }
        const Rgba d = get(x, y);
        const float oa = sa + d.a * (1 - sa);
        if (d.a <= 0) {
            set(x, y, {c.r, c.g, c.b, oa});
            return;
        }
        const float k = d.a * (1 - sa);
        set(x, y,
            {(c.r * sa + d.r * k) / oa, (c.g * sa + d.g * k) / oa, (c.b * sa + d.b * k) / oa, oa});
    }

    // Paints shape `sdf` (a function of a pixel-space point returning a signed distance in
    // pixels) with the colour `shader(point)` over the pixels overlapping [x0, x1) x [y0, y1).
    // `soft` widens the edge ramp (a blur radius in pixels, for shadows and glows).
    //
    // The distance must not grow faster than the true distance to the shape's edge (exact
    // distances, and their min, max and negation, all qualify): the canvas is walked in small
    // tiles, and a tile whose centre is far enough from the edge is skipped or filled whole.
    template <class Sdf, class Shader>
    void paint(float x0, float y0, float x1, float y1, const Sdf& sdf, const Shader& shader,
               float soft = 1.0f) {
        constexpr int tile = 8;
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)));
        const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)));
        const float reach = static_cast<float>(tile) * 0.7072f + 0.5f * soft + 0.5f;
        for (int ty = iy0; ty < iy1; ty += tile) {
            for (int tx = ix0; tx < ix1; tx += tile) {
                const int ex = std::min(tx + tile, ix1), ey = std::min(ty + tile, iy1);
                const float dc = sdf(
                    Vec2(static_cast<float>(tx + ex) * 0.5f, static_cast<float>(ty + ey) * 0.5f));
                if (dc > reach) continue;
                const bool inside = dc < -reach;
                for (int y = ty; y < ey; ++y) {
                    for (int x = tx; x < ex; ++x) {
                        const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                        const float cov = inside ? 1.0f : coverage(sdf(p) / soft);
                        if (cov > 0) blend(x, y, shader(p), cov);
                    }
                }
            }
        }
    }
    template <class Sdf>
    void paint(float x0, float y0, float x1, float y1, const Sdf& sdf, Rgba c, float soft = 1.0f) {
        paint(
            x0, y0, x1, y1, sdf, [c](Vec2) { return c; }, soft);
    }

    // When a mipmapped picture's smaller levels are averaged: ahead, on the thread that paints
    // it, for a picture the first frame sends; or by the renderer as it sends the picture, for
    // one that waits for a later frame (or never shows), which holds a third less until then.
    enum class Levels { Ahead, WhenSent };
    // Hands the pixels over to a texture; the canvas is empty afterwards.
    std::shared_ptr<Texture> toTexture(std::string name, bool mipmaps = true,
                                       Levels levels = Levels::Ahead) &&;
    // A picture of this size with no pixels, for a process that draws none.
    static std::shared_ptr<Texture> unpainted(std::string name, int width, int height,
                                              bool mipmaps = true);

  private:
    static uint8_t to8(float v) {
        return static_cast<uint8_t>(
            static_cast<int>(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f));
    }
    size_t index(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    }

    int width_, height_;
    std::vector<uint8_t> px_;
};

// Signed distances, negative inside; p and the shapes in the same units.
inline float sdCircle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
inline float sdBox(Vec2 p, Vec2 c, Vec2 half) {
    const Vec2 d = glm::abs(p - c) - half;
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}
inline float sdRoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    return sdBox(p, c, half - Vec2(r)) - r;
}
inline float sdSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}
// Closed polygon, either winding.
float sdPolygon(std::span<const Vec2> v, Vec2 p);
// Round-capped arc of radius r and half thickness w around c, from angle a0 counter-clockwise
// to a1 (radians, a0 < a1), angles measured from +x towards +y.
float sdArc(Vec2 p, Vec2 c, float r, float w, float a0, float a1);
// Vertices of a star with n points, outer radius ro and inner radius ri, first point at angle a.
std::vector<Vec2> starPolygon(Vec2 c, float ro, float ri, int n, float a);

// Deterministic value noise and its fractal sum, in [0, 1].
float valueNoise(Vec2 p, uint32_t seed);
float fbm(Vec2 p, int octaves, uint32_t seed);
uint32_t hash32(uint32_t x);

}  // namespace ludo::content
