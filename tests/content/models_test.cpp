#include "content/models.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "content/house_ads.hpp"
#include "content/icons.hpp"
#include "content/palette.hpp"

namespace ludo::content {
namespace {

// Reads four bytes per texel, row after row, and scales them to 0..1. In a picture 3 wide, texel
// (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. Nothing is checked here: x and y must lie inside the
// picture and the pixels must be present.
Rgba pixel(const Texture& t, int x, int y) {
    const uint8_t* p =
        &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) *
                  4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The texel covering texture coordinates uv (row 0 is v = 0).
Rgba sample(const Texture& t, Vec2 uv) {
    // A coordinate of exactly 1 would land one past the last texel, so it is clamped: at a width
    // of 1024, 0.5 gives 512 and 1.0 gives 1023 instead of 1024.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(t.width)), 0, t.width - 1);
    const int y =
        std::clamp(static_cast<int>(uv.y * static_cast<float>(t.height)), 0, t.height - 1);
    return pixel(t, x, y);
}

// Takes scene coordinates, so waypoints can be passed in unchanged.
Rgba boardPixel(float x, float z) {
    return sample(*boardTexture(), boardUv(x, z));
}

// Straight-line distance in RGB with alpha left out. Channels run from 0 to 1, so a tolerance of
// 0.02 allows about five steps of 255 in a single channel.
float distance(Rgba a, Rgba b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

// Which of the four team colours and the track white a pixel is nearest to: 1..4, 0 for white.
int nearestTeam(Rgba c) {
    // White is the starting candidate and a team must be strictly nearer, so a tie goes to white,
    // or to the lower team number.
    int best = 0;
    float bestDistance = distance(c, palette::kTrackWhite);
    for (int t = 1; t <= 4; ++t) {
        const float d = distance(c, palette::kTeam[t - 1]);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

std::string describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// Returns the turn, 1..4, whose start cell this is. The 0 for other cells lets callers use the
// result as a condition.
int startOwner(int cell) {
    for (int t = 1; t <= 4; ++t)
        if (board::kColourCells[static_cast<size_t>(t - 1)].start == cell) return t;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The die

// A rotation that brings local direction n to world up.
Quat faceUp(Vec3 n) {
    const Vec3 up(0, 1, 0);
    const float d = glm::dot(n, up);
    // When n is parallel to up the cross product below is zero and cannot be normalized, so both
    // parallel cases are answered first. Pointing down needs a half turn, and any horizontal axis
    // would serve.
    if (d > 0.999f) return identityQuat();
    if (d < -0.999f) return glm::angleAxis(glm::pi<float>(), Vec3(1, 0, 0));
    // The axis is perpendicular to both directions. For n = (1, 0, 0) it is (0, 0, 1) and the
    // angle is 90 degrees, which carries x onto y.
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(n, up)));
}

TEST(Die, OppositeFacesSumToSevenAndEveryValueAppearsOnce) {
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::set<int> values;
    for (const Vec3& a : axes) {
        const int plus = dieFaceValueForLocalNormal(a), minus = dieFaceValueForLocalNormal(-a);
        EXPECT_EQ(plus + minus, 7);
        values.insert(plus);
        values.insert(minus);
    }
    // The sums alone would also accept 3 and 4 on two pairs of faces; the set shows that all six
    // values occur.
    EXPECT_EQ(values, (std::set<int>{1, 2, 3, 4, 5, 6}));
    for (int v = 1; v <= 6; ++v) {
        EXPECT_EQ(dieFaceValueForLocalNormal(dieLocalNormalForValue(v)), v);
        // The sensor on the face lying on the board reports the face on top.
        EXPECT_EQ(dieSensorValueForLocalNormal(-dieLocalNormalForValue(v)), v);
    }
}

TEST(Die, TopValueForEachFaceUpOrientation) {
    for (int v = 1; v <= 6; ++v) {
        const Vec3 n = dieLocalNormalForValue(v);
        for (float yaw : {0.0f, 37.0f, 90.0f, 200.0f}) {
            // Any turn about the vertical keeps the same face on top; so does a small tilt.
            const Quat q = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * faceUp(n);
            EXPECT_EQ(dieTopValue(q), v) << "value " << v << " yaw " << yaw;
            // A 30 degree tilt leaves the top face's normal with a height of about 0.87, while no
            // other face rises above 0.5. The answer would only become unclear from 45 degrees on.
            const Quat tilted =
                glm::angleAxis(glm::radians(30.0f), glm::normalize(Vec3(1, 0, 0.4f))) * q;
            EXPECT_EQ(dieTopValue(tilted), v) << "value " << v << " yaw " << yaw << " tilted";
            // The face pointing down is the sensor's face: it reports the top value.
            const Vec3 down = glm::inverse(q) * Vec3(0, -1, 0);
            // The inverse rotation expresses world down in the die's own frame, which is the frame
            // the sensor function works in.
            EXPECT_EQ(dieSensorValueForLocalNormal(down), v);
        }
    }
    // Rotations written as Euler angles, checked against the face normals turned into the world.
    for (Vec3 e :
         {Vec3(90, 0, 0), Vec3(0, 0, 90), Vec3(180, 0, 0), Vec3(0, 0, -90), Vec3(-90, 0, 0)}) {
        const Quat q = eulerToQuat(e);
        // Finds the top face by brute force: every face normal is turned into the world and the
        // highest wins. Starting at -2, below any unit vector's height, means the first face is
        // always taken.
        int best = 0;
        float bestY = -2;
        for (int v = 1; v <= 6; ++v) {
            const float y = (q * dieLocalNormalForValue(v)).y;
            if (y > bestY) {
                bestY = y;
                best = v;
            }
        }
        EXPECT_EQ(dieTopValue(q), best) << e.x << " " << e.y << " " << e.z;
    }
}

// Counts the pips the die mesh shows on each face: the texels its flat face region maps to,
// split into blobs of pip-coloured pixels.
int countPips(const Texture& tex, Vec2 uvLo, Vec2 uvHi) {
    // Rounding inwards keeps only texels that lie wholly inside the rectangle, so a neighbouring
    // face's picture is not counted. x1 and y1 are exclusive. The corners must be in order, since
    // an inverted rectangle would give a meaningless size for the buffer below.
    const int x0 = static_cast<int>(std::ceil(uvLo.x * static_cast<float>(tex.width)));
    const int x1 = static_cast<int>(std::floor(uvHi.x * static_cast<float>(tex.width)));
    const int y0 = static_cast<int>(std::ceil(uvLo.y * static_cast<float>(tex.height)));
    const int y1 = static_cast<int>(std::floor(uvHi.y * static_cast<float>(tex.height)));
    // A pip is either dark or red. The second test is for bright reds: (1.0, 0.39, 0.39) has a
    // luminance of about 0.57 and would fail the first.
    auto isPip = [&](int x, int y) {
        const Rgba c = pixel(tex, x, y);
        const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        return lum < 0.45f || (c.r > 0.6f && c.g < 0.4f);
    };
    // One flag per texel of the rectangle, indexed from its own corner (x0, y0) and not from the
    // picture's.
    std::vector<char> seen(static_cast<size_t>((x1 - x0) * (y1 - y0)), 0);
    int blobs = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (seen[static_cast<size_t>((y - y0) * (x1 - x0) + (x - x0))] || !isPip(x, y))
                continue;
            int size = 0;
            // Flood fill with an explicit stack over the four direct neighbours, so two pips that
            // touch only at a corner remain separate blobs.
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[static_cast<size_t>((y - y0) * (x1 - x0) + (x - x0))] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++size;
                const int nx[] = {px + 1, px - 1, px, px};
                const int ny[] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    // Neighbours outside the rectangle are dropped before the flag is looked up,
                    // since their index would fall outside the buffer or in another row.
                    if (nx[k] < x0 || nx[k] >= x1 || ny[k] < y0 || ny[k] >= y1) continue;
                    char& s = seen[static_cast<size_t>((ny[k] - y0) * (x1 - x0) + (nx[k] - x0))];
                    if (s || !isPip(nx[k], ny[k])) continue;
                    // Marked when pushed and not when popped, so a texel enters the stack once and
                    // size counts it once.
                    s = 1;
                    stack.push_back({nx[k], ny[k]});
                }
            }
            // Blobs of 12 texels or fewer are ignored as specks, so a pip must cover at least 13
            // texels to be counted.
            if (size > 12) ++blobs;
        }
    }
    return blobs;
}

TEST(Die, EachFaceOfTheMeshShowsItsValueInPips) {
    // The die as seen close, and the simpler one drawn while it is small on the screen.
    ASSERT_TRUE(dieMesh()->distant);
    for (const Mesh* m : {dieMesh().get(), dieMesh()->distant.get()})
        for (int v = 1; v <= 6; ++v) {
            const Mesh& mesh = *m;
            const Texture& tex = *dieTexture();
            const Vec3 n = dieLocalNormalForValue(v);
            // Both start outside 0..1 on the wrong side, so the first matching vertex sets them.
            Vec2 lo(2), hi(-1);
            int flat = 0;
            for (const Vertex& vx : mesh.vertices) {
                // Keeps normals within about a quarter of a degree of the face direction, which
                // leaves out the vertices of rounded edges and corners.
                if (glm::dot(vx.normal, n) < 0.99999f) continue;
                lo = glm::min(lo, vx.uv);
                hi = glm::max(hi, vx.uv);
                ++flat;
            }
            // Must stop the test here: with no flat vertex lo would still be greater than hi, and
            // countPips needs them in order.
            ASSERT_GE(flat, 4) << "face " << v << " has no flat part";
            EXPECT_EQ(countPips(tex, lo, hi), v)
                << "face with normal " << n.x << "," << n.y << "," << n.z;
            // The face sits on the cube's surface.
            for (const Vertex& vx : mesh.vertices) {
                if (glm::dot(vx.normal, n) >= 0.99999f) {
                    // The distance along the normal is half the edge of a unit cube centred on the
                    // origin.
                    EXPECT_NEAR(glm::dot(vx.position, n), 0.5f, 1e-5f);
                }
            }
        }
}

// ---------------------------------------------------------------------------------------------
// Mesh sanity, for every mesh

struct MeshCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // A function and not a mesh, so nothing is built while the tests are being registered, only
    // when the case runs.
    std::function<std::shared_ptr<const Mesh>()> make;
    // The texture coordinates it may use: 0..1 unless its picture repeats.
    float uvLo = 0, uvHi = 1;
};

class MeshValidity : public ::testing::TestWithParam<MeshCase> {};

// The assertions on the indices come first because the triangle loop reads three at a time and
// uses them without further checks.
TEST_P(MeshValidity, IndicesNormalsAndWindingAreConsistent) {
    const auto mesh = GetParam().make();
    ASSERT_TRUE(mesh);
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    // Small enough for the software renderer.
    EXPECT_LE(mesh->indices.size() / 3, 2000u);
    for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
    for (const Vertex& v : mesh->vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                    std::isfinite(v.position.z));
        const float lo = GetParam().uvLo, hi = GetParam().uvHi;
        EXPECT_TRUE(v.uv.x >= lo && v.uv.x <= hi && v.uv.y >= lo && v.uv.y <= hi)
            << v.uv.x << " " << v.uv.y;
    }
    int inconsistent = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Vertex& a = mesh->vertices[mesh->indices[t]];
        const Vertex& b = mesh->vertices[mesh->indices[t + 1]];
        const Vertex& c = mesh->vertices[mesh->indices[t + 2]];
        // The cross product of two edges points to the side from which the triangle appears
        // counter-clockwise, and its length is twice the area, so a collapsed triangle gives
        // nearly zero.
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::length(face), 1e-10f) << "degenerate triangle " << t / 3;
        // The three vertex normals are added because on a smooth surface each one leans its own
        // way; their sum stands for the side the triangle should face. A result of exactly zero
        // counts as wrong too.
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inconsistent;
    }
    EXPECT_EQ(inconsistent, 0) << "triangles wound against their normals";
}

// The table's limits lie evenly about 0.5. With a picture half size of 10 and a view half size of
// 30, they would be (10 - 30) / 20 = -1 and (10 + 30) / 20 = 2. The distant meshes are listed
// separately because a check of the main mesh does not reach them.
INSTANTIATE_TEST_SUITE_P(
    AllMeshes, MeshValidity,
    ::testing::Values(MeshCase{"board", [] { return boardMesh(); }},
                      // The table goes on past its picture, which repeats mirrored.
                      MeshCase{"table", [] { return tableMesh(); },
                               (kTableHalfSize - kTableViewHalfSize) / (2 * kTableHalfSize),
                               (kTableHalfSize + kTableViewHalfSize) / (2 * kTableHalfSize)},
                      MeshCase{"burst_ring", [] { return burstRingMesh(); }},
                      MeshCase{"trail_dot", [] { return trailDotMesh(); }},
                      MeshCase{"die", [] { return dieMesh(); }},
                      MeshCase{"die_distant", [] { return dieMesh()->distant; }},
                      MeshCase{"blue_distant", [] { return pieceMesh(1)->distant; }},
                      MeshCase{"cursor", [] { return handCursorMesh(); }},
                      MeshCase{"blue", [] { return pieceMesh(1); }},
                      MeshCase{"red", [] { return pieceMesh(2); }},
                      MeshCase{"yellow", [] { return pieceMesh(3); }},
                      MeshCase{"green", [] { return pieceMesh(4); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts inside out, so the first vertex replaces both corners. A mesh without vertices would stay
// that way.
struct Bounds {
    Vec3 lo{1e9f}, hi{-1e9f};
};
Bounds boundsOf(const Mesh& m) {
    Bounds b;
    for (const Vertex& v : m.vertices) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}

TEST(Meshes, SizesAndPlacement) {
    const Bounds die = boundsOf(*dieMesh());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(die.lo[k], -0.5f, 1e-5f);
        EXPECT_NEAR(die.hi[k], 0.5f, 1e-5f);
    }
    for (int t = 1; t <= 4; ++t) {
        const Bounds p = boundsOf(*pieceMesh(t));
        // The mesh is in its own units; multiplied by this scale it is in scene units, where a
        // piece is about 1 wide and more than 1.3 high.
        const float s = board::kPieceScale;
        EXPECT_NEAR(p.lo.y, 0.0f, 1e-6f) << t;
        EXPECT_NEAR((p.hi.x - p.lo.x) * s, 1.0f, 0.05f) << t;
        EXPECT_NEAR((p.hi.z - p.lo.z) * s, 1.0f, 0.05f) << t;
        EXPECT_GT(p.hi.y * s, 1.3f) << t;
        // Compared without the scale, as kPieceMeshHeight is in mesh units.
        EXPECT_LE(p.hi.y, kPieceMeshHeight + 1e-4f) << t;
        // Centred on its axis, so it stands on the waypoint.
        EXPECT_NEAR(p.lo.x + p.hi.x, 0.0f, 1e-3f) << t;
        EXPECT_NEAR(p.lo.z + p.hi.z, 0.0f, 1e-3f) << t;
    }
    // Turns outside 1..4 give a null pointer, so callers must not dereference the result for an
    // unchecked turn.
    EXPECT_EQ(pieceMesh(0), nullptr);
    EXPECT_EQ(pieceMesh(5), nullptr);

    const Bounds cursor = boundsOf(*handCursorMesh());
    EXPECT_NEAR(cursor.lo.y, 0.0f, 1e-6f);
    EXPECT_GT(cursor.hi.y, 0.1f);

    // The board's top lies just under the pieces' height and over its whole area; the table
    // starts where the board ends.
    const Bounds boardB = boundsOf(*boardMesh());
    // Board and table vertices are relative to kBoardOrigin, so the origin is added before
    // comparing with scene heights and areas.
    EXPECT_NEAR(boardB.hi.y + kBoardOrigin.y, kBoardSurfaceY, 1e-4f);
    EXPECT_LT(kBoardSurfaceY, board::kBoardY);
    EXPECT_GT(kBoardSurfaceY, board::kGoalY - 0.1f);
    EXPECT_NEAR(boardB.lo.y + kBoardOrigin.y, kBoardBottomY, 1e-4f);
    const BoardArea area = boardArea();
    EXPECT_NEAR(boardB.lo.x + kBoardOrigin.x, area.x0, 1e-4f);
    EXPECT_NEAR(boardB.hi.x + kBoardOrigin.x, area.x1, 1e-4f);
    EXPECT_NEAR(boardB.lo.z + kBoardOrigin.z, area.z0, 1e-4f);
    EXPECT_NEAR(boardB.hi.z + kBoardOrigin.z, area.z1, 1e-4f);
    // Two opposite colours, with different piece numbers. Entry 0 is included, so a home slot of
    // each is checked along with the path.
    for (const auto& path : {board::pathFor(1, 1), board::pathFor(3, 4)}) {
        for (const Vec3& w : path) {
            // Half a unit is half the width of a piece as measured above, so a piece standing on
            // any of these points does not reach over the edge.
            EXPECT_GT(w.x, area.x0 + 0.5f);
            EXPECT_LT(w.x, area.x1 - 0.5f);
            EXPECT_GT(w.z, area.z0 + 0.5f);
            EXPECT_LT(w.z, area.z1 - 0.5f);
        }
    }
    const Bounds table = boundsOf(*tableMesh());
    // The table's top is level with the underside of the board, so there is neither a gap nor an
    // overlap.
    EXPECT_NEAR(table.hi.y + kBoardOrigin.y, kBoardBottomY, 1e-4f);
    EXPECT_NEAR(table.lo.y + kBoardOrigin.y, kTableBottomY, 1e-4f);
    EXPECT_LT(table.lo.x, boardB.lo.x - 5);
    EXPECT_GT(table.hi.z, boardB.hi.z + 5);
}

// The board's top face samples the texture at boardUv of its own scene position, so the
// texture's cells land on the waypoints.
TEST(Meshes, BoardTopIsMappedByBoardUv) {
    int top = 0;
    for (const Vertex& v : boardMesh()->vertices) {
        // Only the top face is mapped this way; the sides and any slanted edge are skipped.
        if (v.normal.y < 0.99999f) continue;
        const Vec3 w = v.position + kBoardOrigin;
        const Vec2 uv = boardUv(w.x, w.z);
        EXPECT_NEAR(v.uv.x, uv.x, 1e-5f);
        EXPECT_NEAR(v.uv.y, uv.y, 1e-5f);
        ++top;
    }
    // Without this the test would pass on a mesh with no upward face, since the loop would have
    // compared nothing.
    EXPECT_GE(top, 4);
}

TEST(Meshes, PiecesAreMostlyTheirTeamColour) {
    for (int t = 1; t <= 4; ++t) {
        std::map<std::tuple<float, float, float>, int> counts;
        // Colours are grouped by exact value, so vertices that differ even slightly in shade fall
        // into separate groups. The largest group has to be the team colour, though it need not
        // hold more than half of the vertices.
        for (const Vertex& v : pieceMesh(t)->vertices) ++counts[{v.color.r, v.color.g, v.color.b}];
        const auto most =
            std::max_element(counts.begin(), counts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const Color c = teamColor(t);
        EXPECT_EQ(most->first, std::make_tuple(c.r, c.g, c.b)) << t;
    }
}

// ---------------------------------------------------------------------------------------------
// The board picture

TEST(BoardTexture, TrackCellsAreWhiteExceptTheMarkedOnes) {
    const Texture& tex = *boardTexture();
    // Stops here if the pixels are missing, because the reads below do not check for that.
    ASSERT_EQ(tex.pixels.size(), static_cast<size_t>(tex.width * tex.height * 4));
    for (int cell = 1; cell <= 76; ++cell) {
        // The numbers 1..76 also cover cells that are not on the track, and those are passed over.
        if (!board::isTrackCell(cell)) continue;
        const Vec3 w = *board::cellPosition(cell);
        const Rgba centre = boardPixel(w.x, w.z);
        // Off the centre, beside the star, the cell shows its ground colour.
        const Rgba side = boardPixel(w.x + 0.45f, w.z + 0.45f);
        const int owner = startOwner(cell);
        if (owner) {
            // The sample is taken 0.45 from the centre along both axes, which is still inside a
            // cell about 1.25 wide.
            EXPECT_LT(distance(side, palette::kTeam[owner - 1]), 0.02f)
                << "start cell " << cell << " " << describe(side);
        } else {
            EXPECT_LT(distance(side, palette::kTrackWhite), 0.02f)
                << "cell " << cell << " " << describe(side);
        }
        // A start cell has its team's ground and every other track cell has white. The mark on a
        // safe cell has to stand out from that ground, not from white in particular.
        const Rgba ground = owner ? palette::kTeam[owner - 1] : palette::kTrackWhite;
        if (board::isSafeCell(cell)) {
            EXPECT_GT(distance(centre, ground), 0.1f) << "safe cell " << cell << " is not marked";
        } else {
            EXPECT_LT(distance(centre, ground), 0.02f)
                << "cell " << cell << " " << describe(centre);
        }
    }
}

TEST(BoardTexture, HomeColumnsGoalsAndYardsShowTheirColour) {
    for (int t = 1; t <= 4; ++t) {
        const auto path = board::pathFor(t, 1);
        // Scores 52 to 56 are the home column and 57 is the goal, which is checked below with the
        // looser nearest-colour test.
        for (int s = 52; s <= 56; ++s) {
            const Vec3 w = path[static_cast<size_t>(s)];
            const Rgba c = boardPixel(w.x, w.z);
            EXPECT_LT(distance(c, palette::kTeam[t - 1]), 0.02f)
                << "turn " << t << " score " << s << " " << describe(c);
        }
        const Vec3 goal = path[57];
        EXPECT_EQ(nearestTeam(boardPixel(goal.x, goal.z)), t) << "goal of " << t;
        // The four spread places of a full goal stay on the colour's triangle.
        for (const Vec2& o : board::spreadOffsets(4))
            EXPECT_EQ(nearestTeam(boardPixel(goal.x + o.x, goal.z + o.y)), t) << "goal of " << t;
        // Yard: white circles at the slots on the colour's ground.
        Vec2 mid(0);
        for (int k = 1; k <= 4; ++k) {
            const Vec3 slot = *board::homeSlot(t, k);
            EXPECT_LT(distance(boardPixel(slot.x, slot.z), palette::kWhite), 0.02f)
                << t << " slot " << k;
            // Each slot adds a quarter of its position, so after four rounds mid is the point
            // between the circles, where the yard's ground colour shows.
            mid += Vec2(slot.x, slot.z) * 0.25f;
        }
        EXPECT_EQ(nearestTeam(boardPixel(mid.x, mid.y)), t) << "yard of " << t;
    }
}

// The lines between cells follow the lattice's unequal spacing: halfway between two
// neighbouring waypoints there is a dark line, and a quarter of the way there is none (looked
// for beside the cell's middle, away from a star).
TEST(BoardTexture, CellLinesLieHalfwayBetweenNeighbouringWaypoints) {
    const Rgba line = palette::kCellLine;
    for (int t = 1; t <= 4; ++t) {
        const auto path = board::pathFor(t, 1);
        // Ends with the step from 55 to 56, so the step into the goal is not examined.
        for (int s = 1; s < 56; ++s) {
            const Vec3 a = path[static_cast<size_t>(s)], b = path[static_cast<size_t>(s + 1)];
            if (a.x != b.x && a.z != b.z)
                continue;  // the diagonal steps across the centre's corners
            // The cross product with up gives the horizontal direction at right angles to the
            // step. Blue's 52 to 53 runs from z 216 to 214.72, so side is +0.4 in x, the line is
            // looked for at z 215.36 and the clear spot at z 215.68.
            const Vec3 side = glm::normalize(glm::cross(b - a, Vec3(0, 1, 0))) * 0.4f;
            const Vec3 mid = (a + b) * 0.5f, quarter = a + (b - a) * 0.25f + side;
            EXPECT_LT(distance(boardPixel(mid.x, mid.z), line), 0.15f)
                << "turn " << t << " between " << s << " and " << s + 1;
            // The two limits, 0.15 and 0.4, are far apart, so a blurred texel cannot count as both
            // line and ground.
            EXPECT_GT(distance(boardPixel(quarter.x, quarter.z), line), 0.4f)
                << "turn " << t << " step " << s;
        }
    }
}

TEST(BoardTexture, UvCoversTheBoardArea) {
    const BoardArea a = boardArea();
    // The picture's origin is the corner with the smallest x and the largest z: u grows with x,
    // while v grows as z falls.
    EXPECT_NEAR(boardUv(a.x0, a.z1).x, 0.0f, 1e-6f);
    EXPECT_NEAR(boardUv(a.x0, a.z1).y, 0.0f, 1e-6f);
    EXPECT_NEAR(boardUv(a.x1, a.z0).x, 1.0f, 1e-5f);
    EXPECT_NEAR(boardUv(a.x1, a.z0).y, 1.0f, 1e-5f);
    // Square, so the picture is not stretched.
    EXPECT_NEAR(a.x1 - a.x0, a.z1 - a.z0, 1e-4f);
}

TEST(TableTexture, IsOpaqueWood) {
    const Texture& t = *tableTexture();
    ASSERT_EQ(t.pixels.size(), static_cast<size_t>(t.width * t.height * 4));
    // Each starts at the far end of its range, so the first sample replaces them.
    float minLum = 1, maxLum = 0;
    // Samples one texel in 35, which is enough to show the grain without visiting the whole
    // picture.
    for (int y = 0; y < t.height; y += 7) {
        for (int x = 0; x < t.width; x += 5) {
            const Rgba c = pixel(t, x, y);
            // Exact equality holds because a byte of 255 divided by 255 is exactly 1.
            EXPECT_EQ(c.a, 1.0f);
            EXPECT_GT(c.r, c.b);  // warm brown
            const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            minLum = std::min(minLum, lum);
            maxLum = std::max(maxLum, lum);
        }
    }
    EXPECT_GT(maxLum - minLum, 0.15f) << "no grain";
}

// ---------------------------------------------------------------------------------------------
// Icons

// The pictures made here come with their mip levels averaged and their opacity known, so the
// first frame does not make them; a level is the rounded 2 x 2 average, an odd edge used twice.
TEST(Pictures, ComeReadyForUpload) {
    for (auto tex : {boardTexture(), tableTexture()}) {
        SCOPED_TRACE(tex->name);
        ASSERT_TRUE(tex->mipmaps);
        int w = tex->width, h = tex->height, levels = 0;
        // Each level halves both sides, rounding down but never below 1, until 1 x 1 is reached. A
        // side of 1024 gives ten levels and a side of 512 gives nine. The full-size picture is not
        // among them.
        while (w > 1 || h > 1) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            ASSERT_LT(static_cast<size_t>(levels), tex->mipLevels.size());
            EXPECT_EQ(tex->mipLevels[static_cast<size_t>(levels)].size(),
                      static_cast<size_t>(w * h * 4));
            ++levels;
        }
        // The loop shows that no level is missing, and this shows that there are none beyond 1 x
        // 1.
        EXPECT_EQ(tex->mipLevels.size(), static_cast<size_t>(levels));
        EXPECT_EQ(tex->translucent, 0) << "board and table are opaque";
    }
    // 3 x 2: the first column pair averages, the odd last column is used with itself.
    Texture t;
    t.width = 3;
    t.height = 2;
    t.pixels = {0,  0, 0, 255, 100, 0, 0, 255, 40, 0, 0, 255,
                10, 0, 0, 255, 30,  0, 0, 255, 60, 0, 0, 100};
    prepareForUpload(t);
    ASSERT_EQ(t.mipLevels.size(), 1u);  // 3 x 2 -> 1 x 1
    // The reds 0, 100, 10 and 30 add up to 140; with 2 added for rounding, the integer division by
    // 4 gives 35.
    EXPECT_EQ(t.mipLevels[0][0], (0 + 100 + 10 + 30 + 2) / 4);
    // The last texel of the picture has an alpha of 100, yet the level stays at 255, so the
    // average takes in only the first two columns.
    EXPECT_EQ(t.mipLevels[0][3], 255);
    // That one texel with alpha 100 is enough to mark the whole picture as translucent.
    EXPECT_EQ(t.translucent, 1);
}

// The pictures a later frame shows first (the interface's icons, an interstitial advert's) come
// with their opacity known but without their smaller levels, which the renderer averages as it
// sends them: until then each holds its own pixels alone.
TEST(Pictures, LaterOnesWaitForTheirLevels) {
    std::vector<std::shared_ptr<const Texture>> later;
    for (const auto& [name, tex] : icons()) later.push_back(tex);
    later.push_back(houseAd(AdFormat::Interstitial, 0).picture);
    for (const auto& tex : later) {
        ASSERT_TRUE(tex);
        SCOPED_TRACE(tex->name);
        EXPECT_TRUE(tex->mipmaps);
        EXPECT_TRUE(tex->mipLevels.empty());
        EXPECT_EQ(tex->pixels.size(), static_cast<size_t>(tex->width * tex->height * 4));
        EXPECT_NE(tex->translucent, -1) << "opacity not known";
    }
}

TEST(Icons, EveryNameOnceWithAValidPicture) {
    const std::set<std::string> expected{
        "dice1",    "dice2",      "dice3",     "dice4",    "dice5",     "dice6",
        "settings", "sound",      "sound_off", "music",    "music_off", "trophy",
        "star",     "home",       "restart",   "play",     "info",      "button",
        "panel",    "icon_human", "icon_cpu",  "icon_none"};
    std::set<std::string> names;
    for (const auto& [name, tex] : icons()) {
        ASSERT_TRUE(tex) << name;
        // insert reports false when the name is already in the set. The comparison at the end then
        // finds missing and unexpected names.
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_EQ(tex->name, name);
        EXPECT_EQ(tex->width, tex->height) << name;
        EXPECT_TRUE(tex->width == kIconSize || tex->width == kPanelSize) << name;
        // Has to hold before the corner and middle texels below are read.
        ASSERT_EQ(tex->pixels.size(), static_cast<size_t>(tex->width * tex->height * 4)) << name;
        // Transparent corners, an opaque middle.
        EXPECT_EQ(pixel(*tex, 0, 0).a, 0.0f) << name;
        EXPECT_EQ(pixel(*tex, tex->width - 1, tex->height - 1).a, 0.0f) << name;
        EXPECT_GT(pixel(*tex, tex->width / 2, tex->height / 2 + tex->height / 8).a, 0.9f) << name;
    }
    EXPECT_EQ(names, expected);
}

TEST(Icons, OnAndOffVariantsDiffer) {
    std::map<std::string, std::shared_ptr<const Texture>> byName;
    for (const auto& [name, tex] : icons()) byName[name] = tex;
    for (const char* base : {"sound", "music"}) {
        const Texture& on = *byName.at(base);
        const Texture& off = *byName.at(std::string(base) + "_off");
        // Counts pixels whose red, green and blue differences add up to more than 60. The bytes
        // are widened to int before subtracting, so a negative difference is handled correctly.
        size_t differing = 0;
        for (size_t i = 0; i < on.pixels.size(); i += 4)
            if (std::abs(on.pixels[i] - off.pixels[i]) +
                    std::abs(on.pixels[i + 1] - off.pixels[i + 1]) +
                    std::abs(on.pixels[i + 2] - off.pixels[i + 2]) >
                60)
                ++differing;
        // Dividing by 4 turns bytes into pixels and by 10 takes a tenth of them, so a small change
        // in a corner would not be enough to tell the two states apart.
        EXPECT_GT(differing, on.pixels.size() / 4 / 10) << base;
    }
}

// Dice icons show their number of pips.
TEST(Icons, DiceFacesCountTheirPips) {
    std::map<std::string, std::shared_ptr<const Texture>> byName;
    for (const auto& [name, tex] : icons()) byName[name] = tex;
    for (int v = 1; v <= 6; ++v) {
        const Texture& t = *byName.at("dice" + std::to_string(v));
        // Pips are recognised by colour without regard to alpha, so only the middle 70 percent is
        // searched, away from the transparent corners and the rim.
        EXPECT_EQ(countPips(t, Vec2(0.15f), Vec2(0.85f)), v) << v;
    }
}

}  // namespace
}  // namespace ludo::content
