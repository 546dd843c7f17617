#pragma once
// A tween that belongs to a scene object and plays while its component is enabled: a button that
// pulses to invite a tap, say. Enabling starts it from the object's rest scale; disabling stops it
// and puts the object back at rest.
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/tween.hpp"

namespace ludo {

class TweenAnimation : public ComponentOf<TweenAnimation> {
  public:
    Vec3 scaleTo{1.08f, 1.08f, 1.08f};  // a factor of the rest scale
    float duration = 0.55f;             // each way
    Ease ease = Ease::InOutSine;

    TweenAnimation() = default;
    TweenAnimation(const TweenAnimation& o)
        : ComponentOf(o), scaleTo(o.scaleTo), duration(o.duration), ease(o.ease) {}

    void onEnabled() override;
    void onDisabled() override;
    bool playing() const { return tween_ != nullptr; }

  private:
    Tween* tween_ = nullptr;
    Vec3 rest_{1, 1, 1};
};

}  // namespace ludo
