/*
 * Keeps the tree of scene objects: poses, parent links, activation and lookup by path. World
 * values are worked out by walking up the parent chain, and the world setters convert back to
 * local values and go through the local ones, which report the change. Collider counts kept on
 * every transform let news of a change skip branches without colliders. Changes of parent or
 * active flag raise a shared epoch, which makes cached activity answers stale.
 */
#include "platform/scene_object.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"

namespace ludo {

// Transform ------------------------------------------------------------------------------

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // World values depend on the parent chain, so they are read before the link changes. Scale is
    // not kept.
    const Vec3 wp = position();
    const Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    // This transform's own count stays the same; only the old ancestors lose it and the new ones
    // gain it, so the subtraction must come before parent_ changes.
    const int below = static_cast<int>(collidersBelow_);
    if (below && parent_) parent_->countColliders(-below);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (below && parent_) parent_->countColliders(below);
    ++SceneObject::activationEpoch;
    if (below) tellColliders(Change::Parent);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
}

void Transform::tellColliders(Change change) const {
    tellColliders(*this, change);
}

// The mover stays the transform that changed while the walk goes down, so each collider learns
// where the change happened.
void Transform::tellColliders(const Transform& mover, Change change) const {
    for (Collider* c : colliders_) c->moved(mover, change);
    for (const Transform* ch : children_)
        if (ch->collidersBelow_) ch->tellColliders(mover, change);
}

void Transform::addCollider(Collider& c) {
    colliders_.push_back(&c);
    countColliders(1);
}

// Expects a collider registered here once: the count drops up the whole chain even if nothing was
// erased.
void Transform::removeCollider(Collider& c) {
    std::erase(colliders_, &c);
    countColliders(-1);
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's is undone from the left: under a
    // parent turned 90 degrees about y, a world turn of 120 is stored as 30.
    setNormalizedRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

Vec3 Transform::lossyScale() const {
    // Multiplied axis by axis without regard to rotation, so it is inexact below a turned parent
    // with uneven scale.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Mat4 Transform::localToWorld() const {
    Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1));
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point is turned: from (2, 0, 0) about (1, 0, 0), 90 degrees around y
    // leads to (1, 0, -1).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 f = target - position();
    if (glm::length(f) < 1e-12f) return;
    f = glm::normalize(f);
    Vec3 r = glm::cross(worldUp, f);
    // Looking along worldUp leaves no sideways direction, so world z stands in for up.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: local x, y, z in world
    setRotation(glm::quat_cast(m));
}

// An empty path gives this transform. The first living child of a matching name is taken with no
// turning back: if two are called "a" and only the second holds "b", "a/b" finds nothing.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : cur->children_)
            if (c->object().name() == part && !c->object().isDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// SceneObject ----------------------------------------------------------------------------

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Components go first, children are owned by the engine and removed by it.
    components_.clear();
}

void SceneObject::setName(std::string name) {
    std::string old = std::move(name_);
    name_ = std::move(name);
    engine_.renameIndexed(*this, old);
}

void SceneObject::setActive(bool active) {
    if (active == active_) return;
    const bool before = activeInHierarchy();
    active_ = active;
    // Must come before the second query, which would otherwise return the answer cached for the
    // first.
    ++activationEpoch;
    const bool after = activeInHierarchy();
    if (before != after) propagateActivation();
}

void SceneObject::propagateActivation() {
    const bool on = activeInHierarchy();
    engine_.onActivationChanged(*this, on);
    // A child switched off itself is inactive either way, so its whole branch is skipped.
    for (auto* ch : transform_.children())
        if (ch->object().active_) ch->object().propagateActivation();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.onComponentAttached(ref);
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->object().name() + "/" + p;
    return p;
}

namespace {
bool onlyRects(const SceneObject& o) {
    if (!o.getComponent<RectTransform>()) return false;
    for (const Transform* ch : o.transform().children())
        if (!onlyRects(ch->object())) return false;
    return true;
}
}  // namespace

// Must run before the new position is stored, since localPosition_ is compared here as the old
// one.
void Transform::movedAlong(Vec3 to) const {
    if (!owner_.activeInHierarchy()) return;
    // The layout reads an interface object's position alone, whatever it holds; anything else
    // below it (a mesh) would move in the scene.
    if (!onlyRects(owner_)) return lookChanged();
    // Every earlier step that was not counted left it in the pixels of its last layout.
    if (!owner_.getComponent<RectTransform>()->samePixels(localPosition_, to)) ++Look::rectMoves;
}

}  // namespace ludo
