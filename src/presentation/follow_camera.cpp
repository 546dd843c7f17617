#include "presentation/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace ludo {

Vec3 framingPosition(Vec3 lo, Vec3 hi, Quat rotation, float margin, float fieldOfView, float aspect,
                     float nearest, float farthest) {
    const Vec3 middle = (lo + hi) * 0.5f;
    const Vec3 right = rotation * Vec3(1, 0, 0), up = rotation * Vec3(0, 1, 0),
               forward = rotation * Vec3(0, 0, 1);
    // Half the box's extent across and up the picture.
    float ex = 0, ey = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        ex = std::max(ex, std::abs(glm::dot(c - middle, right)));
        ey = std::max(ey, std::abs(glm::dot(c - middle, up)));
    }
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float d =
        std::clamp(std::max((ey + margin) / t, (ex + margin) / (t * std::max(aspect, 0.01f))),
                   nearest, std::max(nearest, farthest));
    return middle - forward * d;
}

CameraPose lerpPose(const CameraPose& a, const CameraPose& b, float t) {
    return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, b.rotation, t),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

namespace {
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

void FollowFraming::onBegin() {
    camera_ = object().getComponent<Camera>();
    if (SceneObject* hand = engine().find("DiceHand"))
        turnEngine_ = hand->getComponent<DiceController>();
    // Begun while enabled: the frame that switches the camera on calls it at once.
    if (camera_ && turnEngine_ && !camera_->enabled()) setEnabled(false);
}

void FollowFraming::onDisabled() {
    // What its first call with the camera off would have done.
    if (camera_ && !camera_->enabled()) on_ = false;
}

CameraPose FollowFraming::overview() const {
    CameraPose p;
    if (const Camera* main = turnEngine_ ? turnEngine_->MCamera : nullptr) {
        p.position = main->transform().position();
        p.rotation = main->transform().rotation();
        p.fieldOfView = main->fieldOfView;
    } else if (camera_) {
        p.position = camera_->transform().position();
        p.rotation = camera_->transform().rotation();
        p.fieldOfView = camera_->fieldOfView;
    }
    return p;
}

bool FollowFraming::walkOfMine() const {
    const DiceController* dc = turnEngine_;
    const Transform* parent = object().transform().parent();
    return dc && dc->PlayerScoreComponent && parent && dc->playerGameObject == &parent->object() &&
           dc->isMoveIncomplete && dc->isPeiceSelected;
}

CameraPose FollowFraming::target() const {
    const CameraPose over = overview();
    if (!walkOfMine()) return over;
    const DiceController* dc = turnEngine_;
    const Transform* parent = object().transform().parent();
    const PlayerPiece* walker = dc->PlayerScoreComponent;
    // The walker where it is, and every waypoint from the one it is on to the one it lands on.
    const float pieceTop = content::kPieceMeshHeight * board::kPieceScale;
    Vec3 lo = parent->position(), hi = lo + Vec3(0, pieceTop, 0);
    const int from = std::clamp(walker->playerScore, 0, board::kGoalScore);
    const int to =
        std::clamp(walker->playerScore + std::max(0, dc->currentValue - dc->stepsCompleted), 0,
                   board::kGoalScore);
    for (int s = from; s <= to; ++s) {
        const Vec3 w = walker->Position[static_cast<size_t>(s)];
        lo = glm::min(lo, w);
        hi = glm::max(hi, w + Vec3(0, pieceTop, 0));
    }
    CameraPose p = over;
    const float aspect = camera_ ? camera_->aspect() : 1.0f;
    const float farthest = glm::length(over.position - (lo + hi) * 0.5f);
    p.position =
        framingPosition(lo, hi, over.rotation, margin, over.fieldOfView, aspect, nearest, farthest);
    return p;
}

void FollowFraming::apply(const CameraPose& p) {
    now_ = p;
    if (camera_) camera_->fieldOfView = p.fieldOfView;
    // The camera hangs below the walking piece, which its own tween moves after this frame's
    // updates: the pose is set by a tween of no length started now, which runs after every
    // tween started before it, the piece's included, so the picture shows it exactly.
    Transform& t = object().transform();
    engine().tweens().value(&object(), &t, 0, 1, 0, [&t, p](float) {
        t.setPosition(p.position);
        t.setRotation(p.rotation);
    });
}

void FollowFraming::onFrame() {
    if (!camera_ || !turnEngine_) return rest();
    const bool on = camera_->enabled();
    const float now = engine().now();
    if (!on) {
        if (!on_) rest();
        on_ = false;
        return;
    }
    const CameraPose goal = target();
    const bool walking = walkOfMine();
    if (!on_) {
        // Switched on: start from what the overview showed, and glide in.
        on_ = true;
        walking_ = walking;
        since_ = now;
        from_ = overview();
        apply(from_);
        return;
    }
    if (walking != walking_) {
        // The walk is over (or a new one began): glide from here.
        walking_ = walking;
        since_ = now;
        from_ = now_;
    }
    const float glide = walking ? glideIn : glideOut;
    const float k = smooth((now - since_) / glide);
    if (k < 1) {
        apply(lerpPose(from_, goal, k));
        return;
    }
    if (!walking) {
        apply(goal);  // back where the overview stands, until the turn engine switches back
        return;
    }
    // Following the walk: ease towards the framing as the cells ahead run out.
    const float f = 1 - std::exp(-engine().deltaTime() / follow);
    apply(lerpPose(now_, goal, f));
}

}  // namespace ludo
