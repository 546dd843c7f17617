#pragma once
// Builds triangle meshes from simple parts. Every triangle (a, b, c) is wound so that
// cross(b - a, c - a) points out of the surface, along the vertex normals.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/render.hpp"

namespace ludo::content {

// A point of a lathe profile: radius from the y axis and height. `crease` splits the normal at
// this point (a hard edge) instead of smoothing across it.
struct ProfilePoint {
    float r;
    float y;
    bool crease = false;
};

class MeshBuilder {
  public:
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv = Vec2(0), Color c = {});
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    // Quad a, b, c, d in order around its outward face.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A flat quad with one normal; corners in order around the outward face.
    void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud,
                  Color col = {});

    // Surface of revolution about the vertical axis through `centre`: the profile runs from
    // bottom to top with r >= 0; a point with r = 0 closes the surface there.
    void lathe(std::span<const ProfilePoint> profile, int segments, Vec3 centre, Color col);

    // Box [-half, half] around centre with its edges rounded by radius r (r < min(half)); `steps`
    // divisions per quarter of a rounded edge. uvOf(faceIndex, faceUv) maps a face point
    // (faceUv in 0..1) into the texture; faces are +x, -x, +y, -y, +z, -z.
    template <class UvOf>
    void roundedBox(Vec3 centre, Vec3 half, float r, int steps, Color col, const UvOf& uvOf);
    void roundedBox(Vec3 centre, Vec3 half, float r, int steps, Color col) {
        roundedBox(centre, half, r, steps, col, [](int, Vec2 uv) { return uv; });
    }

    // Prism whose cross-section is the convex-or-star polygon `outline` (x, z, counter-clockwise
    // seen from above, i.e. from +y with +x right and +z up), from y0 to y1; its top rises to a
    // point at apexY above the outline's centre (apexY <= y1 gives a flat top).
    void prism(std::span<const Vec2> outline, Vec2 centre, float y0, float y1, float apexY,
               Color col);

    // Torus around the vertical axis through centre.
    void torus(Vec3 centre, float major, float minor, int segments, int sides, Color col);

    void transform(float scale, Vec3 offset);
    size_t vertexCount() const { return vertices_.size(); }
    std::shared_ptr<Mesh> build(std::string name) const;

  private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

template <class UvOf>
void MeshBuilder::roundedBox(Vec3 centre, Vec3 half, float r, int steps, Color col,
                             const UvOf& uvOf) {
    // Grid lines along one face axis: the flat middle, then steps lines per rounded quarter
    // edge spaced by equal angles, so the rounding is even.
    auto lines = [&](float h) {
        std::vector<float> v;
        const float inner = h - r;
        for (int k = steps; k >= 1; --k)
            v.push_back(-inner - r * std::tan(static_cast<float>(k) * 0.785398163f /
                                              static_cast<float>(steps)));
        v.push_back(-inner);
        v.push_back(inner);
        for (int k = 1; k <= steps; ++k)
            v.push_back(inner + r * std::tan(static_cast<float>(k) * 0.785398163f /
                                             static_cast<float>(steps)));
        return v;
    };
    // Face frames: normal n, axes u and v with cross(u, v) = n.
    const Vec3 frames[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const Vec3 inner = half - Vec3(r);
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = frames[f][0], u = frames[f][1], v = frames[f][2];
        const float hn = glm::dot(glm::abs(n), half), hu = glm::dot(glm::abs(u), half),
                    hv = glm::dot(glm::abs(v), half);
        const std::vector<float> lu = lines(hu), lv = lines(hv);
        const uint32_t base = static_cast<uint32_t>(vertices_.size());
        for (float b : lv) {
            for (float a : lu) {
                const Vec3 p = n * hn + u * a + v * b;
                const Vec3 q = glm::clamp(p, -inner, inner);
                const Vec3 dir = glm::normalize(p - q);
                const Vec2 faceUv((a + hu) / (2 * hu), (b + hv) / (2 * hv));
                vertex(centre + q + dir * r, dir, uvOf(f, faceUv), col);
            }
        }
        const uint32_t nu = static_cast<uint32_t>(lu.size());
        for (uint32_t j = 0; j + 1 < lv.size(); ++j)
            for (uint32_t i = 0; i + 1 < nu; ++i)
                quad(base + j * nu + i, base + j * nu + i + 1, base + (j + 1) * nu + i + 1,
                     base + (j + 1) * nu + i);
    }
}

}  // namespace ludo::content
