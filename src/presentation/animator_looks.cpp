/*
 * Shows an animator's bool parameters on screen, one component switching an object on and off, the
 * other pulsing a renderer's colour, both resting when nothing needs to change.
 */
#include "presentation/animator_looks.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace ludo {

bool BoolReading::read(const Animator& animator, const std::string& name) {
    // Looks the name up again only when the animator, its change count or the name differs.
    if (animator_ != &animator || changes_ != animator.changes() || name_ != name) {
        animator_ = &animator;
        changes_ = animator.changes();
        name_ = name;
        value_ = animator.getBool(name);
    }
    return value_;
}

void ShowWhileSet::onFrame() {
    if (!animator || !target) return rest();
    const bool on = reading_.read(*animator, parameter);
    if (on == shown_) return rest();
    shown_ = on;
    target->setActive(on);
    // Hiding is immediate; showing grows the target from 0.6 to scale 1, whatever scale it had.
    if (on) {
        target->transform().setLocalScale(Vec3(0.6f));
        engine().tweens().scale(target->transform(), Vec3(1), 0.25f).setEase(Ease::OutBack);
    }
}

void BlinkWhileSet::onFrame() {
    if (!animator || !renderer) return rest();
    float k = 0;
    const bool blinking = reading_.read(*animator, parameter);
    if (blinking) {
        const float phase = std::fmod(engine().now(), period) / period;
        // Zero at the period's start, 0.18 halfway: red and green peak at 1.18, blue at 1.108.
        k = 0.18f * (0.5f - 0.5f * std::cos(phase * 6.2831853f));
    }
    const Color c{1.0f + k, 1.0f + k, 1.0f + k * 0.6f, 1};
    // Unlit, the colour stays as it is until the parameter is set.
    if (!blinking && renderer->color == c) return rest();
    renderer->color = c;
}

}  // namespace ludo
