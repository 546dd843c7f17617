#include "content/models.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "content/baked.hpp"
#include "content/making.hpp"
#include "content/mesh_builder.hpp"
#include "content/palette.hpp"
#include "content/raster.hpp"

namespace ludo::content {

namespace {

using board::kLatticeSize;
using board::kLatticeX;
using board::kLatticeZ;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kBoardTextureSize = 1024;
constexpr int kTableTextureSize = 512;
constexpr float kRimWidth = 0.5f;   // board slab border around the outermost cells
constexpr float kBevel = 0.16f;     // radius of the slab's rounded top edge
constexpr float kCellLine = 0.03f;  // half width of the lines between cells

// Cell boundaries along one axis: halfway between lattice values, and half a spacing beyond
// the outermost ones. Cell i spans [b[i], b[i + 1]].
std::array<float, kLatticeSize + 1> boundaries(const std::array<float, kLatticeSize>& v) {
    std::array<float, kLatticeSize + 1> b{};
    b[0] = v[0] - (v[1] - v[0]) / 2;
    for (size_t i = 1; i < kLatticeSize; ++i) b[i] = (v[i - 1] + v[i]) / 2;
    b[kLatticeSize] = v[kLatticeSize - 1] + (v[kLatticeSize - 1] - v[kLatticeSize - 2]) / 2;
    return b;
}

Color toVertexColor(Rgba c) {
    return {c.r, c.g, c.b, 1.0f};
}

// Paints shapes given in scene coordinates (x, z) onto a square picture of a board area.
class AreaPainter {
  public:
    AreaPainter(Raster& r, BoardArea a)
        : r_(r), a_(a), ppu_(static_cast<float>(r.width()) / (a.x1 - a.x0)) {}

    Vec2 toPixel(Vec2 w) const { return {(w.x - a_.x0) * ppu_, (a_.z1 - w.y) * ppu_}; }
    Vec2 toWorld(Vec2 p) const { return {a_.x0 + p.x / ppu_, a_.z1 - p.y / ppu_}; }

    template <class Sdf, class Shade>
    void paint(Vec2 lo, Vec2 hi, const Sdf& sdf, const Shade& shade, float soft = 1.0f) {
        const Vec2 p0 = toPixel({lo.x, hi.y}), p1 = toPixel({hi.x, lo.y});
        r_.paint(
            p0.x - 1, p0.y - 1, p1.x + 1, p1.y + 1, [&](Vec2 p) { return sdf(toWorld(p)) * ppu_; },
            [&](Vec2 p) { return shade(toWorld(p)); }, soft);
    }
    template <class Sdf>
    void paint(Vec2 lo, Vec2 hi, const Sdf& sdf, Rgba c, float soft = 1.0f) {
        paint(
            lo, hi, sdf, [c](Vec2) { return c; }, soft);
    }
    void box(Vec2 lo, Vec2 hi, Rgba c) {
        const Vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        paint(
            lo, hi, [=](Vec2 w) { return sdBox(w, centre, half); }, c);
    }
    void roundBox(Vec2 lo, Vec2 hi, float radius, Rgba c) {
        const Vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        paint(
            lo, hi, [=](Vec2 w) { return sdRoundBox(w, centre, half, radius); }, c);
    }
    void disc(Vec2 c, float radius, Rgba col, float soft = 1.0f) {
        const float m = radius + soft / ppu_ * 2;
        paint(
            c - Vec2(m), c + Vec2(m), [=](Vec2 w) { return sdCircle(w, c, radius); }, col, soft);
    }
    void ring(Vec2 c, float radius, float halfWidth, Rgba col) {
        const float m = radius + halfWidth;
        paint(
            c - Vec2(m), c + Vec2(m),
            [=](Vec2 w) { return std::abs(sdCircle(w, c, radius)) - halfWidth; }, col);
    }
    void polygon(const std::vector<Vec2>& v, float grow, Rgba col) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const Vec2& p : v) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        paint(
            lo - Vec2(grow), hi + Vec2(grow), [&](Vec2 w) { return sdPolygon(v, w) - grow; }, col);
    }

  private:
    Raster& r_;
    BoardArea a_;
    float ppu_;
};

Vec2 xz(Vec3 v) {
    return {v.x, v.z};
}

// Colour of the arm cell at a lattice point: the owner's colour on start cells and home
// columns, white elsewhere. Returns the turn number owning it, or 0.
int colouredCellOwner(board::LatticeIndex l) {
    for (int t = 1; t <= 4; ++t) {
        for (int i : board::homeColumnPosIndices(t))
            if (board::posLattice(i) == l) return t;
        const Vec3 start =
            *board::cellPosition(board::kColourCells[static_cast<size_t>(t - 1)].start);
        if (start.x == kLatticeX[static_cast<size_t>(l.ix)] &&
            start.z == kLatticeZ[static_cast<size_t>(l.iz)])
            return t;
    }
    return 0;
}

std::shared_ptr<Texture> makeBoardTexture() {
    const BoardArea area = boardArea();
    Raster raster(kBoardTextureSize, kBoardTextureSize, palette::kRim);
    AreaPainter p(raster, area);
    const auto bx = boundaries(kLatticeX), bz = boundaries(kLatticeZ);
    const Vec2 boardLo(bx.front(), bz.front()), boardHi(bx.back(), bz.back());

    // A thin gold line on the rim. The board face itself needs no background: the yards, the
    // arms and the centre cover all of it.
    {
        const Vec2 mid = (boardLo + boardHi) * 0.5f,
                   half = (boardHi - boardLo) * 0.5f + Vec2(0.165f);
        p.paint(
            boardLo - Vec2(0.25f), boardHi + Vec2(0.25f),
            [=](Vec2 w) { return std::abs(sdRoundBox(w, mid, half, 0.15f)) - 0.035f; },
            palette::kRimLine);
    }

    // Yards: the 6 x 6 corner blocks, each with a lighter inner panel and four slot circles.
    for (int t = 1; t <= 4; ++t) {
        const Rgba c = palette::kTeam[t - 1];
        const Vec3 s1 = *board::homeSlot(t, 1), s3 = *board::homeSlot(t, 3);
        const Vec2 centre = (xz(s1) + xz(s3)) * 0.5f;
        const Vec2 lo(centre.x < board::kBoardCentre.x ? bx[0] : bx[9],
                      centre.y < board::kBoardCentre.z ? bz[0] : bz[9]);
        const Vec2 hi(centre.x < board::kBoardCentre.x ? bx[6] : bx[15],
                      centre.y < board::kBoardCentre.z ? bz[6] : bz[15]);
        const Vec2 mid = (lo + hi) * 0.5f;
        const Vec2 inset(0.75f);
        const Vec2 half = (hi - lo) * 0.5f, panelHalf = half - inset;
        // The outer frame only (the panel covers the rest), then the panel.
        // Flat colours: a per-pixel gradient over these large areas would cost more than the
        // rest of the board together.
        p.paint(
            lo, hi,
            [=](Vec2 w) {
                return std::max(sdBox(w, mid, half), -sdRoundBox(w, mid, panelHalf, 0.55f));
            },
            c);
        p.paint(
            lo + inset, hi - inset, [=](Vec2 w) { return sdRoundBox(w, mid, panelHalf, 0.55f); },
            lighter(c, 0.2f));
        p.paint(
            lo + inset - Vec2(0.1f), hi - inset + Vec2(0.1f),
            [=](Vec2 w) {
                return std::abs(
                           sdRoundBox(w, mid, (hi - lo) * 0.5f - inset + Vec2(0.035f), 0.585f)) -
                       0.035f;
            },
            palette::kWhite);
        for (int k = 1; k <= 4; ++k) {
            const Vec2 s = xz(*board::homeSlot(t, k));
            p.disc(s + Vec2(0.04f, -0.06f), 0.8f, withAlpha(darker(c, 0.45f), 0.45f), 6.0f);
            p.disc(s, 0.8f, palette::kWhite);
            p.ring(s, 0.8f, 0.035f, darker(c, 0.15f));
            p.ring(s, 0.56f, 0.03f, lighter(c, 0.45f));
        }
    }

    // Arms: dark lines around and between the cells, cells filled inside them.
    const std::array<std::pair<Vec2, Vec2>, 4> arms{{
        {{bx[6], bz[9]}, {bx[9], bz[15]}},  // blue, +z
        {{bx[9], bz[6]}, {bx[15], bz[9]}},  // red, +x
        {{bx[6], bz[0]}, {bx[9], bz[6]}},   // yellow, -z
        {{bx[0], bz[6]}, {bx[6], bz[9]}},   // green, -x
    }};
    for (const auto& [lo, hi] : arms)
        p.box(lo - Vec2(kCellLine), hi + Vec2(kCellLine), palette::kCellLine);
    for (int i = 1; i <= 72; ++i) {
        const board::LatticeIndex l = board::posLattice(i);
        const Vec2 lo(bx[static_cast<size_t>(l.ix)], bz[static_cast<size_t>(l.iz)]);
        const Vec2 hi(bx[static_cast<size_t>(l.ix) + 1], bz[static_cast<size_t>(l.iz) + 1]);
        const int owner = colouredCellOwner(l);
        p.box(lo + Vec2(kCellLine), hi - Vec2(kCellLine),
              owner ? palette::kTeam[owner - 1] : palette::kTrackWhite);
    }

    // Safe cells: a star pointing towards -z, which is up on the game's screen.
    for (int cell : board::kSafeCells) {
        const Vec2 c = xz(*board::cellPosition(cell));
        const auto star = starPolygon(c, 0.44f, 0.19f, 5, -kPi / 2);
        int owner = 0;
        for (int t = 1; t <= 4; ++t)
            if (board::kColourCells[static_cast<size_t>(t - 1)].start == cell) owner = t;
        if (owner) {
            const Rgba col = palette::kTeam[owner - 1];
            p.polygon(star, 0.05f, darker(col, 0.25f));
            p.polygon(star, 0.0f, palette::kWhite);
        } else {
            p.polygon(star, 0.045f, palette::kSafeStarLine);
            p.polygon(star, 0.0f, palette::kSafeStar);
        }
    }

    // Centre: four goal triangles, each on the side of its colour's arm, around a small hub.
    {
        const Vec2 lo(bx[6], bz[6]), hi(bx[9], bz[9]);
        const Vec2 m = (lo + hi) * 0.5f;
        p.box(lo - Vec2(kCellLine), hi + Vec2(kCellLine), palette::kCellLine);
        p.box(lo + Vec2(kCellLine), hi - Vec2(kCellLine), palette::kTrackWhite);
        const std::array<std::array<Vec2, 2>, 4> bases{{
            {{{lo.x, hi.y}, {hi.x, hi.y}}},  // blue
            {{{hi.x, hi.y}, {hi.x, lo.y}}},  // red
            {{{hi.x, lo.y}, {lo.x, lo.y}}},  // yellow
            {{{lo.x, lo.y}, {lo.x, hi.y}}},  // green
        }};
        const float depth = (hi.x - lo.x) * 0.5f;
        for (int t = 1; t <= 4; ++t) {
            const Rgba c = palette::kTeam[t - 1];
            const std::vector<Vec2> tri{bases[static_cast<size_t>(t - 1)][0],
                                        bases[static_cast<size_t>(t - 1)][1], m};
            const Vec2 baseMid = (tri[0] + tri[1]) * 0.5f;
            p.paint(
                lo, hi, [&](Vec2 w) { return sdPolygon(tri, w) + 0.04f; },
                [=](Vec2 w) {
                    return mix(lighter(c, 0.10f), darker(c, 0.12f),
                               glm::length(w - baseMid) / depth);
                });
        }
        p.disc(m, 0.34f, palette::kCellLine);
        p.disc(m, 0.30f, palette::kTrackWhite);
        p.polygon(starPolygon(m, 0.22f, 0.1f, 5, -kPi / 2), 0.0f, palette::kRimLine);
    }
    return std::move(raster).toTexture("board");
}

std::shared_ptr<Texture> makeTableTexture() {
    constexpr int n = kTableTextureSize;
    constexpr int planks = 7;
    // Noise changes slowly along a plank (the grain runs along x): sample it every `step`
    // pixels of a row and interpolate.
    constexpr int step = 8;
    constexpr int samples = n / step + 1;
    Raster raster(n, n);
    const Rgba light = rgb(0xc48a55), dark = rgb(0x8a5630), seam = rgb(0x4a2c17);
    std::array<float, samples> warps{}, streaks{};
    for (int y = 0; y < n; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / n;
        const float pv = v * planks;
        const int plank = std::min(planks - 1, static_cast<int>(pv));
        const float t = pv - static_cast<float>(plank);
        const uint32_t seed = hash32(static_cast<uint32_t>(plank) + 77U);
        const float tint = static_cast<float>(seed & 0xff) / 255.0f;
        const float joint = static_cast<float>((seed >> 8) & 0xff) / 255.0f;
        const float py = static_cast<float>(plank);
        for (int i = 0; i < samples; ++i) {
            const float u = static_cast<float>(i * step) / n;
            warps[static_cast<size_t>(i)] = fbm(Vec2(u * 3.0f, t * 1.5f + py * 5.0f), 3, seed);
            streaks[static_cast<size_t>(i)] =
                valueNoise(Vec2(u * 12.0f, t * 70.0f + py * 31.0f), seed + 5U);
        }
        const float edgePx = std::min(t, 1 - t) * static_cast<float>(n) / planks;
        const float edge = std::clamp(1.6f - edgePx, 0.0f, 1.0f);
        for (int x = 0; x < n; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / n;
            const float f = (static_cast<float>(x) + 0.5f) / step;
            const size_t i = static_cast<size_t>(std::min(static_cast<int>(f), samples - 2));
            const float ft = f - static_cast<float>(i);
            const float warp = warps[i] + (warps[i + 1] - warps[i]) * ft;
            const float streak = streaks[i] + (streaks[i + 1] - streaks[i]) * ft;
            // Growth rings: a smoothed triangle wave across the plank, bent by the warp.
            const float ring = t * 9.0f + warp * 5.0f + u * 0.7f;
            const float tri = std::abs(2.0f * (ring - std::floor(ring)) - 1.0f);
            const float grain = tri * tri * (3.0f - 2.0f * tri);
            float k = 0.25f + 0.45f * grain * grain + 0.3f * streak;
            k = std::clamp(k + (tint - 0.5f) * 0.35f, 0.0f, 1.0f);
            Rgba c = mix(dark, light, k);
            // Dark seams between planks and one staggered butt joint per plank.
            const float jointPx =
                std::abs(u + joint - std::floor(u + joint) - 0.5f) * static_cast<float>(n);
            const float sm = std::max(edge, std::clamp(1.2f - jointPx, 0.0f, 1.0f));
            if (sm > 0) c = mix(c, seam, sm * 0.8f);
            raster.set(x, y, {c.r, c.g, c.b, 1});
        }
    }
    auto t = std::move(raster).toTexture("table");
    // The table reaches beyond the picture's one copy: the copies beside it are mirrored.
    t->mirroredRepeat = true;
    return t;
}

// A slab [lo, hi] x [yBottom, yTop] in local coordinates whose top edge is rounded with
// radius `bevel`; uvOf(x, z) gives the texture coordinates of a local point on the top (the
// rounded edge, the sides and the bottom take those of the top's outline).
template <class UvOf>
void slab(MeshBuilder& mb, Vec2 lo, Vec2 hi, float yBottom, float yTop, float bevel, int steps,
          const UvOf& uvOf) {
    const Vec3 outs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    // Profile from the top face's edge down to the bottom: (inset, y, outward part, up part).
    std::vector<Vec4> profile;
    for (int k = 0; k <= steps; ++k) {
        const float a = kPi / 2 * (1 - static_cast<float>(k) / static_cast<float>(steps));
        profile.push_back({bevel - bevel * std::cos(a), yTop - bevel + bevel * std::sin(a),
                           std::cos(a), std::sin(a)});
    }
    profile.push_back({0, yBottom, 1, 0});
    const Color white{1, 1, 1, 1};
    for (const Vec3& o : outs) {
        const Vec3 along = glm::cross(o, Vec3(0, 1, 0));
        // Ends of this side's edge at a given inset, in the order that winds outwards.
        auto ends = [&](float inset) {
            const Vec2 l = lo + Vec2(inset), h = hi - Vec2(inset);
            const Vec2 c = (l + h) * 0.5f, half = (h - l) * 0.5f;
            const Vec2 o2(o.x, o.z), a2(along.x, along.z);
            const Vec2 mid = c + o2 * glm::dot(glm::abs(o2), half);
            const float len = glm::dot(glm::abs(a2), half);
            return std::pair<Vec2, Vec2>{mid - a2 * len, mid + a2 * len};
        };
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            const Vec4 p0 = profile[k], p1 = profile[k + 1];
            const auto [a0, b0] = ends(p0.x);
            const auto [a1, b1] = ends(p1.x);
            const Vec3 n0 = glm::normalize(o * p0.z + Vec3(0, p0.w, 0));
            const Vec3 n1 = glm::normalize(o * p1.z + Vec3(0, p1.w, 0));
            // The vertical wall gets its own flat normal; the rounded part is smooth.
            const bool wall = k + 2 == profile.size();
            const Vec3 m0 = wall ? o : n0, m1 = wall ? o : n1;
            mb.quad(mb.vertex({a0.x, p0.y, a0.y}, m0, uvOf(a0.x, a0.y), white),
                    mb.vertex({b0.x, p0.y, b0.y}, m0, uvOf(b0.x, b0.y), white),
                    mb.vertex({b1.x, p1.y, b1.y}, m1, uvOf(b1.x, b1.y), white),
                    mb.vertex({a1.x, p1.y, a1.y}, m1, uvOf(a1.x, a1.y), white));
        }
    }
    // Top and bottom faces.
    const Vec2 tl = lo + Vec2(bevel), th = hi - Vec2(bevel);
    mb.quad(mb.vertex({tl.x, yTop, tl.y}, {0, 1, 0}, uvOf(tl.x, tl.y), white),
            mb.vertex({tl.x, yTop, th.y}, {0, 1, 0}, uvOf(tl.x, th.y), white),
            mb.vertex({th.x, yTop, th.y}, {0, 1, 0}, uvOf(th.x, th.y), white),
            mb.vertex({th.x, yTop, tl.y}, {0, 1, 0}, uvOf(th.x, tl.y), white));
    mb.quad(mb.vertex({lo.x, yBottom, lo.y}, {0, -1, 0}, uvOf(lo.x, lo.y), white),
            mb.vertex({hi.x, yBottom, lo.y}, {0, -1, 0}, uvOf(hi.x, lo.y), white),
            mb.vertex({hi.x, yBottom, hi.y}, {0, -1, 0}, uvOf(hi.x, hi.y), white),
            mb.vertex({lo.x, yBottom, hi.y}, {0, -1, 0}, uvOf(lo.x, hi.y), white));
}

std::shared_ptr<Mesh> makeBoardMesh() {
    const BoardArea a = boardArea();
    const Vec2 o(kBoardOrigin.x, kBoardOrigin.z);
    MeshBuilder mb;
    slab(mb, Vec2(a.x0, a.z0) - o, Vec2(a.x1, a.z1) - o, kBoardBottomY - kBoardOrigin.y,
         kBoardSurfaceY - kBoardOrigin.y, kBevel, 4,
         [&](float x, float z) { return boardUv(x + o.x, z + o.y); });
    return mb.build("board");
}

std::shared_ptr<Mesh> makeTableMesh() {
    MeshBuilder mb;
    // The picture covers the middle 2 kTableHalfSize; the top goes on, its picture repeated,
    // as far as the opening camera sees at any angle of its circle.
    const float h = kTableHalfSize, v = kTableViewHalfSize;
    slab(mb, Vec2(-v), Vec2(v), kTableBottomY - kBoardOrigin.y, kBoardBottomY - kBoardOrigin.y,
         0.3f, 3, [h](float x, float z) { return Vec2((x + h) / (2 * h), (h - z) / (2 * h)); });
    return mb.build("table");
}

// Pieces are modelled at their standing size and scaled down to the object scale at the end.
// `detail` 1 is the piece as seen close up; lower values have proportionally fewer segments
// round the axis and along curves, for the piece seen small.
std::shared_ptr<Mesh> makePiece(int turn, float detail = 1) {
    auto seg = [detail](int n) { return std::max(6, static_cast<int>(std::lround(n * detail))); };
    const Rgba team = (turn >= 1 && turn <= 4) ? palette::kTeam[turn - 1] : palette::kWhite;
    const Color body = toVertexColor(team);
    // The foot is nearly black, a trace of the colour left in it: seen from above it outlines
    // the piece on any colour of the board, its own included.
    const Color base = toVertexColor(darker(team, 0.66f));
    const Color collar = toVertexColor(rgb(0xf4f2ec));
    MeshBuilder mb;
    const ProfilePoint baseProfile[] = {
        {0, 0, true},    {0.46f, 0, true},    {0.5f, 0.04f},    {0.5f, 0.1f},
        {0.47f, 0.145f}, {0.4f, 0.17f, true}, {0, 0.17f, true},
    };
    mb.lathe(baseProfile, seg(18), Vec3(0), base);
    const ProfilePoint bodyProfile[] = {
        {0.33f, 0.16f, true}, {0.3f, 0.22f},         {0.26f, 0.34f}, {0.225f, 0.52f},
        {0.195f, 0.74f},      {0.175f, 0.96f, true}, {0, 0.96f},
    };
    mb.lathe(bodyProfile, seg(16), Vec3(0), body);
    const ProfilePoint collarProfile[] = {
        {0.18f, 0.95f, true}, {0.27f, 0.98f},      {0.29f, 1.03f}, {0.27f, 1.08f},
        {0.16f, 1.11f, true}, {0.13f, 1.2f, true}, {0, 1.2f},
    };
    mb.lathe(collarProfile, seg(16), Vec3(0), collar);
    switch (turn) {
        case 1: {  // ball
            std::vector<ProfilePoint> sphere;
            const float r = 0.25f, cy = 1.35f;
            const int rings = std::max(4, seg(8));
            for (int i = 0; i <= rings; ++i) {
                const float a = kPi * static_cast<float>(i) / static_cast<float>(rings);
                sphere.push_back({r * std::sin(a), cy - r * std::cos(a)});
            }
            sphere.front().r = 0;
            sphere.back().r = 0;
            mb.lathe(sphere, seg(16), Vec3(0), body);
            break;
        }
        case 2:  // cube
            mb.roundedBox(Vec3(0, 1.345f, 0), Vec3(0.205f), 0.06f, detail < 1 ? 1 : 2, body);
            break;
        case 3: {  // star
            const auto star = starPolygon(Vec2(0), 0.31f, 0.15f, 5, kPi / 2);
            mb.prism(star, Vec2(0), 1.14f, 1.36f, 1.6f, body);
            break;
        }
        default:  // ring
            mb.torus(Vec3(0, 1.3f, 0), 0.2f, 0.085f, seg(20), std::max(4, seg(8)), body);
            break;
    }
    mb.transform(1.0f / board::kPieceScale, Vec3(0));
    return mb.build("piece" + std::to_string(turn));
}

constexpr int kDieCell = 128;

// Where each value's face sits in the die texture: a 3 x 2 grid, values 1-3 on the top row.
Vec2 dieCellOrigin(int value) {
    return {static_cast<float>((value - 1) % 3) / 3.0f, static_cast<float>((value - 1) / 3) / 2.0f};
}

std::shared_ptr<Texture> makeDieTexture() {
    Raster raster(3 * kDieCell, 2 * kDieCell, rgb(0xfbf7ec));
    const float s = kDieCell;
    const Rgba pip = rgb(0x1d2230), one = rgb(0xd62d2d);
    for (int v = 1; v <= 6; ++v) {
        const Vec2 o = dieCellOrigin(v) * Vec2(3 * s, 2 * s);
        const Vec2 c = o + Vec2(s * 0.5f);
        // A soft darkening towards the rounded edges.
        raster.paint(
            o.x, o.y, o.x + s, o.y + s,
            [&](Vec2 p) { return -sdBox(p, c, Vec2(s * 0.5f)) - s * 0.06f; },
            withAlpha(rgb(0xd8cfb8), 0.6f), s * 0.08f);
        const float d = 0.25f * s;
        std::vector<Vec2> pips;
        if (v % 2 == 1) pips.push_back({0, 0});
        if (v >= 2) pips.insert(pips.end(), {{-d, -d}, {d, d}});
        if (v >= 4) pips.insert(pips.end(), {{-d, d}, {d, -d}});
        if (v == 6) pips.insert(pips.end(), {{-d, 0}, {d, 0}});
        const float r = (v == 1 ? 0.15f : 0.085f) * s;
        const Rgba col = v == 1 ? one : pip;
        for (const Vec2& q : pips) {
            const Vec2 pc = c + q;
            raster.paint(
                pc.x - r - 3, pc.y - r - 3, pc.x + r + 3, pc.y + r + 3,
                [&](Vec2 p) { return sdCircle(p, pc + Vec2(0, 1.2f), r + 1.0f); },
                withAlpha(rgb(0xffffff), 0.9f));
            raster.paint(
                pc.x - r - 2, pc.y - r - 2, pc.x + r + 2, pc.y + r + 2,
                [&](Vec2 p) { return sdCircle(p, pc, r); },
                [&](Vec2 p) {
                    return mix(lighter(col, 0.25f), col,
                               std::clamp((p.y - pc.y) / r * 0.5f + 0.7f, 0.0f, 1.0f));
                });
        }
    }
    return std::move(raster).toTexture("die");
}

// The die with edges rounded in `steps` steps.
std::shared_ptr<Mesh> makeDieMesh(int steps) {
    // roundedBox faces in order +x, -x, +y, -y, +z, -z.
    const Vec3 faceNormals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    MeshBuilder mb;
    const float inset = 1.5f / kDieCell;
    mb.roundedBox(Vec3(0), Vec3(0.5f), 0.1f, steps, Color{1, 1, 1, 1}, [&](int face, Vec2 uv) {
        const int value = dieFaceValueForLocalNormal(faceNormals[face]);
        const Vec2 cell(1.0f / 3.0f, 0.5f);
        return dieCellOrigin(value) + (Vec2(inset) + uv * (1.0f - 2.0f * inset)) * cell;
    });
    return mb.build("die");
}

std::shared_ptr<Mesh> makeDieMesh() {
    // On the board the die is some 45 pixels across, drawn again every frame it rolls (and
    // into the shadow map): there, and for its shadow, the edges are bevelled in one step.
    std::shared_ptr<Mesh> m = makeDieMesh(3);
    m->distant = makeDieMesh(1);
    m->distantBelowPx = 60;
    return m;
}

std::shared_ptr<Mesh> makeHandCursor() {
    const Color arrow = toVertexColor(rgb(0xff2e8c));
    const Color band = toVertexColor(rgb(0xffffff));
    MeshBuilder mb;
    const ProfilePoint head[] = {
        {0, 0, true}, {0.33f, 0.42f, true}, {0.36f, 0.46f}, {0.33f, 0.5f, true}, {0, 0.5f},
    };
    mb.lathe(head, 16, Vec3(0), arrow);
    const ProfilePoint rim[] = {
        {0.345f, 0.43f, true}, {0.37f, 0.45f}, {0.37f, 0.47f}, {0.345f, 0.49f, true}};
    mb.lathe(rim, 16, Vec3(0), band);
    const ProfilePoint shaft[] = {
        {0.15f, 0.48f, true}, {0.15f, 0.92f}, {0.12f, 0.99f}, {0.06f, 1.02f}, {0, 1.03f},
    };
    mb.lathe(shaft, 12, Vec3(0), arrow);
    mb.transform(1.0f / board::kPieceScale, Vec3(0));
    return mb.build("hand cursor");
}

}  // namespace

BoardArea boardArea() {
    const auto bx = boundaries(kLatticeX), bz = boundaries(kLatticeZ);
    const float cx = (bx.front() + bx.back()) / 2, cz = (bz.front() + bz.back()) / 2;
    const float half = std::max(bx.back() - bx.front(), bz.back() - bz.front()) / 2 + kRimWidth;
    return {cx - half, cx + half, cz - half, cz + half};
}

Vec2 boardUv(float x, float z) {
    static const BoardArea a = boardArea();
    return {(x - a.x0) / (a.x1 - a.x0), (a.z1 - z) / (a.z1 - a.z0)};
}

std::shared_ptr<const Mesh> boardMesh() {
    static const std::shared_ptr<const Mesh> m = makeBoardMesh();
    return m;
}

namespace {

// The picture painted when the program was built, if it is there whole, else painted now;
// `mirrored` as the painter sets it.
std::shared_ptr<const Texture> bakedOr(const char* name, int side, bool mirrored,
                                       std::shared_ptr<Texture> (*paint)()) {
    std::shared_ptr<Texture> t = readBaked(bakedFolder(), name, side, side, true);
    if (!t) return paint();
    t->mirroredRepeat = mirrored;
    return t;
}

}  // namespace

std::shared_ptr<const Texture> boardTexture() {
    static const std::shared_ptr<const Texture> t =
        makingPictures() ? bakedOr("board", kBoardTextureSize, false, makeBoardTexture)
                         : Raster::unpainted("board", kBoardTextureSize, kBoardTextureSize);
    return t;
}

std::shared_ptr<const Mesh> tableMesh() {
    static const std::shared_ptr<const Mesh> m = makeTableMesh();
    return m;
}

std::shared_ptr<const Texture> tableTexture() {
    static const std::shared_ptr<const Texture> t =
        makingPictures() ? bakedOr("table", kTableTextureSize, true, makeTableTexture)
                         : Raster::unpainted("table", kTableTextureSize, kTableTextureSize);
    return t;
}

Color teamColor(int turn) {
    if (turn < 1 || turn > 4) return {1, 1, 1, 1};
    return toColor(palette::kTeam[turn - 1]);
}

std::shared_ptr<const Mesh> pieceMesh(int turn) {
    // Seen from the overview camera a piece is some 25 pixels across, and sixteen of them
    // are most of the triangles of a frame: below 60 pixels the lighter version is drawn.
    auto withDistant = [](int turn) {
        std::shared_ptr<Mesh> m = makePiece(turn);
        m->distant = makePiece(turn, 0.45f);
        m->distantBelowPx = 60;
        return std::shared_ptr<const Mesh>(std::move(m));
    };
    static const std::array<std::shared_ptr<const Mesh>, 4> pieces{withDistant(1), withDistant(2),
                                                                   withDistant(3), withDistant(4)};
    if (turn < 1 || turn > 4) return nullptr;
    return pieces[static_cast<size_t>(turn - 1)];
}

std::shared_ptr<const Mesh> dieMesh() {
    static const std::shared_ptr<const Mesh> m = makeDieMesh();
    return m;
}

std::shared_ptr<const Texture> dieTexture() {
    static const std::shared_ptr<const Texture> t =
        makingPictures() ? makeDieTexture() : Raster::unpainted("die", 3 * kDieCell, 2 * kDieCell);
    return t;
}

int dieFaceValueForLocalNormal(Vec3 n) {
    const Vec3 a = glm::abs(n);
    if (a.y >= a.x && a.y >= a.z) return n.y >= 0 ? 1 : 6;
    if (a.z >= a.x) return n.z >= 0 ? 2 : 5;
    return n.x >= 0 ? 3 : 4;
}

Vec3 dieLocalNormalForValue(int value) {
    switch (value) {
        case 1:
            return {0, 1, 0};
        case 2:
            return {0, 0, 1};
        case 3:
            return {1, 0, 0};
        case 4:
            return {-1, 0, 0};
        case 5:
            return {0, 0, -1};
        case 6:
            return {0, -1, 0};
        default:
            return {0, 0, 0};
    }
}

int dieSensorValueForLocalNormal(Vec3 n) {
    return dieFaceValueForLocalNormal(-n);
}

int dieTopValue(Quat rotation) {
    // The local direction that the rotation takes to world up.
    return dieFaceValueForLocalNormal(glm::inverse(rotation) * Vec3(0, 1, 0));
}

std::shared_ptr<const Mesh> handCursorMesh() {
    static const std::shared_ptr<const Mesh> m = makeHandCursor();
    return m;
}

namespace {
std::shared_ptr<Mesh> makeStage() {
    MeshBuilder b;
    constexpr int rings = 16, segments = 48;
    const Color centre{1.0f, 0.95f, 0.82f, 1}, middle{0.42f, 0.47f, 0.78f, 1},
        rim{0.06f, 0.07f, 0.16f, 1};
    auto colourAt = [&](float r) {
        auto mixC = [](Color a, Color c, float t) {
            return Color{a.r + (c.r - a.r) * t, a.g + (c.g - a.g) * t, a.b + (c.b - a.b) * t, 1};
        };
        return r < 0.4f ? mixC(centre, middle, r / 0.4f)
                        : mixC(middle, rim, std::min(1.0f, (r - 0.4f) / 0.6f));
    };
    for (int side = 0; side < 2; ++side) {
        const Vec3 n(0, 0, side == 0 ? -1.0f : 1.0f);
        const uint32_t first = static_cast<uint32_t>(b.vertexCount());
        for (int ring = 0; ring <= rings; ++ring) {
            const float r = static_cast<float>(ring) / rings;
            for (int k = 0; k < segments; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / segments;
                b.vertex({r * std::cos(a), r * std::sin(a), 0}, n, {0, 0}, colourAt(r));
            }
        }
        for (int ring = 0; ring < rings; ++ring)
            for (int k = 0; k < segments; ++k) {
                const uint32_t a = first + static_cast<uint32_t>(ring * segments + k);
                const uint32_t c =
                    first + static_cast<uint32_t>(ring * segments + (k + 1) % segments);
                const uint32_t d = a + segments, e = c + segments;
                if (side == 0)
                    b.quad(a, c, e, d);
                else
                    b.quad(a, d, e, c);
            }
    }
    return b.build("stage");
}
}  // namespace

std::shared_ptr<const Mesh> stageMesh() {
    static const std::shared_ptr<const Mesh> m = makeStage();
    return m;
}

namespace {
// A flat ring (an annulus from `inner` to 1) or, with inner 0, a disc, in the x-z plane, facing up.
std::shared_ptr<Mesh> makeFlatRing(float inner, int segments, const char* name) {
    MeshBuilder b;
    const Vec3 up(0, 1, 0);
    for (int k = 0; k < segments; ++k) {
        const float a0 = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
        const float a1 = 6.2831853f * static_cast<float>(k + 1) / static_cast<float>(segments);
        const Vec3 o0(std::cos(a0), 0, std::sin(a0)), o1(std::cos(a1), 0, std::sin(a1));
        // Counter-clockwise seen from above (+y), so that the normal points up.
        const uint32_t p = b.vertex(o0, up), q = b.vertex(o1, up);
        if (inner > 0) {
            const uint32_t r = b.vertex(o1 * inner, up), s = b.vertex(o0 * inner, up);
            b.quad(p, s, r, q);
        } else {
            b.triangle(p, b.vertex(Vec3(0), up), q);
        }
    }
    return b.build(name);
}
}  // namespace

std::shared_ptr<const Mesh> burstRingMesh() {
    static const std::shared_ptr<const Mesh> m = makeFlatRing(0.72f, 40, "burst ring");
    return m;
}

std::shared_ptr<const Mesh> trailDotMesh() {
    static const std::shared_ptr<const Mesh> m = makeFlatRing(0, 20, "trail dot");
    return m;
}

}  // namespace ludo::content
