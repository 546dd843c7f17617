#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class Camera;
class DiceController;
class SceneObject;

// On the root of every piece: a tap on the piece offers it to the turn engine as the piece to
// move, by the piece object's name. Whether it may move is the turn engine's decision. A tap
// that some marked piece has a better claim to (see PieceTapReach) goes to that piece instead.
class SelectPiece : public ComponentOf<SelectPiece> {
  public:
    void onClicked() override;
};

// The rectangle, in screen pixels, that everything drawn of a piece (its body and, while
// shown, its marker) covers as the camera sees it.
Rect pieceScreenRect(const Camera& camera, const SceneObject& piece);
// The rectangle that the piece's body alone covers, without its marker.
Rect pieceBodyRect(const Camera& camera, const SceneObject& piece);

// A marked piece as the camera sees it: its body, and all that is drawn of it.
struct PieceOnScreen {
    Rect body;
    Rect drawn;
};

// Which of the pieces a tap at `p` belongs to. A tap on a body goes to its piece, whatever
// marker reaches over it (on two bodies: the one whose middle is nearer). Any other tap goes to
// the piece whose drawn rectangle it is inside or nearest to within `reachPx` (inside two: the
// one whose middle is nearer); none when every one is farther.
std::optional<size_t> nearestWithinReach(std::span<const PieceOnScreen> pieces, Vec2 p,
                                         float reachPx);

// A piece takes a tap anywhere on its visible body and within `reachDp` device-independent
// pixels (points, see pointScale) of it, where a finger that means it lands; among the marked
// pieces in reach the nearest takes it, but a tap on a piece's own body always takes that piece.
// On "DiceHand" beside the turn engine: taps that land on a piece's collider come through
// SelectPiece, the others (between pieces, beside a small one) through onFrame.
class PieceTapReach : public ComponentOf<PieceTapReach> {
  public:
    float reachDp = 48;

    // Offers the marked piece that the tap at the pointer belongs to, if there is one and a
    // person is choosing; true when a piece was offered.
    bool offerTap();
    void onFrame() override;

  private:
    DiceController* turnEngine() const;
    uint64_t offeredFrame_ = UINT64_MAX;  // the frame whose tap was already offered
    // Whether a person was choosing at the end of the last frame: only then were the marked
    // pieces on screen when the tap of this frame was made.
    bool choosingBefore_ = false;
};

}  // namespace ludo
