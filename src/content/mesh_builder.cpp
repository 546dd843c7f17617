/*
 * Each shape is appended to the same two lists, vertices and triples of indices into them, so
 * several calls add up to one model. The shape methods pass the indices of their new vertices to
 * triangle or quad, which fix the winding. transform moves only what has been added so far, so it
 * follows the parts it should cover. build copies the lists into a new mesh, merging equal
 * vertices, and leaves the builder unchanged.
 */
#include "content/mesh_builder.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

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
    // Taken from a, b and c alone: d must lie in their plane, and the three must not be in line,
    // or there is no direction to normalise.
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    quad(vertex(a, n, ua, col), vertex(b, n, ub, col), vertex(c, n, uc, col),
         vertex(d, n, ud, col));
}

void MeshBuilder::lathe(std::span<const ProfilePoint> profile, int segments, Vec3 centre,
                        Color col) {
    // At least two points are needed: the count is unsigned, so n - 1 would wrap on an empty
    // profile.
    const size_t n = profile.size();
    // Outward normal of each profile segment in the (r, y) plane.
    std::vector<Vec2> segNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 d(profile[i + 1].r - profile[i].r, profile[i + 1].y - profile[i].y);
        // The segment's direction turned a quarter clockwise: a wall going up, (0, 1), gives (1,
        // 0), and a floor going outwards, (1, 0), gives (0, -1). Neighbouring points must differ.
        segNormal[i] = glm::normalize(Vec2(d.y, -d.x));
    }
    auto normalAt = [&](size_t seg, size_t point) {
        // Smooth across the point unless it is a crease or an end.
        const bool lower = point == seg;  // the segment's lower end
        // On the axis the ring shrinks to a point, where a slanted normal would differ at each
        // angle, so it is set straight up or down by the segment's tilt.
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
        // One column more than segments: the last lies over the first but has u = 1 instead of 0,
        // so the texture does not run backwards across the closing strip.
        for (int j = 0; j <= segments; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
            const float ca = std::cos(a), sa = std::sin(a);
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            // v runs along the profile, so that a smooth point's ring is the same vertices
            // for the segments on both sides of it, and build() shares them.
            const float v0 = static_cast<float>(s) / static_cast<float>(n - 1);
            const float v1 = static_cast<float>(s + 1) / static_cast<float>(n - 1);
            vertex(centre + Vec3(p0.r * ca, p0.y, p0.r * sa),
                   glm::normalize(Vec3(n0.x * ca, n0.y, n0.x * sa)), Vec2(u, v0), col);
            vertex(centre + Vec3(p1.r * ca, p1.y, p1.r * sa),
                   glm::normalize(Vec3(n1.x * ca, n1.y, n1.x * sa)), Vec2(u, v1), col);
        }
        // Each column is a lower and an upper vertex: with base 10 and j = 1, a is 12, d 13, b 14
        // and c 15. At an end on the axis the two columns' vertices coincide, so the triangle
        // using both is left out.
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
        // Going up before across makes the normal point along (dz, 0, -dx) for an edge (dx, dz),
        // which is outwards for a counter-clockwise outline with y1 above y0.
        flatQuad(Vec3(p.x, y0, p.y), Vec3(p.x, y1, p.y), Vec3(q.x, y1, q.y), Vec3(q.x, y0, q.y),
                 Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), col);
    }
    // Bottom, a fan facing down.
    {
        // The caps have their own vertices because their normals differ from the walls'. The fan
        // covers the outline only if each edge is in plain view of centre.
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
            // Each facet has three vertices of its own with this one normal, the apex included,
            // which keeps the ridges sharp.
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
            // The repeated last row and column let the quads close without a modulo. With sides 4,
            // i = 1 and j = 2 the corners are base + 7, 8, 13 and 12.
            const uint32_t a = base + i * stride + j;
            quad(a, a + 1, a + stride + 1, a + stride);
        }
    }
}

void MeshBuilder::transform(float scale, Vec3 offset) {
    // Normals are left alone, which holds for a positive scale, the same on all axes. A second
    // call acts on the result of the first.
    for (Vertex& v : vertices_) v.position = v.position * scale + offset;
}

// Vertices that are the same in every attribute are shared: a software vertex stage shades
// each once, and the mesh is smaller. Order is that of first use, so builds repeat exactly.
std::shared_ptr<Mesh> MeshBuilder::build(std::string name) const {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    struct Key {
        std::array<float, 12> f;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // 64-bit FNV-1a, kept in 64 bits where size_t is narrower (the browser build's).
            uint64_t h = 1469598103934665603ull;
            for (float x : k.f) {
                uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                h = (h ^ bits) * 1099511628211ull;
            }
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<Key, uint32_t, KeyHash> index;
    index.reserve(vertices_.size());
    std::vector<uint32_t> remap(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vertex& v = vertices_[i];
        // +0.0 for -0.0, so that equal values meet.
        auto z = [](float x) { return x == 0.0f ? 0.0f : x; };
        const Key k{{z(v.position.x), z(v.position.y), z(v.position.z), z(v.normal.x),
                     z(v.normal.y), z(v.normal.z), z(v.uv.x), z(v.uv.y), v.color.r, v.color.g,
                     v.color.b, v.color.a}};
        // The candidate index is the size before the push, so the push must follow at once.
        // Vertices A, B, A give the list A, B and the remap 0, 1, 0.
        auto [it, added] = index.try_emplace(k, static_cast<uint32_t>(m->vertices.size()));
        if (added) m->vertices.push_back(v);
        remap[i] = it->second;
    }
    m->indices.reserve(indices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const uint32_t a = remap[indices_[t]], b = remap[indices_[t + 1]],
                       c = remap[indices_[t + 2]];
        if (a == b || b == c || a == c) continue;  // collapsed by sharing: draws nothing
        m->indices.insert(m->indices.end(), {a, b, c});
    }
    return m;
}

}  // namespace ludo::content
