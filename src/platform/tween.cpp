/*
 * Plays tweens: the factory methods give each one an apply_ that writes a blend of start and end
 * and, except in value(), a capture_ that reads the start. New tweens wait in pending_ until
 * update() moves them to tweens_, adds the time, writes the values and erases the killed ones.
 * Tweens idling under a hidden owner hold their value back, and the endless ones sleep while their
 * time gathers in owed_. The closures refer to their targets directly, so forget() has to run
 * before the owner is gone.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>

#include "platform/every_frame.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui.hpp"

namespace ludo {

float applyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(glm::pi<float>() * t));
        case Ease::OutBack: {
            // Overshoots before it settles: t = 0.5 gives about 1.088, t = 1 gives 1.
            const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

namespace {
// Exact at both ends: from when t is 0, to when t is 1.
float mix(float a, float b, float t) {
    return a * (1 - t) + b * t;
}
Vec3 mix(Vec3 a, Vec3 b, float t) {
    return a * (1 - t) + b * t;
}
}  // namespace

// The tween goes to pending_ because update() may be walking tweens_ right now. The reference
// stays good while the vectors grow, since they hold pointers.
Tween& Tweens::add(SceneObject* owner, const void* target, float duration) {
    auto t = std::make_unique<Tween>();
    t->owner_ = owner;
    t->target_ = target;
    t->duration_ = std::max(duration, 0.0f);
    t->home_ = this;
    Tween& ref = *t;
    pending_.push_back(std::move(t));
    ++changes_;
    return ref;
}

Tween& Tweens::moveLocal(Transform& tr, Vec3 to, float duration) {
    Tween& t = add(&tr.object(), &tr, duration);
    // Shared by both closures: capture_ fills it when the tween starts, after any delay, so the
    // movement begins wherever the transform is by then.
    auto from = std::make_shared<Vec3>();
    t.capture_ = [&tr, from] { *from = tr.localPosition(); };
    t.apply_ = [&tr, from, to](float k) { tr.setLocalPosition(mix(*from, to, k)); };
    return t;
}

Tween& Tweens::moveLocalAxis(Transform& tr, int axis, float to, float duration) {
    Tween& t = add(&tr.object(), &tr, duration);
    auto from = std::make_shared<float>();
    t.capture_ = [&tr, from, axis] { *from = tr.localPosition()[axis]; };
    t.apply_ = [&tr, from, to, axis](float k) {
        // The position is read afresh so that the other two axes keep what other code or tweens
        // gave them.
        Vec3 p = tr.localPosition();
        p[axis] = mix(*from, to, k);
        tr.setLocalPosition(p);
    };
    return t;
}

Tween& Tweens::move(Transform& tr, Vec3 to, float duration) {
    Tween& t = add(&tr.object(), &tr, duration);
    auto from = std::make_shared<Vec3>();
    t.capture_ = [&tr, from] { *from = tr.position(); };
    // An ease that passes 1, such as OutBack, stays at the target here, while moveLocal() goes
    // beyond it.
    t.apply_ = [&tr, from, to](float k) { tr.setPosition(k >= 1 ? to : mix(*from, to, k)); };
    return t;
}

Tween& Tweens::rotateLocal(Transform& tr, Vec3 eulerTo, float duration) {
    Tween& t = add(&tr.object(), &tr, duration);
    auto from = std::make_shared<Quat>();
    const Quat to = eulerToQuat(eulerTo);
    t.capture_ = [&tr, from] { *from = tr.localRotation(); };
    t.apply_ = [&tr, from, to](float k) {
        if (k <= 0)
            tr.setLocalRotation(*from);
        else if (k >= 1)
            tr.setLocalRotation(to);
        else
            tr.setLocalRotation(glm::slerp(*from, to, k));  // glm takes the shorter arc
    };
    return t;
}

Tween& Tweens::scale(Transform& tr, Vec3 to, float duration) {
    Tween& t = add(&tr.object(), &tr, duration);
    auto from = std::make_shared<Vec3>();
    t.capture_ = [&tr, from] { *from = tr.localScale(); };
    t.apply_ = [&tr, from, to](float k) { tr.setLocalScale(mix(*from, to, k)); };
    return t;
}

Tween& Tweens::labelColor(Label& l, Color to, float duration) {
    Tween& t = add(&l.object(), &l, duration);
    auto from = std::make_shared<Color>();
    t.capture_ = [&l, from] { *from = l.color; };
    t.apply_ = [&l, from, to](float k) {
        l.color = {mix(from->r, to.r, k), mix(from->g, to.g, k), mix(from->b, to.b, k),
                   mix(from->a, to.a, k)};
    };
    return t;
}

Tween& Tweens::fade(Graphic& g, float alphaTo, float duration) {
    Tween& t = add(&g.object(), &g, duration);
    auto from = std::make_shared<float>();
    t.capture_ = [&g, from] { *from = g.color->a; };
    t.apply_ = [&g, from, alphaTo](float k) {
        Color c = g.color;
        c.a = mix(*from, alphaTo, k);
        g.color = c;
    };
    return t;
}

Tween& Tweens::value(SceneObject* owner, const void* target, float from, float to, float duration,
                     std::function<void(float)> set) {
    Tween& t = add(owner, target, duration);
    // There is no capture_: the start is fixed by the caller, so update() has to test for one.
    t.apply_ = [from, to, set = std::move(set)](float k) { set(mix(from, to, k)); };
    return t;
}

int Tweens::pauseAll(const void* target) {
    int n = 0;
    for (auto* v : {&tweens_, &pending_})
        for (auto& t : *v)
            if (t->target_ == target && !t->killed_) {
                t->pause();
                ++n;
            }
    return n;
}

int Tweens::playAll(const void* target) {
    int n = 0;
    for (auto* v : {&tweens_, &pending_})
        for (auto& t : *v)
            if (t->target_ == target && !t->killed_) {
                // Nothing to write here: pause() has already woken the tween and settled its
                // value.
                t->paused_ = false;
                ++n;
            }
    return n;
}

int Tweens::killAll(const void* target) {
    int n = 0;
    for (auto* v : {&tweens_, &pending_})
        for (auto& t : *v)
            if (t->target_ == target && !t->killed_) {
                // This only marks the tween. It stays in its list until update() erases it, so a
                // callback may kill tweens while the list is being walked.
                t->kill();
                ++n;
            }
    return n;
}

int Tweens::countOf(const void* target) const {
    int n = 0;
    for (auto* v : {&tweens_, &pending_})
        for (auto& t : *v) n += (t->target_ == target && !t->killed_) ? 1 : 0;
    return n;
}

void Tweens::forget(const SceneObject& o) {
    // The targets are gone with the object: these tweens must never run again.
    for (auto* v : {&tweens_, &pending_})
        std::erase_if(*v, [&](const std::unique_ptr<Tween>& t) {
            if (t->owner_ != &o) return false;
            // The count has to match the list, because update() compares it with tweens_.size().
            if (t->asleep_) --asleep_;
            return true;
        });
}

// Settles the tweens owned by this very object, not those of its children, then works out anew
// whether any tween still holds a value back.
void Tweens::shown(const SceneObject& o) {
    if (!anyHeld_) return;
    bool left = false;
    for (auto& t : tweens_) {
        if (t->held_ && t->owner_ == &o) t->settle();
        left = left || t->held_;
    }
    anyHeld_ = left;
}

// Waking comes first, since it adds the owed time that valueNow() reads. A held tween is never a
// finished one, hence the false.
void Tween::settle() {
    if (!held_) return;
    if (asleep_) home_->wake(*this);
    held_ = false;
    apply_(valueNow(false));
}

// The ease is applied before the direction, so the way back mirrors the way there. Two Yoyo loops
// finish with loopsDone_ at 1, which gives 1 - 1 = 0: the tween ends at its start value.
float Tween::valueNow(bool finished) const {
    const bool reversed = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
    const float k = finished ? 1.0f : (duration_ > 0 ? elapsed_ / duration_ : 1.0f);
    float eased = applyEase(ease_, k);
    if (k >= 1) eased = 1;
    if (k <= 0) eased = 0;
    return reversed ? 1 - eased : eased;
}

bool Tweens::advance(Tween& t, float step) {
    t.elapsed_ += step;
    // Whole loops passed in one update are counted off one by one.
    while (t.elapsed_ >= t.duration_) {
        // loopsDone_ is not raised for the last loop, so valueNow() still sees that loop's
        // direction.
        if (t.loops_ >= 0 && t.loopsDone_ + 1 >= t.loops_) return true;
        t.elapsed_ -= t.duration_;
        ++t.loopsDone_;
        // A loop of no length would never use up the time, so it counts once for each step.
        if (t.duration_ <= 0) break;
    }
    return false;
}

void Tweens::payOwed(Tween& t, bool withCurrent) {
    // During an update its own time is the last one written down; the update adds it itself
    // to a tween that it has not passed by yet.
    const std::size_t end = updating_ && !withCurrent ? owed_.size() - 1 : owed_.size();
    // The steps are added one at a time, not as a sum, so that loops and rounding come out as if
    // the tween had been awake.
    for (std::size_t i = t.owedFrom_; i < end; ++i) advance(t, owed_[i]);
    t.owedFrom_ = std::max(t.owedFrom_, end);
}

void Tweens::wake(Tween& t) {
    // If the running update has already passed the tween by, its time has to be paid here.
    // Otherwise the update still comes to it and adds that time itself.
    payOwed(t, t.passedIn_ == updates_);
    t.asleep_ = false;
    --asleep_;
}

LUDO_EVERY_FRAME void Tweens::update(float dt) {
    ++updates_;
    // Written down before any callback can run: payOwed() takes the last entry for the running
    // update's time.
    owed_.push_back(dt);
    // Nothing to play but asleep tweens whose owners are still hidden: the time written down
    // is all there is to do.
    if (pending_.empty() && asleep_ == tweens_.size() &&
        SceneObject::activationEpoch == hiddenSeenAt_) {
        if (owed_.size() >= kOwedKept) payAllOwed();
        return;
    }
    updating_ = true;
    const uint64_t epoch = SceneObject::activationEpoch;
    for (auto& t : pending_) tweens_.push_back(std::move(t));
    pending_.clear();
    // Callbacks may add tweens; those wait in pending_ for the next update.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.asleep_) {
            // While the epoch stands still no owner needs to be asked. owner_ is not null here,
            // since only a tween with an owner falls asleep.
            if (SceneObject::activationEpoch == hiddenSeenAt_ || !t.owner_->activeInHierarchy()) {
                t.passedIn_ = updates_;
                continue;
            }
            wake(t);
        }
        if (t.killed_ || t.paused_) continue;
        float step = dt;
        if (t.delay_ > 0) {
            t.delay_ -= step;
            if (t.delay_ > 0) continue;
            // With 0.1 of the delay left and a step of 0.25, the tween starts with the remaining
            // 0.15.
            step = -t.delay_;
            t.delay_ = 0;
        }
        if (!t.started_) {
            ++changes_;
            t.started_ = true;
            // The start value is taken before onPlay_ runs, so what that callback moves does not
            // shift it. The callback may also kill the tween, and then nothing is written.
            if (t.capture_) t.capture_();
            if (t.onPlay_) t.onPlay_();
            if (t.killed_) continue;
        }
        const bool finished = advance(t, step);
        // Held back, the value is worked out from the time reached when it is written.
        if (t.idleWhileHidden_ && !finished && t.owner_ && !t.owner_->activeInHierarchy()) {
            t.held_ = anyHeld_ = true;
            // Only endless tweens sleep. One with an end has to go on counting, so that it writes
            // its end value and calls onComplete_ on time even while hidden.
            if (t.loops_ < 0) {
                t.asleep_ = true;
                t.passedIn_ = updates_;
                // This update's time was already added above, so the debt starts with the next
                // one.
                t.owedFrom_ = owed_.size();
                ++asleep_;
            }
            continue;
        }
        t.held_ = false;
        ++changes_;
        t.apply_(t.valueNow(finished));
        if (finished) {
            // Marked before the callback, so that countOf() and killAll() called from there no
            // longer count it.
            t.killed_ = true;
            if (t.onComplete_) t.onComplete_();
        }
    }
    updating_ = false;
    // Every owner of an asleep tween was hidden when it was looked at, unless an activity
    // changed meanwhile.
    if (SceneObject::activationEpoch == epoch) hiddenSeenAt_ = epoch;
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->killed_; });
    if (owed_.size() >= kOwedKept) payAllOwed();
}

void Tweens::payAllOwed() {
    for (auto& t : tweens_)
        if (t->asleep_) {
            payOwed(*t, true);
            // The tween sleeps on, and its debt starts at the front of the emptied list.
            t->owedFrom_ = 0;
        }
    owed_.clear();
}

}  // namespace ludo
