/*
 * Routes a component's requests through its owner to the engine, and turns enabled-flag changes
 * into onEnabled or onDisabled calls.
 */
#include "platform/component.hpp"

#include "platform/engine.hpp"

namespace ludo {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (owner_) owner_->engine().onComponentEnabled();
    // Before creation or under an inactive object only the flag changes; Engine reads it on
    // creation or activation.
    if (!created_ || !owner_->activeInHierarchy()) return;
    if (e)
        onEnabled();
    else
        onDisabled();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::startSequence(Sequence s) {
    // Works only once attached, since engine() goes through owner_.
    engine().scheduler().start(*this, std::move(s));
}

void Component::stopAllSequences() {
    engine().scheduler().stopOwnedBy(*this);
}

}  // namespace ludo
