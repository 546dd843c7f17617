#pragma once
// The die that the turn engine clones for every throw, the invisible walls that keep it on the
// board, and where and how hard it is thrown.
#include "board/board_geometry.hpp"
#include "platform/math.hpp"

namespace ludo {
class Engine;
class SceneObject;
}  // namespace ludo

namespace ludo::scenes {

// Edge length of the die in scene units; a piece is about 1.0 wide.
inline constexpr float kDieEdge = 1.1f;

// The throw, as set on "DiceHand" and its turn engine: the die appears over blue's arm near the
// board's edge, higher than a standing piece, and is lobbed up the arm towards the middle. It
// never crosses a yard, where it would cut through the waiting pieces (it ignores them), and
// comes to rest on the arms or the centre: in 10,000 throws none rested on a yard, 99 % within
// 2.1 units of the middle, the values as fair as before. The force acts for one physics
// substep (1/60 s) on a die of mass 1: it leaves at 7.5 units/s up the arm and 3.3 units/s
// up, is still in the air when its spin ends after half a second, and rests some 1.9 s after
// the throw.
inline constexpr Vec3 kDiceHandPosition{board::kBoardCentre.x, 144.6f, 216.5f};
inline constexpr Vec3 kThrowDirection{0.0f, 2.0f, -4.5f};
inline constexpr int kThrowSpeed = 100;

// Height of the walls above the board's top.
inline constexpr float kWallHeight = 3.0f;

// A template object "Dice": a body with a box collider, the textured die mesh, an audio source,
// the spin, the contact sound, the sound settings, and six face sensors (children "Side1" to
// "Side6", named by the value each reports). Each sensor is a thin trigger box on the middle of
// its face that reports the number on the opposite face, which is on top while the sensor's face
// lies on the board.
SceneObject& makeDieTemplate(Engine& engine);

// Four solid walls without a picture along the board's edges, from the table up to kWallHeight
// above the board, so that a die always comes to rest on the board.
void addTableWalls(Engine& engine);

// The board's solid box (its playing surface down to its underside) on `board`, and the table's
// (the board's underside down to the table's bottom, the table's whole width) on `table`; both
// objects stand at the board's origin.
void addBoardCollider(SceneObject& board);
void addTableCollider(SceneObject& table);

}  // namespace ludo::scenes
