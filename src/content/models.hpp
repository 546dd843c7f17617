#pragma once
// The game's 3D content, made in code: the board and the table under it, the pieces, the die and
// the marker over a movable piece. Each asset is generated once per process on first use and
// shared (the returned objects are immutable).
//
// Conventions shared by every mesh here:
// - Triangles are wound so that cross(b - a, c - a) points out of the surface, the same way as
//   the vertex normals.
// - Colour comes from the vertex colours; meshes without a texture are meant for a
//   MeshRenderer with color white (it multiplies) and no texture. The board, table and die are
//   textured and have white vertex colours.
// - Textures are RGBA8 with straight alpha; row 0 of `pixels` is v = 0.
// - The board and the table are modelled in local coordinates around the board's centre point
//   kBoardOrigin: give their objects that position, no rotation and scale 1.
#include <memory>

#include "board/board_geometry.hpp"
#include "platform/math.hpp"
#include "platform/render.hpp"

namespace ludo::content {

inline constexpr Vec3 kBoardOrigin = board::kBoardCentre;

// The board's top surface lies a hair under the pieces' height (141.6), so that a piece on a
// waypoint stands on it. Heights in scene units.
inline constexpr float kBoardSurfaceY = 141.55f;
inline constexpr float kBoardBottomY = 141.0f;  // also the table's top
inline constexpr float kTableBottomY = 140.0f;

// The square the board texture covers (and the board slab's outline), in scene x and z.
struct BoardArea {
    float x0, x1, z0, z1;
};
BoardArea boardArea();
// Texture coordinates of a scene point (x, z) on the board's top: u grows with x, v grows
// towards -z (row 0 of the picture is the +z edge, blue's side).
Vec2 boardUv(float x, float z);

std::shared_ptr<const Mesh> boardMesh();
std::shared_ptr<const Texture> boardTexture();

// Half size of the table top around kBoardOrigin (x and z) that the table's picture covers
// and its collider spans; the table mesh reaches on to kTableViewHalfSize, its picture
// mirrored beyond the middle copy, so that no view of the opening sees past it.
inline constexpr float kTableHalfSize = 30.0f;
inline constexpr float kTableViewHalfSize = 120.0f;
std::shared_ptr<const Mesh> tableMesh();
std::shared_ptr<const Texture> tableTexture();

// The participants' colours by turn number (1 blue, 2 red, 3 yellow, 4 green); white for others.
Color teamColor(int turn);

// A piece of colour `turn`. Each colour has its own head so that the colours can be told apart
// by shape: blue a ball, red a cube, yellow a star, green a ring. Modelled for an object scale
// of board::kPieceScale: 1/6 of the standing size (1.0 wide, about 1.6 tall), base at y = 0,
// centred on the y axis. Coloured by vertex colours.
std::shared_ptr<const Mesh> pieceMesh(int turn);
// Height of a piece mesh's top (before scaling), for placing the hand cursor above it.
inline constexpr float kPieceMeshHeight = 1.6f / 6.0f;

// A unit-edge die (-0.5..0.5) with rounded edges, textured with dieTexture(); the pips on the
// face with outward local normal n number dieFaceValueForLocalNormal(n).
std::shared_ptr<const Mesh> dieMesh();
std::shared_ptr<const Texture> dieTexture();
// Pip count of the face whose outward normal is nearest to local direction n (opposite faces
// sum to 7): +y 1, +z 2, +x 3, -x 4, -z 5, -y 6.
int dieFaceValueForLocalNormal(Vec3 n);
// Outward local normal of the face showing `value` (1..6); (0, 0, 0) otherwise.
Vec3 dieLocalNormalForValue(int value);
// What a face sensor at local normal n reports: the value of the face opposite it, which is
// the one showing up while the sensor's face lies on the board.
int dieSensorValueForLocalNormal(Vec3 n);
// The value on top of a die with this world rotation: the face whose world normal points most
// nearly up (+y).
int dieTopValue(Quat rotation);

// The marker over a movable piece: a downward arrow, tip at the local origin, pointing to -y,
// about 0.17 tall and 0.12 wide before scaling (1.0 by 0.74 under the piece's scale of 6). Meant
// as a child of a piece at a local height a little above kPieceMeshHeight. Vertex-coloured.
std::shared_ptr<const Mesh> handCursorMesh();

// Flat shapes in the x-z plane around the local origin, facing up, radius 1, white: a ring
// (from 0.72 out) that marks a capture, and a disc for the trail a beaten piece leaves.
std::shared_ptr<const Mesh> burstRingMesh();
std::shared_ptr<const Mesh> trailDotMesh();

// A round stage for showing one piece up close: a unit disc in the local x-y plane, seen from
// both sides, lit warm in the middle and fading to the night blue of the menu at its rim.
// Vertex-coloured, meant to be drawn unlit.
std::shared_ptr<const Mesh> stageMesh();

}  // namespace ludo::content
