#include "platform/tween_animation.hpp"

#include "platform/engine.hpp"

namespace ludo {

void TweenAnimation::onEnabled() {
    if (tween_) return;
    rest_ = transform().localScale();
    tween_ = &engine().tweens().scale(transform(), rest_ * scaleTo, duration);
    tween_->setEase(ease).setLoops(-1, LoopType::Yoyo);
}

void TweenAnimation::onDisabled() {
    if (!tween_) return;
    // An endless tween stays in the list until it is killed, so the pointer is still good here.
    tween_->kill();
    tween_ = nullptr;
    transform().setLocalScale(rest_);
}

}  // namespace ludo
