/*
 * Turns a tap into the choice of a piece for the turn engine. A tap on a collider enters through
 * onClicked, any other press through onFrame, and both lead to offerTap. That projects the marked
 * pieces of the colour on turn to screen rectangles, lets nearestWithinReach pick one and passes
 * its name to SelectPieceToMove. The frame number kept in offeredFrame_ stops onFrame from
 * offering a tap that onClicked already handled in that frame.
 */
#include "engine/select_piece.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/overlay.hpp"
#include "platform/render.hpp"

namespace ludo {

void SelectPiece::onClicked() {
    const std::string& name = object().name();
    engine().log().write(name + "love you sweetheart !!");
    SceneObject* hand = engine().find("DiceHand");
    // When offerTap declines, the tapped piece is still offered by its own name, and
    // SelectPieceToMove decides.
    if (auto* reach = hand ? hand->getComponent<PieceTapReach>() : nullptr;
        reach && reach->offerTap())
        return;
    if (DiceController* dc = hand ? hand->getComponent<DiceController>() : nullptr)
        dc->SelectPieceToMove(name);
}

namespace {

// The corners of a mesh's bounding box, in its own space.
std::array<Vec3, 8> boxCorners(const Mesh& m) {
    // Inverted limits, so the first vertex sets both corners; addDrawn skips meshes without
    // vertices.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    std::array<Vec3, 8> c{};
    // Each bit of i picks low or high on one axis: 5 (binary 101) gives hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i)
        c[static_cast<size_t>(i)] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    return c;
}

void addDrawn(const Camera& cam, const SceneObject& o, bool children, float& x0, float& y0,
              float& x1, float& y1) {
    // An inactive object ends the descent, so a hidden marker does not widen the rectangle.
    if (!o.activeInHierarchy()) return;
    if (const auto* r = o.getComponent<MeshRenderer>();
        r && r->enabled() && r->mesh && !r->mesh->vertices.empty()) {
        const Mat4 world = o.transform().localToWorld();
        for (const Vec3& c : boxCorners(*r->mesh)) {
            const Vec3 s = cam.worldToScreenPoint(Vec3(world * Vec4(c, 1)));
            // A corner at or behind the camera plane has no usable screen position.
            if (s.z <= 0) continue;
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
    }
    if (!children) return;
    for (const Transform* ch : o.transform().children())
        addDrawn(cam, ch->object(), true, x0, y0, x1, y1);
}

// Zero inside or on the edge. With x 10 and w 20, a point at x 36 gives dx 6; with dy 8 the
// distance is 10.
float distanceTo(const Rect& r, Vec2 p) {
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
    return std::sqrt(dx * dx + dy * dy);
}

Rect drawnRect(const Camera& camera, const SceneObject& piece, bool children) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    addDrawn(camera, piece, children, x0, y0, x1, y1);
    // Still inverted means no corner was projected; the zero rectangle is one that empty()
    // rejects.
    if (x1 < x0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool empty(const Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

Vec2 middleOf(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

Rect pieceScreenRect(const Camera& camera, const SceneObject& piece) {
    return drawnRect(camera, piece, true);
}

Rect pieceBodyRect(const Camera& camera, const SceneObject& piece) {
    return drawnRect(camera, piece, false);
}

std::optional<size_t> nearestWithinReach(std::span<const PieceOnScreen> pieces, Vec2 p,
                                         float reachPx) {
    // A body under the finger settles it: another piece's marker drawn over that body must not
    // take the tap away, however near that piece's middle lies.
    std::optional<size_t> best;
    float bestMiddle = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Rect& r = pieces[i].body;
        if (empty(r) || distanceTo(r, p) > 0) continue;
        const float middle = glm::length(middleOf(r) - p);
        if (!best || middle < bestMiddle) {
            best = i;
            bestMiddle = middle;
        }
    }
    if (best) return best;
    float bestGap = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Rect& r = pieces[i].drawn;
        if (empty(r)) continue;
        const float gap = distanceTo(r, p);
        // A gap of exactly reachPx still counts.
        if (gap > reachPx) continue;
        const float middle = glm::length(middleOf(r) - p);
        // Inside a rectangle the gap is exactly 0, so the equality test is reliable: with two gaps
        // of 0 and middles 30 and 12 pixels away, the second wins.
        if (!best || gap < bestGap || (gap == bestGap && middle < bestMiddle)) {
            best = i;
            bestGap = gap;
            bestMiddle = middle;
        }
    }
    return best;
}

DiceController* PieceTapReach::turnEngine() const {
    return object().getComponent<DiceController>();
}

namespace {

// A person chooses: the die at rest, its pieces marked, none chosen yet.
bool choosing(const DiceController* dc) {
    // The range test on whosturn also protects offerTap, which indexes clones with whosturn - 1.
    return dc && dc->isMoveIncomplete && dc->diceStopped && dc->ValidMovesChecked &&
           !dc->isPeiceSelected && !dc->isReadyToRollDiceAgain && dc->whosturn >= 1 &&
           dc->whosturn <= 4;
}

}  // namespace

bool PieceTapReach::offerTap() {
    Engine& e = engine();
    // Recorded before any test, so a tap declined here is not offered again by onFrame in the same
    // frame.
    offeredFrame_ = e.frameCount();
    DiceController* dc = turnEngine();
    if (!choosing(dc)) return false;
    const Camera* cam = dc->maincamera;
    if (!cam || !cam->isActiveAndEnabled()) cam = e.mainCamera();
    if (!cam) return false;
    // Filled in step: the index picked in shown names the piece in marked.
    std::vector<SceneObject*> marked;
    std::vector<PieceOnScreen> shown;
    for (SceneObject* piece : dc->clones[static_cast<size_t>(dc->whosturn - 1)]) {
        SceneObject* cursor = piece ? piece->findChild("hand cursor") : nullptr;
        // The active hand cursor, set by ShowValidPiecestoMove, is what marks a piece as movable.
        if (!cursor || !cursor->activeSelf()) continue;
        marked.push_back(piece);
        shown.push_back({pieceBodyRect(*cam, *piece), pieceScreenRect(*cam, *piece)});
    }
    const auto pick =
        nearestWithinReach(shown, e.input().pointerPosition(), reachDp * pointScale(e.screen()));
    if (!pick) return false;
    // True means offered, not accepted: SelectPieceToMove may still refuse.
    dc->SelectPieceToMove(marked[*pick]->name());
    return true;
}

void PieceTapReach::onFrame() {
    // This runs after the turn engine's frame, which may have brought the die to rest and marked
    // the pieces just now: a tap made while the die still rolled chooses nothing, even a piece
    // that has become movable since.
    Engine& e = engine();
    // The old value is saved and the new one stored before any return, so each run compares with
    // the one before. If the die settles in frame 100, a press in that frame is dropped and one in
    // frame 101 counts.
    const bool before = choosingBefore_;
    choosingBefore_ = choosing(turnEngine());
    if (!e.input().pointerPressed() && choosingBefore_ == before) return rest();
    if (!e.input().pointerPressed() || offeredFrame_ == e.frameCount() || !before) return;
    offerTap();
}

}  // namespace ludo
