// Rigid-body physics on Bullet.
//
// Every registered collider and body has a record (its `handle`). A static collider and every
// trigger own a btCollisionObject; a solid collider under a Rigidbody is a child shape of that
// body. A collider is queued when it is told of a change (a setter, a move of its transform or
// one above it, a body joining or leaving above it); the queue is read, in registration order,
// at the start of every step and ray cast (sync), which is the only time the scene graph is
// read beyond the collider's own chain of transforms. Removal runs while objects are being
// torn down, so it touches nothing but the records, Bullet and that chain (whole then: the
// engine takes an object's components away before it unlinks the object's ancestors).
//
// Bullet works in positions relative to the applied origin (settings().origin), which keeps
// float precision where the board lies. All containers that decide an order (registration,
// pairs, events) are ordered by record ids, never by addresses, so runs repeat exactly.
#include "platform/physics.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

#include "platform/engine.hpp"
#include "platform/every_frame.hpp"
#include "platform/scene_object.hpp"

namespace ludo {
namespace bullet {

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Broadphase groups. Triggers meet bodies and (when they ride on a body) static solids, never
// other triggers; static things never meet each other; every group answers ray queries.
// A trigger that rides on a body is in the broadphase for ray queries only: what it overlaps
// is found by our own box test after each substep (sensorPairs), which is far cheaper than
// contact manifolds that nothing reads, and the body's several triggers move no proxies.
constexpr int kBodyGroup = 1 << 6;
constexpr int kStaticGroup = 1 << 7;
constexpr int kBodyTriggerGroup = 1 << 8;
constexpr int kStaticTriggerGroup = 1 << 9;
constexpr int kQueryGroup = 1 << 10;
constexpr int kBodyMask =
    kBodyGroup | kStaticGroup | kBodyTriggerGroup | kStaticTriggerGroup | kQueryGroup;
constexpr int kStaticMask = kBodyGroup | kBodyTriggerGroup | kQueryGroup;
constexpr int kBodyTriggerMask = kQueryGroup;
constexpr int kBodyTriggerMeets = kBodyGroup | kStaticGroup;  // through sensorPairs
constexpr int kStaticTriggerMask = kBodyGroup | kQueryGroup;

// A box body that falls asleep with no face within this angle of straight down (cos 4 degrees)
// is balanced on an edge, where Bullet can freeze it; it is woken with a turn of this many
// radians per second towards its nearest face, at most this many times per throw.
constexpr float kFlatCos = 0.99756f;
constexpr float kEdgeNudge = 1.5f;
constexpr int kMaxEdgeWakeUps = 5;

constexpr float kMinHalfExtent = 1e-4f;
// Added all round to a body's trigger hull where it stands: far more than the rounding of the
// two ways of bounding the triggers' boxes.
const btVector3 kHullPad(1e-3f, 1e-3f, 1e-3f);
constexpr float kMinMass = 1e-4f;

using PairKey = std::pair<uint64_t, uint64_t>;
PairKey ordered(uint64_t a, uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

struct BodyRec;

struct Rec {
    uint64_t id = 0;
    bool isBody = false;
    PhysicsWorld* world = nullptr;
};

struct ColliderRec : Rec {
    Collider* collider = nullptr;
    BodyRec* body = nullptr;  // the body it was built under, if any
    bool built = false;
    bool trigger = false;
    bool inWorld = false;  // own object added to the Bullet world
    bool posed = false;    // false forces the next sync to push the pose
    bool queued = false;   // in the world's queue for the next sync
    // The body above may have changed (a re-parenting, a body joining or leaving): the next
    // sync looks for it again. Otherwise `body` is still the one the scene has above.
    bool rehome = true;
    // The body's transform whose count of riders holds this collider (see Transform::riders_).
    Transform* ridesOn = nullptr;
    Vec3 half{0, 0, 0};
    // Under a body: the box's pose in the body's frame. Otherwise: its pose in the scene.
    Vec3 pos{0, 0, 0};
    Quat rot = identityQuat();
    btTransform local = btTransform::getIdentity();  // pos and rot, for a trigger on a body
    float friction = 0;
    float restitution = 0;
    int group = 0;
    int mask = 0;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders and all triggers
};

struct BodyRec : Rec {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> solids;    // in id order; compound children in the same order
    std::vector<ColliderRec*> triggers;  // own objects that follow the body
    bool inWorld = false;
    bool rebuild = true;
    bool childMoved = false;
    bool direct = false;  // the shape is solids[0]'s box itself
    // Values applied to Bullet, to see what the game changed.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    float linearDamping = -1;
    float angularDamping = -1;
    // The force waiting for the next substep, and a torque impulse waiting for the first build.
    btVector3 force{0, 0, 0};
    bool hasForce = false;
    btVector3 torqueImpulse{0, 0, 0};
    // The scene pose as read back after our last write; a difference is the game's own move.
    Vec3 writtenPos{0, 0, 0};
    Quat writtenRot = identityQuat();
    btTransform lastWritten = btTransform::getIdentity();
    // A kinematic body moves from `kinFrom` to `kinTo` over the substeps of one step.
    btTransform kinFrom = btTransform::getIdentity();
    btTransform kinTo = btTransform::getIdentity();
    int prevState = ACTIVE_TAG;
    int edgeWakeUps = 0;
    // The body pose its triggers were last placed at; a sleeping body's stay where they are.
    btTransform triggersAt = btTransform::getIdentity();
    bool triggersPlaced = false;
    bool triggerAabbsFresh = false;
    // A box in the body's frame that holds every trigger's box: where it meets nothing, no
    // trigger need be placed or tested. Made again after any change of a trigger.
    btVector3 hullCentre{0, 0, 0};
    btVector3 hullHalf{0, 0, 0};
    bool hullStale = true;
};

BodyRec* bodyOf(Rec* r) {
    if (!r) return nullptr;
    return r->isBody ? static_cast<BodyRec*>(r) : static_cast<ColliderRec*>(r)->body;
}

bool isTriggerRec(const Rec* r) {
    return r && !r->isBody && static_cast<const ColliderRec*>(r)->trigger;
}

btCollisionObject* objectOf(Rec* r) {
    return r->isBody ? static_cast<BodyRec*>(r)->body.get()
                     : static_cast<ColliderRec*>(r)->object.get();
}

Rec* recOf(const btCollisionObject* o) {
    return o ? static_cast<Rec*>(o->getUserPointer()) : nullptr;
}

// The collider of a record that a contact point or ray hit names by its child index.
ColliderRec* colliderAt(Rec* r, int childIndex) {
    if (!r) return nullptr;
    if (!r->isBody) return static_cast<ColliderRec*>(r);
    auto* b = static_cast<BodyRec*>(r);
    if (b->solids.empty()) return nullptr;
    if (b->direct) return b->solids[0];
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
        return b->solids[static_cast<size_t>(childIndex)];
    return b->solids[0];
}

void insertById(std::vector<ColliderRec*>& v, ColliderRec* c) {
    auto it =
        std::lower_bound(v.begin(), v.end(), c,
                         [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
    v.insert(it, c);
}

bool isIdentity(const ColliderRec& c) {
    return glm::length(c.pos) < 1e-6f && std::abs(std::abs(c.rot.w) - 1.0f) < 1e-7f;
}

Vec3 halfExtentsOf(const Collider& c) {
    Vec3 h = glm::abs(c.size() * c.transform().lossyScale()) * 0.5f;
    return glm::max(h, Vec3(kMinHalfExtent));
}

Mat4 localMatrix(const Transform& t) {
    Mat4 m = glm::translate(Mat4(1), t.localPosition());
    m = m * glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

// The pose of a collider's box in the frame of its body's object (position and rotation, no
// scale), composed from local transforms so that it does not depend on where the body is.
std::pair<Vec3, Quat> poseInBody(const Collider& c, const Rigidbody& rb) {
    const Transform* bodyT = &rb.transform();
    Mat4 m(1);
    Quat q = identityQuat();
    const Transform* t = &c.transform();
    for (; t && t != bodyT; t = t->parent()) {
        m = localMatrix(*t) * m;
        q = t->localRotation() * q;
    }
    if (!t) {
        // Not below the body after all; take the world poses.
        const Quat inv = glm::inverse(bodyT->rotation());
        const Vec3 p = inv * (c.transform().transformPoint(c.center()) - bodyT->position());
        return {p, glm::normalize(inv * c.transform().rotation())};
    }
    m = glm::scale(Mat4(1), bodyT->lossyScale()) * m;
    return {Vec3(m * Vec4(c.center(), 1)), glm::normalize(q)};
}

// Whether two boxes (world poses, half extents) overlap or touch: no separating axis among
// the 15 of two boxes.
bool boxesOverlap(const btTransform& a, const btVector3& ha, const btTransform& b,
                  const btVector3& hb) {
    const btMatrix3x3 r = a.getBasis().transposeTimes(b.getBasis());  // b's axes in a's frame
    const btVector3 t = (b.getOrigin() - a.getOrigin()) * a.getBasis();
    btScalar ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]) + btScalar(1e-6);
    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > ha[i] + hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2])
            return false;
    for (int j = 0; j < 3; ++j) {
        const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > hb[j] + ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const btScalar rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// The proxies whose boxes meet a query box.
struct ProxyList : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*> found;
    bool process(const btBroadphaseProxy* p) override {
        found.push_back(p);
        return true;
    }
};

// Rejects pairs by group, pairs within one body (a body's own triggers) and solid pairs of two
// static or kinematic objects, which nothing would answer.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        Rec* r0 = recOf(o0);
        Rec* r1 = recOf(o1);
        BodyRec* b0 = bodyOf(r0);
        if (b0 && b0 == bodyOf(r1)) return false;
        const bool sensor = !o0->hasContactResponse() || !o1->hasContactResponse();
        if (!sensor && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject())
            return false;
        return true;
    }
};

// The nearest hit, with the compound child it was on.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace bullet

using namespace bullet;

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& w) : owner(w) {
        // Bullet's default pools hold 4096 manifolds and algorithms (some 4 MB per world); a
        // table with one die needs a few dozen, and past a full pool Bullet allocates anyway.
        btDefaultCollisionConstructionInfo pools;
        pools.m_defaultMaxPersistentManifoldPoolSize = 64;
        pools.m_defaultMaxCollisionAlgorithmPoolSize = 64;
        config = std::make_unique<btDefaultCollisionConfiguration>(pools);
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                          solver.get(), config.get());
        world->getPairCache()->setOverlapFilterCallback(&filter);
        // Static objects get their boxes updated when they move (pushStatic), the rest while
        // they are awake.
        world->setForceUpdateAllAabbs(false);
        // A broadphase margin five times Bullet's: a thrown die moves about Bullet's margin
        // every substep, and each box that leaves its margin is looked up against both trees
        // again; measured on the die's throws, this costs few extra pairs. The margin is
        // Bullet's global; every world here sets the same value.
        gDbvtMargin = 0.25f;
        applySettings();
    }

    PhysicsWorld& owner;
    PairFilter filter;  // outlives the broadphase that calls it
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<ColliderRec>> colliders;  // registration order
    std::vector<std::unique_ptr<BodyRec>> bodies;         // registration order
    std::vector<ColliderRec*> queue;  // to read at the next sync; sorted by id only then
    // Shapes that a body's compound may still name until the body is rebuilt in the next sync.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    uint64_t nextId = 1;

    // Ignored collider pairs, and the object pairs they were applied to in Bullet.
    std::map<PairKey, std::pair<ColliderRec*, ColliderRec*>> ignored;
    std::map<PairKey, std::pair<Rec*, Rec*>> applied;
    bool ignoresDirty = false;

    // Collider pairs touching after the last substep: (trigger, other) or (lower, higher) id,
    // sorted.
    std::vector<PairKey> touching;
    struct Event {
        bool sensor;
        ColliderRec* a;  // the trigger, for a sensor event
        ColliderRec* b;
        Vec3 point;
    };
    std::vector<Event> events;

    // What the syncs since the last step changed that a step with every body asleep would have
    // to look at: anything rebuilt or re-inserted, and the boxes (before and after the move)
    // of static colliders that moved.
    bool restructured = true;
    std::vector<std::pair<btVector3, btVector3>> movedStatic;
    std::vector<PairKey> touchingNow;  // collectPairs' scratch, kept for its capacity
    ProxyList candidates;              // sensorPairs' scratch
    std::vector<std::pair<btVector3, btVector3>> triggerBoxes;  // also

    double accumulator = 0;
    Vec3 origin{0, 0, 0};
    Vec3 gravity{0, 0, 0};
    float sleepLinear = -1;
    float sleepAngular = -1;

    // Settings -------------------------------------------------------------------------------

    void applySettings() {
        const PhysicsSettings& s = owner.settings_;
        if (s.origin != origin) shiftOrigin(s.origin);
        if (s.gravity != gravity) {
            gravity = s.gravity;
            world->setGravity(toBt(gravity));
        }
        if (s.sleepLinear != sleepLinear || s.sleepAngular != sleepAngular) {
            sleepLinear = s.sleepLinear;
            sleepAngular = s.sleepAngular;
            for (auto& b : bodies) b->body->setSleepingThresholds(sleepLinear, sleepAngular);
        }
    }

    void shiftOrigin(Vec3 newOrigin) {
        const btVector3 d = toBt(origin - newOrigin);
        auto shift = [&](btTransform t) {
            t.setOrigin(t.getOrigin() + d);
            return t;
        };
        for (auto& b : bodies) {
            btRigidBody& body = *b->body;
            body.setWorldTransform(shift(body.getWorldTransform()));
            body.setInterpolationWorldTransform(shift(body.getInterpolationWorldTransform()));
            b->lastWritten = shift(b->lastWritten);
            b->kinFrom = shift(b->kinFrom);
            b->kinTo = shift(b->kinTo);
            if (b->inWorld) world->updateSingleAabb(&body);
        }
        for (auto& c : colliders) {
            c->posed = false;
            enqueue(*c, false);
        }
        for (auto& b : bodies) b->triggersPlaced = false;
        origin = newOrigin;
        restructured = true;
    }

    // Registration ---------------------------------------------------------------------------

    void enqueue(ColliderRec& c, bool rehome) {
        c.rehome = c.rehome || rehome;
        if (c.queued) return;
        c.queued = true;
        queue.push_back(&c);
    }

    // Every registered collider at or below `t`.
    static void enqueueBelow(const Transform& t, bool rehome) {
        for (Collider* c : t.colliders_) {
            auto* r = static_cast<ColliderRec*>(c->handle);
            r->world->impl_->enqueue(*r, rehome);
        }
        for (const Transform* ch : t.children_)
            if (ch->collidersBelow_) enqueueBelow(*ch, rehome);
    }

    // A move of the body's transform or of one above it carries the collider along with the
    // body: its pose in the body's frame, all that the record holds, stays. Any other change
    // queues it.
    void moved(ColliderRec& c, const Transform& mover, Transform::Change change) {
        if (change == Transform::Change::Pose && !c.queued && c.built && c.body)
            for (const Transform* t = &c.body->rb->transform(); t; t = t->parent_)
                if (t == &mover) return;
        // Re-parented, it may no longer be below its body: it counts as riding again once the
        // next sync has found its body.
        if (change == Transform::Change::Parent) ride(c, nullptr);
        enqueue(c, change == Transform::Change::Parent);
    }

    static void ride(ColliderRec& c, Transform* on) {
        if (c.ridesOn == on) return;
        if (c.ridesOn) --c.ridesOn->riders_;
        c.ridesOn = on;
        if (on) ++on->riders_;
    }

    void addCollider(Collider& c) {
        if (c.handle || c.object().isTemplate()) return;
        auto r = std::make_unique<ColliderRec>();
        r->id = nextId++;
        r->world = &owner;
        r->collider = &c;
        c.handle = r.get();
        c.transform().addCollider(c);
        enqueue(*r, true);
        colliders.push_back(std::move(r));
    }

    void removeCollider(Collider& c) {
        auto* r = static_cast<ColliderRec*>(c.handle);
        if (!r) return;
        if (r->queued) std::erase(queue, r);
        c.transform().removeCollider(c);
        detach(*r);
        for (auto it = ignored.begin(); it != ignored.end();)
            if (it->second.first == r || it->second.second == r) {
                it = ignored.erase(it);
                ignoresDirty = true;
            } else {
                ++it;
            }
        std::erase_if(touching,
                      [&](const PairKey& k) { return k.first == r->id || k.second == r->id; });
        for (auto& e : events)
            if (e.a == r || e.b == r) e.a = e.b = nullptr;
        c.handle = nullptr;
        std::erase_if(colliders,
                      [&](const std::unique_ptr<ColliderRec>& p) { return p.get() == r; });
    }

    void addBody(Rigidbody& rb) {
        if (rb.handle || rb.object().isTemplate()) return;
        auto r = std::make_unique<BodyRec>();
        r->id = nextId++;
        r->isBody = true;
        r->world = &owner;
        r->rb = &rb;
        r->compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, kMinMass), nullptr,
                                                      r->compound.get(), btVector3(1, 1, 1));
        r->body = std::make_unique<btRigidBody>(info);
        r->body->setUserPointer(static_cast<Rec*>(r.get()));
        r->body->setSleepingThresholds(sleepLinear, sleepAngular);
        const Vec3 p = rb.transform().position();
        const Quat q = rb.transform().rotation();
        const btTransform tr(toBt(q), toBt(p - origin));
        r->body->setWorldTransform(tr);
        r->body->setInterpolationWorldTransform(tr);
        r->writtenPos = p;
        r->writtenRot = q;
        r->lastWritten = tr;
        r->kinFrom = r->kinTo = tr;
        r->body->setLinearVelocity(toBt(rb.pendingVelocity_));
        r->body->setAngularVelocity(toBt(rb.pendingAngularVelocity_));
        if (rb.pendingForce_ != Vec3(0)) {
            r->force = toBt(rb.pendingForce_);
            r->hasForce = true;
        }
        r->torqueImpulse = toBt(rb.pendingTorqueImpulse_);
        rb.pendingForce_ = rb.pendingTorqueImpulse_ = Vec3(0);
        rb.pendingVelocity_ = rb.pendingAngularVelocity_ = Vec3(0);
        rb.handle = r.get();
        bodies.push_back(std::move(r));
        // The colliders below that have no nearer body now ride on this one.
        if (rb.transform().collidersBelow_) enqueueBelow(rb.transform(), true);
    }

    void removeBody(Rigidbody& rb) {
        auto* r = static_cast<BodyRec*>(rb.handle);
        if (!r) return;
        // Its colliders turn static at the next sync, when the scene can be read again.
        for (auto* list : {&r->triggers, &r->solids})
            for (auto* c : std::vector<ColliderRec*>(*list)) {
                detach(*c);
                enqueue(*c, true);
            }
        forget(r);
        if (r->inWorld) world->removeRigidBody(r->body.get());
        rb.handle = nullptr;
        ignoresDirty = true;
        std::erase_if(bodies, [&](const std::unique_ptr<BodyRec>& p) { return p.get() == r; });
    }

    void clear() {
        for (auto& c : colliders) {
            if (c->inWorld) world->removeCollisionObject(c->object.get());
            ride(*c, nullptr);
            c->collider->transform().removeCollider(*c->collider);
            c->collider->handle = nullptr;
        }
        queue.clear();
        for (auto& b : bodies) {
            if (b->inWorld) world->removeRigidBody(b->body.get());
            b->rb->handle = nullptr;
        }
        for (auto& e : events) e.a = e.b = nullptr;
        applied.clear();
        ignored.clear();
        touching.clear();
        movedStatic.clear();
        restructured = true;
        bodies.clear();
        colliders.clear();
        retired.clear();
        accumulator = 0;
    }

    // Building -------------------------------------------------------------------------------

    // Takes a collider out of Bullet; it is built again by the next sync.
    void detach(ColliderRec& c) {
        ride(c, nullptr);
        if (c.object) {
            forget(&c);
            if (c.inWorld) world->removeCollisionObject(c.object.get());
            c.object.reset();
        }
        if (c.body) {
            auto& list = c.trigger ? c.body->triggers : c.body->solids;
            std::erase(list, &c);
            if (!c.trigger) c.body->rebuild = true;
            c.body->triggersPlaced = false;
            c.body->hullStale = true;
        }
        restructured = true;
        if (c.shape) retired.push_back(std::move(c.shape));
        c.body = nullptr;
        c.built = false;
        c.inWorld = false;
        c.posed = false;
        ignoresDirty = true;
    }

    void build(ColliderRec& c, BodyRec* target, bool trigger, Vec3 half) {
        const Collider& col = *c.collider;
        c.half = half;
        c.shape = std::make_unique<btBoxShape>(toBt(half));
        c.trigger = trigger;
        c.body = target;
        c.built = true;
        c.posed = false;
        c.friction = col.friction();
        c.restitution = col.restitution();
        ignoresDirty = true;
        restructured = true;
        if (target) {
            target->triggersPlaced = false;
            target->hullStale = true;
        }
        if (target && !trigger) {
            insertById(target->solids, &c);
            target->rebuild = true;
            return;
        }
        c.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.object;
        o.setCollisionShape(c.shape.get());
        o.setUserPointer(static_cast<Rec*>(&c));
        o.setFriction(c.friction);
        o.setRestitution(c.restitution);
        int flags = o.getCollisionFlags();
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (target) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Asleep, so that Bullet does not update its broadphase box every substep:
            // placeTriggers does that when a ray query needs it.
            o.forceActivationState(ISLAND_SLEEPING);
            c.group = kBodyTriggerGroup;
            c.mask = kBodyTriggerMask;
            insertById(target->triggers, &c);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            // As Bullet does for static bodies: asleep, so a pair of it and a sleeping body
            // needs no collision test.
            o.forceActivationState(ISLAND_SLEEPING);
            c.group = trigger ? kStaticTriggerGroup : kStaticGroup;
            c.mask = trigger ? kStaticTriggerMask : kStaticMask;
        }
        o.setCollisionFlags(flags);
    }

    void resize(ColliderRec& c, Vec3 half) {
        restructured = true;
        if (c.shape) retired.push_back(std::move(c.shape));
        c.half = half;
        c.shape = std::make_unique<btBoxShape>(toBt(half));
        if (c.body) c.body->hullStale = true;
        if (c.object) {
            c.object->setCollisionShape(c.shape.get());
            reinsertObject(c);
        } else if (c.body) {
            c.body->rebuild = true;
        }
    }

    void syncCollider(ColliderRec& c) {
        const Collider& col = *c.collider;
        BodyRec* target = c.body;
        if (c.rehome || !c.built) {
            Rigidbody* rb = col.attachedRigidbody();
            // A Rigidbody outside the simulation leaves its colliders static.
            target = rb ? static_cast<BodyRec*>(rb->handle) : nullptr;
            c.rehome = false;
        }
        Rigidbody* rb = target ? target->rb : nullptr;
        const bool trigger = col.isTrigger();
        const Vec3 half = halfExtentsOf(col);
        if (!c.built || c.body != target || c.trigger != trigger) {
            detach(c);
            build(c, target, trigger, half);
        } else if (half != c.half) {
            resize(c, half);
        }
        if (col.friction() != c.friction || col.restitution() != c.restitution) {
            c.friction = col.friction();
            c.restitution = col.restitution();
            restructured = true;
            if (c.object) {
                c.object->setFriction(c.friction);
                c.object->setRestitution(c.restitution);
            }
        }
        if (target) {
            const auto [p, q] = poseInBody(col, *rb);
            if (!c.posed || p != c.pos || q != c.rot) {
                c.pos = p;
                c.rot = q;
                c.local = btTransform(toBt(q), toBt(p));
                c.posed = true;
                if (!trigger) target->childMoved = true;
                target->triggersPlaced = false;
                target->hullStale = true;
                restructured = true;
            }
            ride(c, &rb->transform());
            return;  // triggers on a body are placed by syncBody
        }
        const Vec3 p = col.transform().transformPoint(col.center());
        const Quat q = col.transform().rotation();
        if (!c.posed || p != c.pos || q != c.rot) {
            c.pos = p;
            c.rot = q;
            c.posed = true;
            c.object->setWorldTransform(btTransform(toBt(q), toBt(p - origin)));
            if (c.inWorld) {
                const btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
                movedStatic.emplace_back(proxy->m_aabbMin, proxy->m_aabbMax);
                world->updateSingleAabb(c.object.get());
                movedStatic.emplace_back(proxy->m_aabbMin, proxy->m_aabbMax);
            }
        }
        if (!c.inWorld) {
            world->addCollisionObject(c.object.get(), c.group, c.mask);
            c.inWorld = true;
            restructured = true;
        }
    }

    btVector3 inertiaOf(const BodyRec& b, float mass) const {
        if (b.solids.empty()) return btVector3(mass, mass, mass) / 6;
        if (b.direct) {
            btVector3 i;
            b.solids[0]->shape->calculateLocalInertia(mass, i);
            return i;
        }
        // Mass shared by volume; each box's tensor is turned into the body's frame and moved by
        // the parallel-axis rule. Bullet keeps only the diagonal.
        double volume = 0;
        for (auto* s : b.solids) volume += 8.0 * s->half.x * s->half.y * s->half.z;
        glm::dmat3 total(0);
        for (auto* s : b.solids) {
            const glm::dvec3 h(s->half);
            const double v = 8.0 * h.x * h.y * h.z;
            const double m =
                volume > 0 ? mass * v / volume : double(mass) / double(b.solids.size());
            glm::dmat3 box(0);
            box[0][0] = m / 3 * (h.y * h.y + h.z * h.z);
            box[1][1] = m / 3 * (h.x * h.x + h.z * h.z);
            box[2][2] = m / 3 * (h.x * h.x + h.y * h.y);
            const glm::dmat3 r(glm::mat3_cast(s->rot));
            const glm::dvec3 d(s->pos);
            total += r * box * glm::transpose(r) +
                     m * (glm::dot(d, d) * glm::dmat3(1) - glm::outerProduct(d, d));
        }
        return btVector3(btScalar(total[0][0]), btScalar(total[1][1]), btScalar(total[2][2]));
    }

    void applyProps(BodyRec& b, bool all) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const float mass = std::max(rb.mass, kMinMass);
        if (all || mass != b.mass || rb.isKinematic != b.kinematic) {
            if (rb.isKinematic) {
                body.setCollisionFlags(body.getCollisionFlags() |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setMassProps(0, btVector3(0, 0, 0));
                body.forceActivationState(DISABLE_DEACTIVATION);
            } else {
                body.setCollisionFlags(body.getCollisionFlags() &
                                       ~btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setMassProps(mass, inertiaOf(b, mass));
                if (body.getActivationState() == DISABLE_DEACTIVATION)
                    body.forceActivationState(ACTIVE_TAG);
                body.activate(true);
            }
            body.updateInertiaTensor();
            b.mass = mass;
            b.kinematic = rb.isKinematic;
        }
        if (all || rb.useGravity != b.gravity) {
            if (rb.useGravity) {
                body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(world->getGravity());
            } else {
                body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(btVector3(0, 0, 0));
            }
            b.gravity = rb.useGravity;
        }
        if (all || rb.linearDamping != b.linearDamping || rb.angularDamping != b.angularDamping) {
            body.setDamping(rb.linearDamping, rb.angularDamping);
            b.linearDamping = rb.linearDamping;
            b.angularDamping = rb.angularDamping;
        }
        if (!b.solids.empty()) {
            // Bullet keeps one material per object: a body takes its first solid collider's.
            body.setFriction(b.solids[0]->friction);
            body.setRestitution(b.solids[0]->restitution);
        }
        if (all) body.setSleepingThresholds(sleepLinear, sleepAngular);
    }

    void rebuildBody(BodyRec& b) {
        btRigidBody& body = *b.body;
        if (b.inWorld) {
            world->removeRigidBody(&body);
            b.inWorld = false;
        }
        b.direct = b.solids.size() == 1 && isIdentity(*b.solids[0]);
        if (b.direct) {
            body.setCollisionShape(b.solids[0]->shape.get());
        } else {
            auto compound = std::make_unique<btCompoundShape>();
            for (auto* s : b.solids)
                compound->addChildShape(btTransform(toBt(s->rot), toBt(s->pos)), s->shape.get());
            body.setCollisionShape(compound.get());
            b.compound = std::move(compound);
        }
        applyProps(b, true);
        b.kinFrom = b.kinTo = body.getWorldTransform();
        if (!b.torqueImpulse.isZero() && !b.kinematic) {
            body.applyTorqueImpulse(b.torqueImpulse);
            b.torqueImpulse.setZero();
        }
        world->addRigidBody(&body, kBodyGroup, kBodyMask);
        b.inWorld = true;
        b.rebuild = false;
        b.childMoved = false;
        b.triggersPlaced = false;
        b.hullStale = true;
        restructured = true;
    }

    void moveChildren(BodyRec& b) {
        if (b.direct || b.solids.size() == 1) {
            rebuildBody(b);
            return;
        }
        const int n = static_cast<int>(b.solids.size());
        for (int i = 0; i < n; ++i) {
            const ColliderRec& s = *b.solids[static_cast<size_t>(i)];
            b.compound->updateChildTransform(i, btTransform(toBt(s.rot), toBt(s.pos)), i == n - 1);
        }
        if (!b.kinematic) {
            b.body->setMassProps(b.mass, inertiaOf(b, b.mass));
            b.body->updateInertiaTensor();
        }
        if (b.inWorld) world->updateSingleAabb(b.body.get());
        b.childMoved = false;
        restructured = true;
    }

    bool propsChanged(const BodyRec& b) const {
        const Rigidbody& rb = *b.rb;
        if (std::max(rb.mass, kMinMass) != b.mass || rb.useGravity != b.gravity ||
            rb.linearDamping != b.linearDamping || rb.angularDamping != b.angularDamping)
            return true;
        if (b.solids.empty()) return false;
        return b.body->getFriction() != b.solids[0]->friction ||
               b.body->getRestitution() != b.solids[0]->restitution;
    }

    // Puts the body's triggers where the body is; with `updateAabbs`, their broadphase boxes
    // too. Nothing in Bullet's step reads them: they are placed only where they are read, by
    // the pairs, the quiet test and ray casts, and a trigger new to the world before it is
    // added.
    void placeTriggers(BodyRec& b, bool updateAabbs) {
        const btTransform& t = b.body->getWorldTransform();
        if (b.triggersPlaced && t == b.triggersAt && (b.triggerAabbsFresh || !updateAabbs)) return;
        b.triggersAt = t;
        b.triggersPlaced = true;
        b.triggerAabbsFresh = updateAabbs;
        for (auto* c : b.triggers) {
            c->object->setWorldTransform(t * c->local);
            if (!c->inWorld) {
                world->addCollisionObject(c->object.get(), c->group, c->mask);
                c->inWorld = true;
                restructured = true;
            } else if (updateAabbs) {
                world->updateSingleAabb(c->object.get());
            }
        }
    }

    // With `forQueries`, the triggers' broadphase boxes are brought up to date for ray casts;
    // before a step Bullet does that itself at the start of the substep.
    void syncBody(BodyRec& b, bool forQueries) {
        Rigidbody& rb = *b.rb;
        if (rb.isKinematic != b.kinematic) b.rebuild = true;
        if (b.rebuild)
            rebuildBody(b);
        else if (b.childMoved)
            moveChildren(b);
        if (propsChanged(b)) applyProps(b, false);

        btRigidBody& body = *b.body;
        const Vec3 p = rb.transform().position();
        const Quat q = rb.transform().rotation();
        if (b.kinematic) {
            // At the target at once, for ray casts; the substeps sweep it from kinFrom so that
            // Bullet sees the velocity of the move.
            const btTransform target(toBt(q), toBt(p - origin));
            if (!(target == b.kinTo)) {
                b.kinTo = target;
                body.setWorldTransform(target);
                if (b.inWorld) world->updateSingleAabb(&body);
            }
            b.writtenPos = p;
            b.writtenRot = q;
        } else if (p != b.writtenPos || q != b.writtenRot) {
            // The game moved or turned the body itself. A part that did not change keeps
            // Bullet's own value, which is more precise than the scene's far from the origin.
            btTransform t = body.getWorldTransform();
            if (p != b.writtenPos) t.setOrigin(toBt(p - origin));
            if (q != b.writtenRot) t.setRotation(toBt(q));
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
            if (b.inWorld) world->updateSingleAabb(&body);
            b.writtenPos = p;
            b.writtenRot = q;
            b.lastWritten = t;
            b.edgeWakeUps = 0;
        }
        // Before a step only a trigger new to the world needs its place (to be added there);
        // the pairs place the others when they need them.
        if (forQueries || std::any_of(b.triggers.begin(), b.triggers.end(),
                                      [](const ColliderRec* c) { return !c->inWorld; }))
            placeTriggers(b, forQueries);
    }

    void sync(bool forQueries) {
        applySettings();
        // In registration order, as Bullet heard of them when every collider was read.
        owner.lastSynced_.clear();
        std::sort(queue.begin(), queue.end(),
                  [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
        for (ColliderRec* c : queue) {
            c->queued = false;
            owner.lastSynced_.push_back(c->collider);
            syncCollider(*c);
        }
        queue.clear();
        for (auto& b : bodies) syncBody(*b, forQueries);
        retired.clear();
        refreshIgnores();
    }

    // Ignored pairs --------------------------------------------------------------------------

    Rec* ownerOf(ColliderRec* c) const {
        if (!c->built) return nullptr;
        if (c->object) return c->inWorld ? c : nullptr;
        return c->body;
    }

    static void setIgnore(Rec* a, Rec* b, bool on) {
        objectOf(a)->setIgnoreCollisionCheck(objectOf(b), on);
        objectOf(b)->setIgnoreCollisionCheck(objectOf(a), on);
    }

    // Drops what was applied for a record whose Bullet object is going away.
    void forget(Rec* r) {
        for (auto it = applied.begin(); it != applied.end();)
            if (it->second.first == r || it->second.second == r) {
                setIgnore(it->second.first, it->second.second, false);
                it = applied.erase(it);
                ignoresDirty = true;
            } else {
                ++it;
            }
    }

    // Out of the world and in again: the pair cache loses every pair of the object with its
    // contact points, and the broadphase finds the pairs again through the filters. An ignore
    // flag alone leaves an existing contact in the solver.
    void reinsertObject(Rec* r) {
        if (r->isBody) {
            auto* b = static_cast<BodyRec*>(r);
            if (!b->inWorld) return;
            restructured = true;
            world->removeRigidBody(b->body.get());
            world->addRigidBody(b->body.get(), kBodyGroup, kBodyMask);
        } else {
            reinsertObject(*static_cast<ColliderRec*>(r));
        }
    }
    void reinsertObject(ColliderRec& c) {
        if (!c.inWorld) return;
        restructured = true;
        world->removeCollisionObject(c.object.get());
        world->addCollisionObject(c.object.get(), c.group, c.mask);
    }

    void refreshIgnores() {
        if (!ignoresDirty) return;
        ignoresDirty = false;
        restructured = true;
        std::map<PairKey, std::pair<Rec*, Rec*>> desired;
        for (auto& [key, pair] : ignored) {
            Rec* a = ownerOf(pair.first);
            Rec* b = ownerOf(pair.second);
            if (!a || !b || a == b) continue;
            if (a->id > b->id) std::swap(a, b);
            desired.emplace(PairKey{a->id, b->id}, std::pair{a, b});
        }
        for (auto& [key, pair] : applied)
            if (!desired.count(key)) setIgnore(pair.first, pair.second, false);
        for (auto& [key, pair] : desired)
            if (!applied.count(key)) {
                setIgnore(pair.first, pair.second, true);
                reinsertObject(pair.second->isBody ? pair.second : pair.first);
            }
        applied = std::move(desired);
    }

    // Stepping -------------------------------------------------------------------------------

    void substep(double h, int k, int n) {
        for (auto& b : bodies) {
            if (!b->inWorld) continue;
            if (b->kinematic && !(b->kinFrom == b->kinTo)) {
                const btScalar f = btScalar(k + 1) / btScalar(n);
                btTransform t;
                t.setOrigin(b->kinFrom.getOrigin().lerp(b->kinTo.getOrigin(), f));
                t.setRotation(b->kinFrom.getRotation().slerp(b->kinTo.getRotation(), f));
                b->body->setWorldTransform(t);
            }
            // A force for "the next physics step" acts in exactly one substep.
            if (k == 0 && b->hasForce) {
                if (!b->kinematic) {
                    b->body->activate(true);
                    b->body->applyCentralForce(b->force);
                }
                b->force.setZero();
                b->hasForce = false;
            }
        }
        gDeactivationTime = owner.settings_.deactivationTime;
        world->stepSimulation(btScalar(h), 0);
        ++owner.stats_.substeps;
        // The body's triggers are placed where the pairs need them (sensorPairs): nothing in
        // Bullet's step reads them.
        wakeEdgeSleepers();
        collectPairs();
    }

    void wakeEdgeSleepers() {
        const float g = glm::length(gravity);
        const btVector3 up = g > 0 ? toBt(-gravity / g) : btVector3(0, 1, 0);
        for (auto& b : bodies) {
            if (!b->inWorld || b->kinematic) continue;
            btRigidBody& body = *b->body;
            int state = body.getActivationState();
            if (state == ISLAND_SLEEPING && b->prevState != ISLAND_SLEEPING && g > 0 &&
                b->solids.size() == 1 && b->edgeWakeUps < kMaxEdgeWakeUps) {
                btQuaternion q = body.getWorldTransform().getRotation();
                if (!b->direct) q *= toBt(b->solids[0]->rot);
                const btMatrix3x3 m(q);
                btVector3 best(0, 0, 0);
                btScalar bestDot = 0;
                for (int i = 0; i < 3; ++i) {
                    const btVector3 axis = m.getColumn(i);
                    const btScalar d = axis.dot(up);
                    if (std::abs(d) > std::abs(bestDot)) {
                        bestDot = d;
                        best = d > 0 ? axis : -axis;
                    }
                }
                if (std::abs(bestDot) < kFlatCos) {
                    // Turn the axis nearest to up further up, onto the nearest face, as a roll
                    // about the edge below: the centre moves too. A turn alone would leave the
                    // linear velocity at exactly zero, which the game reads as "at rest".
                    const btVector3 turn = best.cross(up).normalized() * kEdgeNudge;
                    const btVector3 lever = up * toBt(b->solids[0]->half).length();
                    body.activate(true);
                    body.applyTorqueImpulse(body.getInvInertiaTensorWorld().inverse() * turn);
                    body.setLinearVelocity(body.getLinearVelocity() + turn.cross(lever));
                    ++b->edgeWakeUps;
                    ++owner.stats_.edgeWakeUps;
                    state = body.getActivationState();
                }
            }
            b->prevState = state;
        }
    }

    void collectPairs() {
        std::vector<PairKey>& now = touchingNow;
        now.clear();
        const int manifolds = dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            Rec* r0 = recOf(m->getBody0());
            Rec* r1 = recOf(m->getBody1());
            if (!r0 || !r1) continue;
            const bool sensor = isTriggerRec(r0) || isTriggerRec(r1);
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                // A trigger counts only real overlap; a solid pair touches while Bullet keeps
                // a contact point, which gives no flicker while it rests.
                if (sensor && pt.getDistance() > 0) continue;
                ColliderRec* c0 = colliderAt(r0, pt.m_index0);
                ColliderRec* c1 = colliderAt(r1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                PairKey key;
                if (sensor) {
                    if (!c0->trigger) std::swap(c0, c1);
                    key = {c0->id, c1->id};
                } else {
                    key = ordered(c0->id, c1->id);
                }
                // A manifold holds a few points, a step a few manifolds: linear scans are cheap.
                if (std::find(now.begin(), now.end(), key) != now.end()) continue;
                now.push_back(key);
                if (!std::binary_search(touching.begin(), touching.end(), key)) {
                    const Vec3 at =
                        origin +
                        toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                    events.push_back({sensor, c0, c1, at});
                }
            }
        }
        sensorPairs(now);
        std::sort(now.begin(), now.end());
        touching.swap(now);
    }

    // The box in the body's frame around its triggers' boxes (margins included).
    static void makeHull(BodyRec& b) {
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (const ColliderRec* c : b.triggers) {
            const btVector3 h = c->shape->getHalfExtentsWithMargin();
            const btMatrix3x3 turned = c->local.getBasis().absolute();
            const btVector3 ext(turned[0].dot(h), turned[1].dot(h), turned[2].dot(h));
            lo.setMin(c->local.getOrigin() - ext);
            hi.setMax(c->local.getOrigin() + ext);
        }
        b.hullCentre = (lo + hi) * 0.5f;
        b.hullHalf = (hi - lo) * 0.5f;
        b.hullStale = false;
    }

    // Adds to `now` (and to the events, when new) the pairs of a body's trigger and a solid
    // that it overlaps: the solids of other bodies and static solids, as the broadphase would
    // have paired them, unless the pair is ignored.
    void sensorPairs(std::vector<PairKey>& now) {
        // Other bodies' broadphase boxes are from the start of the substep: a margin for their
        // move since.
        const btVector3 slack(0.25f, 0.25f, 0.25f);
        // A static solid's broadphase box is where it is now and holds its whole box (see
        // syncCollider); a trigger whose own box misses it by this much cannot overlap it, far
        // beyond the tolerances of boxesOverlap, so that test is not made.
        const btVector3 staticGap(0.01f, 0.01f, 0.01f);
        // With no other body in the world only static solids can be met, and those only
        // within the gap: the query reaches no farther. It walks the same tree in the same
        // order, so the solids it finds come in the order the wider query gave them.
        size_t inWorld = 0;
        for (const auto& b : bodies) inWorld += b->inWorld ? 1 : 0;
        const btVector3 reach = inWorld > 1 ? slack : staticGap;
        for (auto& b : bodies) {
            if (!b->inWorld || b->triggers.empty()) continue;
            if (std::none_of(b->triggers.begin(), b->triggers.end(),
                             [](const ColliderRec* c) { return c->inWorld; }))
                continue;
            // First what the hull meets where the body is: a query with a larger box finds
            // more proxies but in the same order, and each is tested exactly below.
            if (b->hullStale) makeHull(*b);
            const btTransform& t = b->body->getWorldTransform();
            const btMatrix3x3 turned = t.getBasis().absolute();
            const btVector3 mid = t(b->hullCentre);
            const btVector3 ext(turned[0].dot(b->hullHalf), turned[1].dot(b->hullHalf),
                                turned[2].dot(b->hullHalf));
            const btVector3 lo = mid - ext - kHullPad, hi = mid + ext + kHullPad;
            candidates.found.clear();
            broadphase->aabbTest(lo - reach, hi + reach, candidates);
            bool placed = false;
            for (const btBroadphaseProxy* p : candidates.found) {
                if (!(p->m_collisionFilterGroup & kBodyTriggerMeets)) continue;
                const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
                Rec* r = recOf(o);
                if (!r || bodyOf(r) == b.get() || !o->hasContactResponse()) continue;
                const btCollisionShape* shape = o->getCollisionShape();
                const btTransform& at = o->getWorldTransform();
                const int parts =
                    shape->isCompound()
                        ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes()
                        : 1;
                const bool isStatic = (p->m_collisionFilterGroup & kStaticGroup) != 0;
                // A static solid that misses all the triggers' boxes together misses each.
                if (isStatic && !TestAabbAgainstAabb2(lo - staticGap, hi + staticGap, p->m_aabbMin,
                                                      p->m_aabbMax))
                    continue;
                if (!placed) {
                    placed = true;
                    placeTriggers(*b, false);
                    triggerBoxes.resize(b->triggers.size());
                    for (size_t i = 0; i < b->triggers.size(); ++i) {
                        const ColliderRec* c = b->triggers[i];
                        if (!c->inWorld) continue;
                        auto& [cl, ch] = triggerBoxes[i];
                        c->shape->getAabb(c->object->getWorldTransform(), cl, ch);
                        cl -= staticGap;
                        ch += staticGap;
                    }
                }
                for (size_t i = 0; i < b->triggers.size(); ++i) {
                    ColliderRec* c = b->triggers[i];
                    if (!c->inWorld || !c->object->checkCollideWith(o)) continue;
                    if (isStatic &&
                        !TestAabbAgainstAabb2(triggerBoxes[i].first, triggerBoxes[i].second,
                                              p->m_aabbMin, p->m_aabbMax))
                        continue;
                    const btTransform& ct = c->object->getWorldTransform();
                    const btVector3 ch = c->shape->getHalfExtentsWithMargin();
                    for (int k = 0; k < parts; ++k) {
                        const btCollisionShape* part = shape;
                        btTransform pt = at;
                        if (shape->isCompound()) {
                            const auto* cs = static_cast<const btCompoundShape*>(shape);
                            part = cs->getChildShape(k);
                            pt = at * cs->getChildTransform(k);
                        }
                        if (part->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
                        const btVector3 ph =
                            static_cast<const btBoxShape*>(part)->getHalfExtentsWithMargin();
                        if (!boxesOverlap(ct, ch, pt, ph)) continue;
                        ColliderRec* other = colliderAt(r, k);
                        if (!other || other == c) continue;
                        const PairKey key{c->id, other->id};
                        if (std::find(now.begin(), now.end(), key) != now.end()) continue;
                        now.push_back(key);
                        if (!std::binary_search(touching.begin(), touching.end(), key))
                            events.push_back({true, c, other, origin + toVec(ct.getOrigin())});
                    }
                }
            }
        }
    }

    // True when a substep could change nothing: every body in the world is asleep with no
    // force waiting, nothing was rebuilt, and no static collider moved (before or after the
    // move) near a body or its triggers. A sleeping body does not meet a static collider;
    // its triggers, which are tested every substep whether it sleeps or not, would meet one
    // that moves into them, so those steps still run and the trigger reports entering.
    bool quiet() {
        if (restructured) return false;
        for (const auto& b : bodies) {
            if (!b->inWorld) continue;
            if (b->kinematic || b->hasForce || b->body->getActivationState() != ISLAND_SLEEPING)
                return false;
        }
        if (movedStatic.empty()) return true;
        for (auto& b : bodies)
            if (b->inWorld) placeTriggers(*b, true);
        // Bullet keeps contact points up to its breaking threshold; a margin over that.
        const btVector3 slack(0.1f, 0.1f, 0.1f);
        auto near = [&](const btCollisionObject* o) {
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            if (!p) return false;
            const btVector3 lo = p->m_aabbMin - slack, hi = p->m_aabbMax + slack;
            for (const auto& [mlo, mhi] : movedStatic)
                if (TestAabbAgainstAabb2(lo, hi, mlo, mhi)) return true;
            return false;
        };
        for (const auto& b : bodies) {
            if (!b->inWorld) continue;
            if (near(b->body.get())) return false;
            for (const auto* c : b->triggers)
                if (c->inWorld && near(c->object.get())) return false;
        }
        return true;
    }

    void writeBack() {
        for (auto& b : bodies) {
            if (!b->inWorld || b->kinematic) continue;
            const btTransform& t = b->body->getWorldTransform();
            if (t == b->lastWritten) continue;
            Transform& tr = b->rb->transform();
            tr.setPosition(origin + toVec(t.getOrigin()));
            tr.setRotation(toQuat(t.getRotation()));
            b->writtenPos = tr.position();
            b->writtenRot = tr.rotation();
            b->lastWritten = t;
        }
    }

    // Events ---------------------------------------------------------------------------------

    // Calls `send` on each begun, enabled component of `o` while event i is still valid (a
    // handler may disable a collider of the event).
    template <class F>
    void sendTo(SceneObject& o, size_t i, F send) {
        std::vector<Component*> list;
        list.reserve(o.components().size());
        for (auto& c : o.components()) list.push_back(c.get());
        for (Component* c : list) {
            if (!events[i].a || !events[i].b) return;
            if (c->begun() && c->isActiveAndEnabled()) send(*c);
        }
    }

    void sendContact(size_t i, bool firstSide) {
        ColliderRec* self = firstSide ? events[i].a : events[i].b;
        SceneObject& o = self->collider->object();
        SceneObject* bodyObject = self->body ? &self->body->rb->object() : nullptr;
        auto send = [&](Component& c) {
            const Event& e = events[i];
            Contact contact;
            contact.self = (firstSide ? e.a : e.b)->collider;
            contact.other = (firstSide ? e.b : e.a)->collider;
            contact.point = e.point;
            c.onContact(contact);
        };
        sendTo(o, i, send);
        if (bodyObject && bodyObject != &o && events[i].a && events[i].b)
            sendTo(*bodyObject, i, send);
    }

    void deliver() {
        for (size_t i = 0; i < events.size(); ++i) {
            if (!events[i].a || !events[i].b) continue;
            if (events[i].sensor) {
                sendTo(events[i].a->collider->object(), i,
                       [&](Component& c) { c.onSensorEnter(*events[i].b->collider); });
            } else {
                sendContact(i, true);
                if (events[i].a && events[i].b) sendContact(i, false);
            }
        }
        events.clear();
    }
};

// PhysicsWorld ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), settings_(settings), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    clear();
}

LUDO_EVERY_FRAME void PhysicsWorld::step(float dt) {
    using Clk = std::chrono::steady_clock;
    const Clk::time_point start = timeSteps_ ? Clk::now() : Clk::time_point{};
    const auto timed = [&] {
        if (timeSteps_) secondsInStep_ += std::chrono::duration<double>(Clk::now() - start).count();
    };
    Impl& m = *impl_;
    const double h = settings_.fixedStep > 0 ? double(settings_.fixedStep) : 1.0 / 60.0;
    if (dt > 0) m.accumulator += dt;
    // The small allowance keeps a frame of exactly two substeps from counting as one.
    int n = static_cast<int>(std::floor(m.accumulator / h + 1e-6));
    m.accumulator = std::max(0.0, m.accumulator - n * h);
    n = std::min(n, std::max(settings_.maxSubSteps, 1));  // time beyond that is dropped
    // Without a body nothing can move or start touching: colliders without one never meet,
    // and the scene need not even be read; the next step with a body, or the next ray cast,
    // syncs whatever changed meanwhile.
    if (m.bodies.empty()) {
        m.restructured = true;
        m.movedStatic.clear();
        timed();
        stats_.events += m.events.size();
        m.deliver();
        return;
    }
    m.sync(false);
    // Nor while every body sleeps and nothing moves near one.
    const bool quiet = n > 0 && m.quiet();
    if (quiet)
        stats_.quietSubsteps += static_cast<uint64_t>(n);
    else
        for (int k = 0; k < n; ++k) m.substep(h, k, n);
    if (n > 0) {
        m.restructured = false;
        m.movedStatic.clear();
    }
    if (n > 0)
        for (auto& b : m.bodies) b->kinFrom = b->kinTo;
    m.writeBack();
    timed();
    stats_.events += m.events.size();
    m.deliver();
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                bool hitTriggers) const {
    Impl& m = *impl_;
    m.sync(true);
    const float len = glm::length(ray.direction);
    if (len <= 0 || maxDistance <= 0) return std::nullopt;
    const Vec3 dir = ray.direction / len;
    const btVector3 from = toBt(ray.origin - m.origin);
    const btVector3 to = from + toBt(dir) * maxDistance;
    NearestRay cb(from, to);
    cb.m_collisionFilterGroup = kQueryGroup;
    cb.m_collisionFilterMask =
        kBodyGroup | kStaticGroup | (hitTriggers ? kBodyTriggerGroup | kStaticTriggerGroup : 0);
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m.world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    ColliderRec* c = colliderAt(recOf(cb.m_collisionObject), cb.child);
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.collider = c->collider;
    hit.point = m.origin + toVec(cb.m_hitPointWorld);
    hit.normal = toVec(cb.m_hitNormalWorld);
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    // The die's clone is ignored against the pieces in the frame it is made; register what is
    // live and not yet known so that the pair is not lost.
    for (Collider* c : {&a, &b})
        if (!c->handle && c->isActiveAndEnabled()) addCollider(*c);
    auto* ra = static_cast<ColliderRec*>(a.handle);
    auto* rb = static_cast<ColliderRec*>(b.handle);
    if (!ra || !rb || ra == rb) return;
    const PairKey key = ordered(ra->id, rb->id);
    if (ignore) {
        if (ra->id > rb->id) std::swap(ra, rb);
        impl_->ignored[key] = {ra, rb};
    } else {
        impl_->ignored.erase(key);
    }
    impl_->ignoresDirty = true;
}

bool PhysicsWorld::isIgnored(const Collider& a, const Collider& b) const {
    auto* ra = static_cast<const ColliderRec*>(a.handle);
    auto* rb = static_cast<const ColliderRec*>(b.handle);
    if (!ra || !rb) return false;
    return impl_->ignored.count(ordered(ra->id, rb->id)) != 0;
}

void PhysicsWorld::addCollider(Collider& c) {
    impl_->addCollider(c);
}
void PhysicsWorld::removeCollider(Collider& c) {
    impl_->removeCollider(c);
}
void PhysicsWorld::addBody(Rigidbody& b) {
    impl_->addBody(b);
}
void PhysicsWorld::removeBody(Rigidbody& b) {
    impl_->removeBody(b);
}
void PhysicsWorld::clear() {
    impl_->clear();
}

// Components -----------------------------------------------------------------------------------
// Removal goes through the record's world, never through engine(): it also runs while the
// engine takes its objects down.

void Collider::onCreate() {
    if (isActiveAndEnabled()) engine().physics().addCollider(*this);
}

void Collider::onEnabled() {
    if (isActiveAndEnabled()) engine().physics().addCollider(*this);
}

void Collider::onDisabled() {
    if (handle) static_cast<ColliderRec*>(handle)->world->removeCollider(*this);
}

Collider::~Collider() {
    if (handle) static_cast<ColliderRec*>(handle)->world->removeCollider(*this);
}

void Collider::moved(const Transform& mover, Transform::Change change) {
    if (auto* r = static_cast<ColliderRec*>(handle)) r->world->impl_->moved(*r, mover, change);
}

void Collider::changed() {
    if (auto* r = static_cast<ColliderRec*>(handle)) r->world->impl_->enqueue(*r, false);
}

void Collider::setCenter(Vec3 c) {
    set(center_, c);
}

void Collider::setSize(Vec3 s) {
    set(size_, s);
}

void Collider::setTrigger(bool t) {
    set(isTrigger_, t);
}

void Collider::setFriction(float f) {
    set(friction_, f);
}

void Collider::setRestitution(float r) {
    set(restitution_, r);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<Rigidbody>()) return rb;
    return nullptr;
}

namespace {
BodyRec* bodyRecOf(const Rigidbody& rb) {
    return static_cast<BodyRec*>(rb.handle);
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (handle) bodyRecOf(*this)->world->removeBody(*this);
}

void Rigidbody::onCreate() {
    if (isActiveAndEnabled()) engine().physics().addBody(*this);
}

void Rigidbody::onEnabled() {
    if (isActiveAndEnabled()) engine().physics().addBody(*this);
}

void Rigidbody::onDisabled() {
    if (handle) bodyRecOf(*this)->world->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    if (auto* r = bodyRecOf(*this)) return toVec(r->body->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    auto* r = bodyRecOf(*this);
    if (!r) {
        pendingVelocity_ = v;
        return;
    }
    r->body->setLinearVelocity(toBt(v));
    r->body->activate(true);
    r->edgeWakeUps = 0;
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* r = bodyRecOf(*this)) return toVec(r->body->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    auto* r = bodyRecOf(*this);
    if (!r) {
        pendingAngularVelocity_ = w;
        return;
    }
    r->body->setAngularVelocity(toBt(w));
    r->body->activate(true);
    r->edgeWakeUps = 0;
}

void Rigidbody::addForce(Vec3 force) {
    auto* r = bodyRecOf(*this);
    if (!r) {
        pendingForce_ += force;
        return;
    }
    r->force += toBt(force);
    r->hasForce = true;
    r->edgeWakeUps = 0;
}

void Rigidbody::addTorqueImpulse(Vec3 torque) {
    auto* r = bodyRecOf(*this);
    if (!r) {
        pendingTorqueImpulse_ += torque;
        return;
    }
    if (r->rebuild) {
        // The inertia is known once the body is built.
        r->torqueImpulse += toBt(torque);
        return;
    }
    r->body->activate(true);
    r->body->applyTorqueImpulse(toBt(torque));
    r->edgeWakeUps = 0;
}

bool Rigidbody::isSleeping() const {
    auto* r = bodyRecOf(*this);
    return r && r->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (auto* r = bodyRecOf(*this)) r->body->activate(true);
}

void Rigidbody::setKinematic(bool k) {
    isKinematic = k;
}

}  // namespace ludo
