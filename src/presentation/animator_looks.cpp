/*
 * Polls an animator's boolean every frame and turns it into an object's visibility or a mesh's
 * pulsing colour.
 */
#include "presentation/animator_looks.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace ludo {

void ShowWhileSet::onFrame() {
    if (!animator || !target) return;
    const bool on = animator->getBool(parameter);
    // Acts on changes only; otherwise the pop would restart every frame.
    if (on == shown_) return;
    shown_ = on;
    target->setActive(on);
    if (on) {
        target->transform().setLocalScale(Vec3(0.6f));
        engine().tweens().scale(target->transform(), Vec3(1), 0.25f).setEase(Ease::OutBack);
    }
}

void BlinkWhileSet::onFrame() {
    if (!animator || !renderer) return;
    float k = 0;
    if (animator->getBool(parameter)) {
        const float phase = std::fmod(engine().now(), period) / period;
        // Runs from 0 at the period's start to 0.18 halfway, then back.
        k = 0.18f * (0.5f - 0.5f * std::cos(phase * 6.2831853f));
    }
    renderer->color = {1.0f + k, 1.0f + k, 1.0f + k * 0.6f, 1};
}

}  // namespace ludo
