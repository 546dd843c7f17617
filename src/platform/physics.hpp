#pragma once
// Rigid-body physics. Game code sees components (Rigidbody, BoxCollider) and the world's
// queries; the simulation itself lives in physics.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"

namespace ludo {

class PhysicsWorld;
class Rigidbody;

// A box collider, centred at `center` in the object's local space, of edge lengths `size`
// (scaled by the object's world scale). A trigger reports entering to onSensorEnter and does
// not collide. Static unless the object, or one of its ancestors, carries a Rigidbody.
//
// The physics world reads a collider again only when it was told of a change: by a setter
// here, by its transform or one above it (Collider::moved), or by a body joining or leaving
// above it.
class Collider : public Component {
  public:
    using ComponentKind = Collider;
    bool isKind(const void* kind) const override {
        return kind == kindOf<Collider>() || Component::isKind(kind);
    }

    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool t);
    float friction() const { return friction_; }
    void setFriction(float f);
    float restitution() const { return restitution_; }
    void setRestitution(float r);

    void onCreate() override;
    void onEnabled() override;
    void onDisabled() override;
    ~Collider() override;

    // The body this collider belongs to, if any (found on the object or an ancestor).
    Rigidbody* attachedRigidbody() const;

    // Backend handle; owned by PhysicsWorld.
    void* handle = nullptr;

  protected:
    Collider() = default;
    Collider(const Collider& o)
        : Component(o),
          center_(o.center_),
          size_(o.size_),
          isTrigger_(o.isTrigger_),
          friction_(o.friction_),
          restitution_(o.restitution_) {}

  private:
    friend class Transform;
    // `mover`, this collider's transform or one above it, changed as `change` says.
    void moved(const Transform& mover, Transform::Change change);
    // Asks the world to read this collider again at its next sync.
    void changed();
    // A setting's new value; the world reads the collider again only if it differs.
    template <class T>
    void set(T& setting, T value) {
        const bool differs = value != setting;
        setting = value;
        if (differs) changed();
    }

    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float restitution_ = 0.3f;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;
};

class Rigidbody : public ComponentOf<Rigidbody> {
  public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float linearDamping = 0.05f;
    float angularDamping = 0.05f;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& o)
        : ComponentOf(o),
          mass(o.mass),
          isKinematic(o.isKinematic),
          useGravity(o.useGravity),
          linearDamping(o.linearDamping),
          angularDamping(o.angularDamping) {}
    ~Rigidbody() override;

    void onCreate() override;
    void onEnabled() override;
    void onDisabled() override;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // A force that acts during exactly one physics substep, the next one.
    void addForce(Vec3 force);
    void addTorqueImpulse(Vec3 torque);
    bool isSleeping() const;
    void wakeUp();
    void setKinematic(bool k);

    void* handle = nullptr;

  private:
    friend class PhysicsWorld;
    // What was asked of the body before it joined the world; handed over when it does.
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingTorqueImpulse_{0, 0, 0};
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

struct Contact {
    Collider* self = nullptr;
    Collider* other = nullptr;
    Vec3 point{0, 0, 0};
};

struct PhysicsSettings {
    Vec3 gravity{0, -20, 0};
    float fixedStep = 1.0f / 60.0f;
    int maxSubSteps = 8;
    float sleepLinear = 0.1f;
    float sleepAngular = 0.1f;
    float deactivationTime = 0.3f;
    // Simulation coordinates are taken relative to this point to keep float precision where
    // the board lies.
    Vec3 origin{0, 0, 0};
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    PhysicsSettings& settings() { return settings_; }

    // Advances by dt in fixed substeps, then delivers sensor and contact events.
    void step(float dt);
    // Nearest collider along the ray within maxDistance; triggers only when asked.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = 1e4f,
                                      bool hitTriggers = false) const;
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnored(const Collider& a, const Collider& b) const;

    // Called by the components.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    // Drops everything; used when a scene is unloaded.
    void clear();

    // Cost accounting for benchmarks: seconds spent inside step() since timing was switched
    // on (it reads the clock twice a step, so it is off unless asked for).
    void timeSteps(bool on) { timeSteps_ = on; }
    double secondsInStep() const { return secondsInStep_; }

    struct Stats {
        uint64_t substeps = 0;
        // Substeps not simulated because every body slept and nothing moved near one.
        uint64_t quietSubsteps = 0;
        uint64_t events = 0;  // sensor and contact events delivered
        // Box bodies that fell asleep tilted on an edge and were nudged awake again.
        uint64_t edgeWakeUps = 0;
    };
    const Stats& stats() const { return stats_; }
    // The colliders the last sync (at a step or a ray cast) read again, in the order it read
    // them: those told of a change since the sync before.
    const std::vector<const Collider*>& lastSynced() const { return lastSynced_; }

  private:
    struct Impl;
    Engine& engine_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    double secondsInStep_ = 0;
    bool timeSteps_ = false;
    Stats stats_;
    std::vector<const Collider*> lastSynced_;
    friend class Rigidbody;
    friend class Collider;
};

}  // namespace ludo
