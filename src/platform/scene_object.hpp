#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/look.hpp"
#include "platform/math.hpp"

namespace ludo {

class Collider;
class Component;
class Engine;
class PhysicsWorld;
class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. World values are
// composed on demand through the parent chain; nothing is cached, so a parent's move is seen
// at once by every child. A change that moves a collider of the physics world (on this object
// or below it) is told to that collider at once.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& object() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    // Sets the parent; keepWorld keeps the world position and rotation, else the local ones.
    void setParent(Transform* parent, bool keepWorld = false);

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        // Assigned even when equal: a zero's sign may differ.
        const bool changed = p != localPosition_;
        if (changed) movedAlong(p);
        localPosition_ = p;
        if (changed && collidersBelow_ > riders_) tellColliders(Change::Pose);
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { setNormalizedRotation(glm::normalize(q)); }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(eulerToQuat(deg)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        const bool changed = s != localScale_;
        if (changed) moved();
        localScale_ = s;
        if (changed && collidersBelow_) tellColliders(Change::Scale);
    }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(Vec3 deg) { setRotation(eulerToQuat(deg)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // Turns about the object's own axes by Euler degrees (z, x, y order).
    void rotateLocal(Vec3 degrees) { setLocalRotation(localRotation_ * eulerToQuat(degrees)); }
    // Turns about a world axis through a world point by the given degrees.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    // Turns so that forward points at the target, keeping world up as close as possible.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    Mat4 localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Child at a path of names separated by '/', inactive children included.
    Transform* find(std::string_view path) const;

    enum class Change { Pose, Scale, Parent };

  private:
    friend class SceneObject;
    friend class Engine;
    friend class PhysicsWorld;
    // A change of what is drawn, unless the object is hidden (nothing of it is then drawn,
    // and showing it counts as a change of its own).
    void moved() const;
    // The same for a new local position: counted as a move of interface rectangles alone when
    // this object and everything below it is laid out as rectangles, and not at all where that
    // leaves its rectangle in the same pixels.
    void movedAlong(Vec3 to) const;
    void setNormalizedRotation(Quat q) {
        const bool changed = q != localRotation_;
        if (changed) moved();
        localRotation_ = q;
        if (changed && collidersBelow_ > riders_) tellColliders(Change::Pose);
    }
    // Tells every registered collider at or below this transform what changed here.
    void tellColliders(Change change) const;
    void tellColliders(const Transform& mover, Change change) const;
    // The physics world's registration of a collider on this object, which keeps the counts
    // below of every transform up the chain.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void countColliders(int delta) {
        for (Transform* t = this; t; t = t->parent_)
            t->collidersBelow_ = static_cast<uint32_t>(int64_t(t->collidersBelow_) + delta);
    }
    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1, 1, 1};
    std::vector<Collider*> colliders_;  // registered, on this object
    uint32_t collidersBelow_ = 0;       // registered, at or below this transform
    // Of those, the ones built onto a body on this object: a move or turn here carries them
    // along, so when they are all there are, nobody needs to be told.
    uint32_t riders_ = 0;
};

class SceneObject {
  public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return chainActive() && !template_; }
    // Counts every change of any object's active flag or parent, so that cached answers of
    // activeInHierarchy() know when to look again.
    static inline uint64_t activationEpoch = 1;
    void setActive(bool active);

    bool survivesLoads() const { return survives_; }
    bool isTemplate() const { return template_; }
    bool isDestroyed() const { return destroyed_; }

    // Adds a component; its onCreate runs now unless the scene is still being built, in which
    // case it runs with all the scene's others once building is done. Inactive objects run
    // onCreate when they are first activated.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        if constexpr (HasOwnKind<T>) {
            const void* kind = Component::kindOf<T>();
            for (auto& c : components_)
                if (c->isKind(kind)) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (auto* t = getComponent<T>()) return t;
        for (auto* ch : transform_.children())
            if (auto* t = ch->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    SceneObject* findChild(std::string_view path) const {
        Transform* t = transform_.find(path);
        return t ? &t->object() : nullptr;
    }
    // The names from the root down to this object, joined by '/'.
    std::string path() const;

  private:
    friend class Engine;
    void attach(std::unique_ptr<Component> c);
    void propagateActivation();

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool survives_ = false;
    bool template_ = false;
    bool destroyed_ = false;
    bool registered_ = false;  // in the engine's name index
    // Whether this object and all above it are active, cached for one activation epoch; the
    // parent's cached answer is used, so that after a change each object is looked at once.
    bool chainActive() const {
        if (activeEpoch_ != activationEpoch) {
            const Transform* p = transform_.parent();
            activeCached_ = active_ && (!p || p->object().chainActive());
            activeEpoch_ = activationEpoch;
        }
        return activeCached_;
    }
    mutable bool activeCached_ = false;
    mutable uint64_t activeEpoch_ = 0;
    uint64_t serial_ = 0;
};

inline void Transform::moved() const {
    if (owner_.activeInHierarchy()) lookChanged();
}

}  // namespace ludo
