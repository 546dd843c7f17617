#include "content/mesh_builder.hpp"

#include <cmath>
#include <numbers>

namespace ludo::content {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
    vertices_.push_back(Vertex{p, n, uv, c});
    return static_cast<uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void MeshBuilder::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void MeshBuilder::flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud,
                           Color col) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    quad(vertex(a, n, ua, col), vertex(b, n, ub, col), vertex(c, n, uc, col),
         vertex(d, n, ud, col));
}

void MeshBuilder::lathe(std::span<const ProfilePoint> profile, int segments, Vec3 centre,
                        Color col) {
    const size_t n = profile.size();
    // Outward normal of each profile segment in the (r, y) plane.
    std::vector<Vec2> segNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 d(profile[i + 1].r - profile[i].r, profile[i + 1].y - profile[i].y);
        segNormal[i] = glm::normalize(Vec2(d.y, -d.x));
    }
    auto normalAt = [&](size_t seg, size_t point) {
        // Smooth across the point unless it is a crease or an end.
        const bool lower = point == seg;  // the segment's lower end
        if (profile[point].r <= 0) return Vec2(0, segNormal[seg].y > 0 ? 1.0f : -1.0f);
        const size_t other = lower ? seg - 1 : seg + 1;
        if (profile[point].crease || (lower && seg == 0) || (!lower && seg + 1 == n - 1))
            return segNormal[seg];
        return glm::normalize(segNormal[seg] + segNormal[other]);
    };
    for (size_t s = 0; s + 1 < n; ++s) {
        const ProfilePoint p0 = profile[s], p1 = profile[s + 1];
        if (p0.r <= 0 && p1.r <= 0) continue;
        const Vec2 n0 = normalAt(s, s), n1 = normalAt(s, s + 1);
        const uint32_t base = static_cast<uint32_t>(vertices_.size());
        for (int j = 0; j <= segments; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
            const float ca = std::cos(a), sa = std::sin(a);
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            vertex(centre + Vec3(p0.r * ca, p0.y, p0.r * sa),
                   glm::normalize(Vec3(n0.x * ca, n0.y, n0.x * sa)), Vec2(u, 0), col);
            vertex(centre + Vec3(p1.r * ca, p1.y, p1.r * sa),
                   glm::normalize(Vec3(n1.x * ca, n1.y, n1.x * sa)), Vec2(u, 1), col);
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = base + 2 * j, d = a + 1, b = a + 2, c = a + 3;
            if (p0.r > 0) triangle(a, c, b);
            if (p1.r > 0) triangle(a, d, c);
        }
    }
}

void MeshBuilder::prism(std::span<const Vec2> outline, Vec2 centre, float y0, float y1, float apexY,
                        Color col) {
    const size_t n = outline.size();
    // Walls, one flat quad per edge.
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = outline[i], q = outline[(i + 1) % n];
        flatQuad(Vec3(p.x, y0, p.y), Vec3(p.x, y1, p.y), Vec3(q.x, y1, q.y), Vec3(q.x, y0, q.y),
                 Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), col);
    }
    // Bottom, a fan facing down.
    {
        const uint32_t c = vertex(Vec3(centre.x, y0, centre.y), Vec3(0, -1, 0), Vec2(0.5f), col);
        std::vector<uint32_t> ring;
        for (const Vec2& p : outline)
            ring.push_back(vertex(Vec3(p.x, y0, p.y), Vec3(0, -1, 0), Vec2(0.5f), col));
        for (size_t i = 0; i < n; ++i) triangle(c, ring[i], ring[(i + 1) % n]);
    }
    // Top: flat, or one facet per edge rising to the apex.
    if (apexY <= y1) {
        const uint32_t c = vertex(Vec3(centre.x, y1, centre.y), Vec3(0, 1, 0), Vec2(0.5f), col);
        std::vector<uint32_t> ring;
        for (const Vec2& p : outline)
            ring.push_back(vertex(Vec3(p.x, y1, p.y), Vec3(0, 1, 0), Vec2(0.5f), col));
        for (size_t i = 0; i < n; ++i) triangle(c, ring[(i + 1) % n], ring[i]);
    } else {
        const Vec3 apex(centre.x, apexY, centre.y);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p(outline[i].x, y1, outline[i].y),
                q(outline[(i + 1) % n].x, y1, outline[(i + 1) % n].y);
            const Vec3 nrm = glm::normalize(glm::cross(q - apex, p - apex));
            triangle(vertex(apex, nrm, Vec2(0.5f), col), vertex(q, nrm, Vec2(0.5f), col),
                     vertex(p, nrm, Vec2(0.5f), col));
        }
    }
}

void MeshBuilder::torus(Vec3 centre, float major, float minor, int segments, int sides, Color col) {
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i <= segments; ++i) {
        const float t = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        for (int j = 0; j <= sides; ++j) {
            const float f = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 n(std::cos(f) * std::cos(t), std::sin(f), std::cos(f) * std::sin(t));
            const Vec3 p =
                centre + Vec3((major + minor * std::cos(f)) * std::cos(t), minor * std::sin(f),
                              (major + minor * std::cos(f)) * std::sin(t));
            vertex(p, n, Vec2(0), col);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            const uint32_t a = base + i * stride + j;
            quad(a, a + 1, a + stride + 1, a + stride);
        }
    }
}

void MeshBuilder::transform(float scale, Vec3 offset) {
    for (Vertex& v : vertices_) v.position = v.position * scale + offset;
}

std::shared_ptr<Mesh> MeshBuilder::build(std::string name) const {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->vertices = vertices_;
    m->indices = indices_;
    return m;
}

}  // namespace ludo::content
