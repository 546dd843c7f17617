/*
 * Runs a whole engine headlessly, frame by frame, and checks what its physics does to scene
 * objects: settling and sleep, sensor and contact callbacks, ray casts, collider syncing, ignored
 * pairs, forces, moves made by game code, and teardown. Most tests build a scene through the
 * fixture's box helpers, step the engine for a time or until a condition holds, then read
 * transforms, bodies or the callback logs. Scene and settings live in one engine per fixture, so a
 * test starts from an empty world, while the table-driven tests either build a fresh engine per
 * row or let rows build on each other. Expected numbers follow from the box sizes and positions in
 * the setup, so changing a size or position means working out the expectations again.
 */
#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace ludo {
namespace {

// Records the physics callbacks its object receives.
class Recorder : public ComponentOf<Recorder> {
  public:
    // Holds borrowed pointers, compared by identity, so an entry may only be followed while its
    // collider is still alive.
    std::vector<Collider*> sensed;
    std::vector<Contact> contacts;
    void onSensorEnter(Collider& other) override { sensed.push_back(&other); }
    void onContact(const Contact& c) override { contacts.push_back(c); }
};

// Turns its object about y by a fixed angle every frame, on top of the physics, the way the
// die's spin does.
class Spinner : public ComponentOf<Spinner> {
  public:
    // Counts per frame and not per second, so a test can expect exactly frames times this value
    // whatever the step length is.
    float degreesPerFrame = 10;
    void onFrame() override { transform().rotateLocal(Vec3(0, degreesPerFrame, 0)); }
};

float degrees(float radians) {
    return radians * 180.0f / 3.14159265f;
}

// Angle in degrees between the box's nearest local axis and straight up.
float tiltFromFlat(const Transform& t) {
    // Holds the largest absolute cosine between a local axis and up. The absolute value makes
    // opposite faces equal, so a box on any of its six faces scores 1. Turned 45 degrees about z,
    // x and y both give 0.707 and the result is 45 degrees.
    float best = 0;
    for (Vec3 axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
        best = std::max(best, std::abs(glm::dot(t.rotation() * axis, Vec3(0, 1, 0))));
    // Rounding can push the dot product slightly above 1, where acos gives NaN and every
    // comparison with it fails, so the cosine is capped first.
    return degrees(std::acos(std::min(best, 1.0f)));
}

// Gives each test its own engine, since the test framework constructs a new fixture object per
// test. References from the helpers point into that engine and must not outlive it.
class PhysicsTest : public ::testing::Test {
  protected:
    explicit PhysicsTest(EngineOptions options = {}) : engine(options) {}

    // Leaves the choice between static and moving to the caller: the box belongs to a body if the
    // object or a parent has an active Rigidbody, and is static otherwise.
    BoxCollider& addBox(SceneObject& o, Vec3 size, bool trigger = false, Vec3 center = {0, 0, 0}) {
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        c.setCenter(center);
        c.setTrigger(trigger);
        return c;
    }
    // No Rigidbody is added, and that alone is what makes the box static.
    SceneObject& staticBox(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(pos);
        addBox(o, size);
        return o;
    }
    // A floor whose top face lies at y = top.
    SceneObject& floor(float top = 0, Vec3 centre = {0, 0, 0}) {
        // The slab is 1 thick, so its centre sits 0.5 below the wanted top: top = 0 puts it at y =
        // -0.5. Only x and z of centre are used; the height comes from top alone.
        return staticBox("Floor", Vec3(centre.x, top - 0.5f, centre.z), Vec3(40, 1, 40));
    }
    SceneObject& bodyBox(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(pos);
        // The body is added before its collider here; ColliderAddedBeforeItsBodyRidesOnTheBody
        // covers the opposite order.
        o.addComponent<Rigidbody>().mass = mass;
        addBox(o, size);
        return o;
    }
    // Dereferences the lookup without a check, so the object must already have a Rigidbody. The
    // same holds for a Collider in the next helper.
    static Rigidbody& body(SceneObject& o) { return *o.getComponent<Rigidbody>(); }
    static Collider& collider(SceneObject& o) { return *o.getComponent<Collider>(); }

    void run(float seconds) {
        // Rounds up so that at least the asked time passes: 0.12 s at a step of 0.05 is 2.4, hence
        // 3 frames.
        const int frames = static_cast<int>(std::ceil(seconds / engine.clock().step()));
        for (int i = 0; i < frames; ++i) engine.step();
    }
    // Steps until the condition holds; false if it did not within maxSeconds.
    bool runUntil(const std::function<bool()>& done, float maxSeconds) {
        // The condition is tested after each step and not before the first, so one that already
        // holds still costs a frame. A test that waits for sleep on a body that is already asleep
        // would return after that single frame.
        const int frames = static_cast<int>(std::ceil(maxSeconds / engine.clock().step()));
        for (int i = 0; i < frames; ++i) {
            engine.step();
            if (done()) return true;
        }
        return false;
    }

    // Public to no one but the derived fixtures, and destroyed with the fixture, taking down
    // whatever bodies and pairs the test left alive.
    Engine engine;
};

// Resting --------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DroppedBoxSleepsOnTheFloorWithExactlyZeroVelocity) {
    floor();
    SceneObject& box = bodyBox("Box", Vec3(0.3f, 3, -0.2f));
    // Tilted about all three axes, the box lands on a corner and has to rock and settle before it
    // can sleep.
    box.transform().setEulerAngles(Vec3(10, 20, 5));
    Rigidbody& rb = body(box);

    // The turn engine reads a linear velocity of exactly zero as "at rest".
    bool zeroWhileAwake = false;
    // The condition doubles as an observer: it runs after every step, so it catches even a single
    // frame in which the velocity is exactly zero while the body is awake.
    const bool slept = runUntil(
        [&] {
            if (rb.velocity() == Vec3(0) && !rb.isSleeping()) zeroWhileAwake = true;
            return rb.isSleeping();
        },
        6.0f);
    // Stops the test here if the box never slept, because the checks below describe a body at
    // rest.
    ASSERT_TRUE(slept);
    EXPECT_FALSE(zeroWhileAwake) << "the rest test reads exact zero as asleep";
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_EQ(rb.angularVelocity(), Vec3(0));
    // A unit box lying on a face has its centre half an edge, 0.5, above the floor's top at y = 0.
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(tiltFromFlat(box.transform()), 1.0f);

    const Vec3 rest = box.transform().position();
    run(1.0f);
    EXPECT_TRUE(rb.isSleeping());
    // Compared exactly and not within a tolerance, since a sleeping body must not creep even by a
    // rounding step.
    EXPECT_EQ(box.transform().position(), rest);
}

TEST_F(PhysicsTest, BoxBalancedOnAnEdgeEndsOnAFace) {
    floor();
    // Exactly on an edge: the forces are symmetric, so only the wake-up tips it over.
    SceneObject& box = bodyBox("Box", Vec3(0, std::sqrt(0.5f), 0));
    // The turn stands the half diagonal of the unit cross-section upright. That is sqrt(0.5) =
    // 0.707, the start height, so the lower edge lies at y = 0 from the first frame and there is
    // no fall to disturb the balance.
    box.transform().setEulerAngles(Vec3(0, 0, 45));
    Rigidbody& rb = body(box);

    bool zeroWhileAwake = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (rb.velocity() == Vec3(0) && !rb.isSleeping()) zeroWhileAwake = true;
            return rb.isSleeping();
        },
        10.0f));
    EXPECT_FALSE(zeroWhileAwake) << "woken off the edge, it must not look at rest";
    // Proves that the box left the edge through the wake-up path; ending on a face alone would not
    // show that.
    EXPECT_GE(engine.physics().stats().edgeWakeUps, 1u);
    EXPECT_LT(tiltFromFlat(box.transform()), 4.0f);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

// Sensors and contacts -------------------------------------------------------------------------

class SensorTest : public PhysicsTest {
  protected:
    // The box starts with its bottom at y = 1 and falls 1 unit onto the floor. Recorders sit on
    // the floor, the box and the sensor's child object, so a test can tell which of the three was
    // notified.
    SensorTest() {
        SceneObject& f = floor();
        floorCollider = &collider(f);
        // Without bounce on either collider the box stays down after it lands. A rebound would end
        // the touch and begin another, and the tests count exactly one.
        floorCollider->setRestitution(0);
        floorLog = &f.addComponent<Recorder>();

        box = &bodyBox("Box", Vec3(0, 1.5f, 0));
        collider(*box).setRestitution(0);
        boxLog = &box->addComponent<Recorder>();
        // A thin sensor on the bottom face, as on each face of the die.
        SceneObject& s = engine.createObject("Sensor", box);
        // Centred on the bottom face and 0.03 thick, the sensor reaches 0.015 below the box, so it
        // overlaps the floor while the box merely rests on it.
        s.transform().setLocalPosition(Vec3(0, -0.5f, 0));
        sensor = &addBox(s, Vec3(0.2f, 0.03f, 0.2f), true);
        sensorLog = &s.addComponent<Recorder>();
    }

    // Shortcuts to objects and components the engine holds; nothing here is owned, and they stay
    // valid because these tests destroy nothing.
    Collider* floorCollider = nullptr;
    SceneObject* box = nullptr;
    Collider* sensor = nullptr;
    Recorder* floorLog = nullptr;
    Recorder* boxLog = nullptr;
    Recorder* sensorLog = nullptr;
};

TEST_F(SensorTest, SensorOnAFallingBodyEntersTheFloorOnce) {
    ASSERT_TRUE(runUntil([&] { return body(*box).isSleeping(); }, 5.0f));
    run(1.0f);  // resting in contact reports nothing more

    // An assertion, because the next line indexes the first entry and an empty log must end the
    // test before that.
    ASSERT_EQ(sensorLog->sensed.size(), 1u);
    EXPECT_EQ(sensorLog->sensed[0], floorCollider);
    // Only the trigger's own object hears of it, and never of its own body.
    EXPECT_TRUE(boxLog->sensed.empty());
    EXPECT_TRUE(floorLog->sensed.empty());
    // A trigger produces sensor entries but no contacts, even though its object also carries a
    // Recorder that would log them.
    EXPECT_TRUE(sensorLog->contacts.empty());
}

TEST_F(SensorTest, ContactIsReportedToBothObjectsOnce) {
    ASSERT_TRUE(runUntil([&] { return body(*box).isSleeping(); }, 5.0f));
    run(1.0f);

    ASSERT_EQ(boxLog->contacts.size(), 1u);
    ASSERT_EQ(floorLog->contacts.size(), 1u);
    // Each side gets the contact from its own point of view: self is the collider of the object
    // being told, other is the partner, so the two reports are mirror images.
    const Contact& onBox = boxLog->contacts[0];
    const Contact& onFloor = floorLog->contacts[0];
    EXPECT_EQ(onBox.self, &collider(*box));
    EXPECT_EQ(onBox.other, floorCollider);
    EXPECT_EQ(onFloor.self, floorCollider);
    EXPECT_EQ(onFloor.other, &collider(*box));
    EXPECT_NEAR(onBox.point.y, 0.0f, 0.05f);
    // The first touch may be anywhere under the box, so x is only bounded by the half width of 0.5
    // plus a little slack.
    EXPECT_NEAR(onBox.point.x, 0.0f, 0.51f);
}

TEST_F(SensorTest, StaticTriggerHearsABodyPassingThrough) {
    SceneObject& zone = engine.createObject("Zone");
    // The zone spans y = 0.8 to 1.0. The box spans 1.0 to 2.0 at the start and 0 to 1.0 at rest,
    // so it enters once and is still inside when it sleeps.
    zone.transform().setPosition(Vec3(0, 0.9f, 0));
    addBox(zone, Vec3(3, 0.2f, 3), true);
    auto& zoneLog = zone.addComponent<Recorder>();

    ASSERT_TRUE(runUntil([&] { return body(*box).isSleeping(); }, 5.0f));
    // The box comes to rest inside the zone: one entry, for its solid box (its sensor is a
    // trigger too, and triggers do not meet triggers).
    ASSERT_EQ(zoneLog.sensed.size(), 1u);
    EXPECT_EQ(zoneLog.sensed[0], &collider(*box));
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f) << "a trigger must not hold a body";
}

TEST_F(SensorTest, DisabledColliderIsGoneAndComesBack) {
    // No step is run in this test, so ray casts must work on a world that was just built and must
    // see each enable or disable at once. The box top at y = 2 hides the floor from this ray.
    Ray down{Vec3(0, 5, 0), Vec3(0, -1, 0)};
    ASSERT_TRUE(engine.physics().raycast(down).has_value());
    EXPECT_EQ(engine.physics().raycast(down)->collider, &collider(*box));

    // With the box gone from the query, the same ray goes on to the floor below it.
    collider(*box).setEnabled(false);
    auto hit = engine.physics().raycast(down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, floorCollider);

    collider(*box).setEnabled(true);
    hit = engine.physics().raycast(down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &collider(*box));
}

// A small sensor on a still body, put beside a static post turned 45 degrees and a body of two
// boxes: it enters what its box overlaps, not what merely meets its bounding box, and names the
// part of a body it touched.
TEST(SensorOverlapTest, EntersWhatTheBoxOverlaps) {
    struct Case {
        const char* what;
        Vec3 at;
        const char* entered;  // nullptr: nothing
        // Defaults to false so that only the one row that needs it has to name it.
        bool ignorePost = false;
    };
    // The turned post reaches sqrt(2) = 1.414 along x. The probe's half size is 0.1, so at 1.45
    // its near side is at 1.35 and overlaps, while at 1.6 it is at 1.5 and does not. The right
    // part ends at x = 11.95, and at y = 1.2 the probe's underside, 1.1, is well above the parts'
    // top at 0.5.
    const Case cases[] = {
        {"beside the post's face, inside its bounding box", {1.2f, 0, 1.2f}, nullptr},
        {"on the post's edge", {1.45f, 0, 0}, "Post"},
        {"past the post's edge", {1.6f, 0, 0}, nullptr},
        {"inside the post, the pair ignored", {0.5f, 0, 0}, nullptr, true},
        {"on the body's right part", {11.95f, 0, 5}, "Right"},
        {"between the body's parts' ends", {10, 1.2f, 5}, nullptr},
    };
    for (const Case& c : cases) {
        EngineOptions o;
        o.fixedStep = true;
        Engine e(o);
        SceneObject& post = e.createObject("Post");
        // At 45 degrees the bounding box grows from 1 to 1.414 on x and z, which leaves empty
        // corners. The first row puts the probe in one of them: a test of bounding boxes alone
        // would report the post there.
        post.transform().setRotation(eulerToQuat(Vec3(0, 45, 0)));
        auto& postBox = post.addComponent<BoxCollider>();
        postBox.setSize(Vec3(2, 2, 2));
        SceneObject& pair = e.createObject("Pair");
        pair.transform().setPosition(Vec3(10, 0, 5));
        // Kinematic, so the body stays in place although no floor holds it up.
        pair.addComponent<Rigidbody>().isKinematic = true;
        // The boxes sit on child objects and the body on the parent. The logged collider must
        // therefore lead to the child's name and not to "Pair".
        for (auto [name, x] : {std::pair{"Left", -1.0f}, std::pair{"Right", 1.0f}}) {
            SceneObject& part = e.createObject(name, &pair);
            part.transform().setLocalPosition(Vec3(x, 0, 0));
            part.addComponent<BoxCollider>().setSize(Vec3(1.9f, 1, 1));
        }
        SceneObject& probe = e.createObject("Probe");
        probe.transform().setPosition(c.at);
        auto& rb = probe.addComponent<Rigidbody>();
        // The sensor is held still by its body, so an entry can only come from where it was placed
        // and not from movement.
        rb.isKinematic = true;
        rb.useGravity = false;
        auto& sensor = probe.addComponent<BoxCollider>();
        sensor.setSize(Vec3(0.2f));
        sensor.setTrigger(true);
        auto& log = probe.addComponent<Recorder>();
        // Set before the first step, so the pair never has a chance to be reported.
        if (c.ignorePost) e.physics().ignoreCollision(sensor, postBox);
        // Several frames are run so that the count below also shows that a lasting overlap is
        // entered once and not again per frame.
        for (int f = 0; f < 3; ++f) e.step();
        if (!c.entered) {
            EXPECT_TRUE(log.sensed.empty()) << c.what;
            continue;
        }
        // A failed assertion leaves the whole test and not just this row, so later rows do not run
        // after one.
        ASSERT_EQ(log.sensed.size(), 1u) << c.what;
        EXPECT_EQ(log.sensed[0]->object().name(), c.entered) << c.what;
    }
}

// A sensor on a still body, clear of a static post, changed so that it now overlaps the post:
// the next frames must enter it, however the change came (the box around a body's triggers
// that is tested first must follow every change of them).
TEST(SensorOverlapTest, ASensorChangedOntoAPostEntersIt) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& probe, BoxCollider& sensor)> change;
    };
    // The post's near face is at x = 1 and the sensor starts at x = 3 with a half size of 0.1.
    // Grown to 4.2 its near side comes to 3 - 2.1 = 0.9; moving the body to 1.05 brings it to
    // 0.95; the shifts by 1.9 bring its centre to 1.1.
    const Case cases[] = {
        {"grown", [](SceneObject&, BoxCollider& s) { s.setSize(Vec3(4.2f)); }},
        {"its centre moved", [](SceneObject&, BoxCollider& s) { s.setCenter(Vec3(-1.9f, 0, 0)); }},
        {"its object moved on the body",
         [](SceneObject&, BoxCollider& s) {
             // Moves the child holding the sensor and not the body, so only the sensor's place
             // within the body changes.
             s.object().transform().setLocalPosition(Vec3(-1.9f, 0, 0));
         }},
        {"a second sensor added on the body",
         [](SceneObject& probe, BoxCollider&) {
             // The name matters: the counting loop at the end looks this object up as "Second".
             SceneObject& o = probe.engine().createObject("Second", &probe);
             o.transform().setLocalPosition(Vec3(-1.9f, 0, 0));
             auto& second = o.addComponent<BoxCollider>();
             second.setSize(Vec3(0.2f));
             second.setTrigger(true);
             // The new sensor needs its own Recorder, because entries are delivered to the
             // trigger's own object.
             o.addComponent<Recorder>();
         }},
        {"the body moved by the game",
         [](SceneObject& probe, BoxCollider&) {
             probe.transform().setPosition(Vec3(1.05f, 0, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineOptions o;
        o.fixedStep = true;
        Engine e(o);
        SceneObject& post = e.createObject("Post");
        post.addComponent<BoxCollider>().setSize(Vec3(2, 2, 2));
        SceneObject& probe = e.createObject("Probe");
        probe.transform().setPosition(Vec3(3, 0, 0));
        auto& rb = probe.addComponent<Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        SceneObject& holder = e.createObject("Sensor", &probe);
        auto& sensor = holder.addComponent<BoxCollider>();
        sensor.setSize(Vec3(0.2f));
        sensor.setTrigger(true);
        auto& log = probe.addComponent<Recorder>();
        auto& holderLog = holder.addComponent<Recorder>();
        // Lets the engine take in the starting layout first, so that the change reaches a world
        // already in use and not one still being set up.
        for (int f = 0; f < 3; ++f) e.step();
        ASSERT_TRUE(log.sensed.empty() && holderLog.sensed.empty()) << "clear of the post";
        c.change(probe, sensor);
        for (int f = 0; f < 3; ++f) e.step();
        size_t entered = 0;
        // Only one row creates "Second", so the lookup gives null in the others and the loop skips
        // it.
        for (SceneObject* s : {&holder, e.find("Second")})
            if (s)
                for (auto& comp : s->components())
                    if (auto* r = dynamic_cast<Recorder*>(comp.get())) {
                        // Adding up over both objects lets one expectation serve all rows:
                        // whichever sensor reached the post, there must be exactly one entry in
                        // total.
                        entered += r->sensed.size();
                        for (Collider* other : r->sensed) EXPECT_EQ(&other->object(), &post);
                    }
        EXPECT_EQ(entered, 1u);
    }
}

// A sensor that sticks out of a falling body is where the fall took it for a ray that looks
// for triggers, frame after frame.
TEST_F(PhysicsTest, RayFindsTheSensorOfAFallingBodyWhereItIs) {
    SceneObject& box = bodyBox("Box", Vec3(0, 10, 0));
    SceneObject& arm = engine.createObject("Arm", &box);
    // The sensor spans x = 1.3 to 1.7 while the box ends at 0.5, so a vertical ray through the arm
    // cannot meet the box instead.
    arm.transform().setLocalPosition(Vec3(1.5f, 0, 0));
    Collider& sensor = addBox(arm, Vec3(0.4f, 0.2f, 0.4f), true);
    float last = 10;
    for (int frame = 1; frame <= 40; ++frame) {
        engine.step();
        // Casts only on frames 10, 20, 30 and 40, so several frames of falling without any query
        // lie between two checks.
        if (frame % 10) continue;
        const Vec3 at = arm.transform().position();
        ASSERT_LT(at.y, last) << "it falls";
        last = at.y;
        // The last argument asks for triggers, which the cast passes over otherwise. The ray
        // starts at y = 20, above the whole fall.
        auto hit = engine.physics().raycast({Vec3(at.x, 20, at.z), Vec3(0, -1, 0)}, 100, true);
        ASSERT_TRUE(hit.has_value()) << frame;
        EXPECT_EQ(hit->collider, &sensor);
        // The sensor is 0.2 high and the body falls without turning, so its top is 0.1 above the
        // arm's position.
        EXPECT_NEAR(hit->point.y, at.y + 0.1f, 1e-3f) << frame;
    }
}

// Ray casts ------------------------------------------------------------------------------------

class RaycastTest : public PhysicsTest {
  protected:
    // Along z from the origin lie the zone's face at 1.75, the near box's at 4 and the far box's
    // at 9. The far box is 4 high against 2, so a ray at y = 1.5 passes over the near one and
    // still hits it.
    RaycastTest() {
        nearBox = &collider(staticBox("Near", Vec3(0, 0, 5), Vec3(2, 2, 2)));
        farBox = &collider(staticBox("Far", Vec3(0, 0, 10), Vec3(4, 4, 2)));
        SceneObject& zone = engine.createObject("Zone");
        zone.transform().setPosition(Vec3(0, 0, 2));
        zoneTrigger = &addBox(zone, Vec3(6, 6, 0.5f), true);
        // A body of two boxes side by side; the ray must name the one it hit.
        SceneObject& pair = engine.createObject("Pair");
        pair.transform().setPosition(Vec3(10, 0, 5));
        pair.addComponent<Rigidbody>().useGravity = false;
        SceneObject& left = engine.createObject("Left", &pair);
        left.transform().setLocalPosition(Vec3(-1, 0, 0));
        leftPart = &addBox(left, Vec3(1, 1, 1));
        SceneObject& right = engine.createObject("Right", &pair);
        right.transform().setLocalPosition(Vec3(1, 0, 0));
        rightPart = &addBox(right, Vec3(1, 1, 1));
    }

  public:
    // Public because the test table forms pointers to these members through the RaycastTest name,
    // which C++ refuses to a derived class when they are protected.
    Collider* nearBox = nullptr;
    Collider* farBox = nullptr;
    Collider* zoneTrigger = nullptr;
    Collider* leftPart = nullptr;
    Collider* rightPart = nullptr;
};

TEST_F(RaycastTest, NearestColliderAlongTheRay) {
    struct Case {
        const char* what;
        Ray ray;
        float maxDistance;
        bool triggers;
        // A pointer to member names the collider without needing its address in the table; it is
        // resolved against the running fixture when the row is checked.
        Collider* RaycastTest::*expected;  // null member: no hit
        float distance;
        Vec3 normal;
    };
    // From behind, the far box's back face at z = 11 is 20 - 11 = 9 away and the normal turns
    // round to +z. A limit of 3.5 ends before the near face at 4. The body parts are 1 high, so a
    // ray from y = 5 meets them after 4.5.
    const Case cases[] = {
        {"nearest of two",
         {Vec3(0, 0, 0), Vec3(0, 0, 1)},
         100,
         false,
         &RaycastTest::nearBox,
         4,
         {0, 0, -1}},
        {"trigger skipped",
         {Vec3(0, 0, 0), Vec3(0, 0, 1)},
         100,
         false,
         &RaycastTest::nearBox,
         4,
         {0, 0, -1}},
        {"trigger when asked",
         {Vec3(0, 0, 0), Vec3(0, 0, 1)},
         100,
         true,
         &RaycastTest::zoneTrigger,
         1.75f,
         {0, 0, -1}},
        {"past the near box",
         {Vec3(0, 1.5f, 0), Vec3(0, 0, 1)},
         100,
         false,
         &RaycastTest::farBox,
         9,
         {0, 0, -1}},
        {"from behind",
         {Vec3(0, 0, 20), Vec3(0, 0, -1)},
         100,
         false,
         &RaycastTest::farBox,
         9,
         {0, 0, 1}},
        {"too short", {Vec3(0, 0, 0), Vec3(0, 0, 1)}, 3.5f, false, nullptr, 0, {}},
        {"nothing there", {Vec3(0, 0, 0), Vec3(0, 1, 0)}, 100, true, nullptr, 0, {}},
        {"left part of a body",
         {Vec3(9, 5, 5), Vec3(0, -1, 0)},
         100,
         false,
         &RaycastTest::leftPart,
         4.5f,
         {0, 1, 0}},
        {"right part of a body",
         {Vec3(11, 5, 5), Vec3(0, -1, 0)},
         100,
         false,
         &RaycastTest::rightPart,
         4.5f,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = engine.physics().raycast(c.ray, c.maxDistance, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, this->*c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The hit point must agree with the distance along the ray. This works as written because
        // every direction in the table has length 1.
        EXPECT_NEAR(glm::distance(hit->point, c.ray.origin + c.ray.direction * c.distance), 0,
                    1e-4f);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0, 1e-3f);
    }
}

TEST_F(RaycastTest, RayFindsAColliderThatGameCodeMoved) {
    // No step follows the move, so the cast itself has to take it in. The box's near face goes
    // from z = 4 to z = 2, and the zone at 1.75 is passed over because triggers are not asked for.
    nearBox->object().transform().setPosition(Vec3(0, 0, 3));
    auto hit = engine.physics().raycast({Vec3(0, 0, 0), Vec3(0, 0, 1)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, nearBox);
    EXPECT_NEAR(hit->distance, 2, 1e-4f);
}

// Which colliders a sync reads again -----------------------------------------------------------

// Static boxes, one below an empty holder, and a body of two boxes (its own and a rider's on a
// child) with a static box below it too (under a Rigidbody that is switched off), all unit
// cubes in a row along x. Each change below must make the next sync read exactly the colliders
// it moved, and a ray from above must then find them where they are. A second body far away
// keeps the steps syncing while the first one is out of the world.
class SyncTest : public PhysicsTest {
  public:
    // Objects are created in the order in which the expected lists name their colliders, so
    // reordering this setup means reordering those lists.
    SyncTest() {
        bodyBox("Anchor", Vec3(-50, 0, 0)).getComponent<Rigidbody>()->useGravity = false;
        staticBox("Static", Vec3(10, 0, 0), Vec3(1));
        SceneObject& holder = engine.createObject("Holder");
        holder.transform().setPosition(Vec3(20, 0, 0));
        addBox(engine.createObject("Held", &holder), Vec3(1));
        SceneObject& b = engine.createObject("Body");
        b.transform().setPosition(Vec3(30, 0, 0));
        b.addComponent<Rigidbody>().useGravity = false;
        addBox(b, Vec3(1));
        SceneObject& rider = engine.createObject("Rider", &b);
        rider.transform().setLocalPosition(Vec3(0, 0, 2));
        addBox(rider, Vec3(1));
        SceneObject& carried = engine.createObject("Carried", &b);
        carried.transform().setLocalPosition(Vec3(0, 0, -2));
        // A disabled Rigidbody cuts its object off from the body above: "Carried" still follows
        // the parent's transform but counts as static.
        carried.addComponent<Rigidbody>().setEnabled(false);
        addBox(carried, Vec3(1));
        staticBox("Loose", Vec3(3, 0, 0), Vec3(1));
        // Uses up the sync that first reads the new colliders, so that the first row, which
        // changes nothing, can expect an empty list.
        engine.step();
    }
    // These helpers are public because the table's lambdas reach them through a plain SyncTest
    // reference, where protected access would not compile.
    Transform& at(const char* name) { return engine.find(name)->transform(); }
    Collider& colliderOf(const char* name) { return *engine.find(name)->getComponent<Collider>(); }
    Rigidbody& bodyOf(const char* name) { return *engine.find(name)->getComponent<Rigidbody>(); }

    std::vector<std::string> synced() {
        std::vector<std::string> names;
        for (const Collider* c : engine.physics().lastSynced()) names.push_back(c->object().name());
        return names;
    }
    // The collider a ray straight down through (x, z) meets first, and the height it meets it.
    std::pair<std::string, float> below(float x, float z) {
        // Starts at y = 10 with a length of 20, so it reaches down to y = -10, past everything in
        // the row.
        auto hit = engine.physics().raycast({Vec3(x, 10, z), Vec3(0, -1, 0)}, 20);
        if (!hit) return {"", 0};
        return {hit->collider->object().name(), hit->point.y};
    }
};

TEST_F(SyncTest, ASyncReadsExactlyTheCollidersThatChanged) {
    struct Probe {
        float x, z;
        const char* hits;  // "" for nothing
        float top;
    };
    struct Case {
        const char* what;
        std::function<void(SyncTest&)> change;
        std::vector<std::string> synced;  // in registration order
        std::vector<Probe> probes;
    };
    // The rows share one world and run in order, each starting from what the previous ones left.
    // Setting the same value again only works after the move before it, and the turned body
    // explains later places: "Loose" with local x = 3 lies at z = 5 - 3 = 2, and at 5 - 6 = -1
    // once the body is scaled by 2. Insert or reorder rows with care.
    const std::vector<Case> cases = {
        {"nothing changed", [](SyncTest&) {}, {}, {{10, 0, "Static", 0.5f}}},
        {"a static collider moved",
         [](SyncTest& t) { t.at("Static").setPosition(Vec3(10, 0, 5)); },
         {"Static"},
         {{10, 5, "Static", 0.5f}, {10, 0, "", 0}}},
        {"the parent of a collider moved",
         [](SyncTest& t) { t.at("Holder").setPosition(Vec3(20, 0, 5)); },
         {"Held"},
         {{20, 5, "Held", 0.5f}, {20, 0, "", 0}}},
        {"the same value set again",
         [](SyncTest& t) { t.at("Holder").setPosition(Vec3(20, 0, 5)); },
         {},
         {{20, 5, "Held", 0.5f}}},
        {"a body moved by game code: its colliders ride along, a static one below is read",
         [](SyncTest& t) { t.at("Body").setPosition(Vec3(30, 0, 5)); },
         {"Carried"},
         {{30, 5, "Body", 0.5f}, {30, 7, "Rider", 0.5f}, {30, 3, "Carried", 0.5f}, {30, 0, "", 0}}},
        {"a body turned: its colliders ride along, a static one below is read",
         [](SyncTest& t) { t.at("Body").setEulerAngles(Vec3(0, 90, 0)); },
         {"Carried"},
         {{32, 5, "Rider", 0.5f}, {28, 5, "Carried", 0.5f}, {30, 7, "", 0}}},
        {"a child of a body moved in the body's frame",
         [](SyncTest& t) { t.at("Rider").setLocalPosition(Vec3(0, 1, 3)); },
         {"Rider"},
         {{33, 5, "Rider", 1.5f}, {32, 5, "", 0}}},
        {"a collider re-parented onto the body",
         [](SyncTest& t) { t.at("Loose").setParent(&t.at("Body")); },
         {"Loose"},
         {{30, 2, "Loose", 0.5f}, {3, 0, "", 0}}},
        {"a setting changed",
         [](SyncTest& t) { t.colliderOf("Static").setSize(Vec3(3)); },
         {"Static"},
         {{11.2f, 5, "Static", 1.5f}}},
        {"the body scaled: every collider below it",
         [](SyncTest& t) { t.at("Body").setLocalScale(Vec3(2)); },
         {"Body", "Rider", "Carried", "Loose"},
         {{30, 5, "Body", 1}, {36, 5, "Rider", 3}, {26, 5, "Carried", 1}, {30, -1, "Loose", 1}}},
        {"a collider taken off the body as the body moves: it and the static one are read",
         [](SyncTest& t) {
             // Keeps the world position, so the centre stays at y = 2, but leaves the parent's
             // doubled scale behind: the top is 2 + 0.5 = 2.5 where it was 3 before.
             t.at("Rider").setParent(nullptr, true);
             // Moving the body in the same frame checks that the collider just taken off stays put
             // while those still below the body shift by 1 in z.
             t.at("Body").setPosition(Vec3(30, 0, 6));
         },
         {"Rider", "Carried"},
         {{36, 5, "Rider", 2.5f}, {26, 6, "Carried", 1}, {30, 6, "Body", 1}, {30, 0, "Loose", 1}}},
        {"the body left the world: its colliders turn static where they are",
         [](SyncTest& t) { t.bodyOf("Body").setEnabled(false); },
         {"Body", "Loose"},
         {{30, 6, "Body", 1}, {30, 0, "Loose", 1}}},
        {"a body joined again: the colliders below it",
         [](SyncTest& t) { t.bodyOf("Body").setEnabled(true); },
         {"Body", "Carried", "Loose"},
         {{30, 0, "Loose", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        engine.step();
        // Compares order as well as content. It is read before the probes because ray casts also
        // take in pending moves and could replace the list.
        EXPECT_EQ(synced(), c.synced);
        for (const Probe& p : c.probes) {
            const auto [name, top] = below(p.x, p.z);
            EXPECT_EQ(name, p.hits) << "at " << p.x << ", " << p.z;
            // The name is compared as text. The height is checked only for an expected hit that
            // was found, since a miss carries a placeholder height of 0.
            if (name == p.hits && *p.hits) {
                EXPECT_NEAR(top, p.top, 1e-3f);
            }
        }
    }
}

// Ignored pairs --------------------------------------------------------------------------------

// A die dropped onto a piece: the piece object carries the child "Cube" that the die ignores.
class IgnoreTest : public PhysicsTest {
  protected:
    // The piece's top is at y = 1 and the floor's at 0, so the die's final height tells the
    // outcome: 1.5 when it lands on the piece, 0.5 when it falls through.
    IgnoreTest() {
        floor();
        SceneObject& piece = engine.createObject("Player11");
        piece.transform().setPosition(Vec3(0, 0, 0));
        SceneObject& cube = engine.createObject("Cube", &piece);
        cube.transform().setLocalPosition(Vec3(0, 0.5f, 0));
        cubeCollider = &addBox(cube, Vec3(1.5f, 1, 1.5f));  // top at y = 1

        die = &bodyBox("diceClone", Vec3(0, 3, 0));
        SceneObject& s = engine.createObject("Sensor", die);
        s.transform().setLocalPosition(Vec3(0, -0.5f, 0));
        addBox(s, Vec3(0.2f, 0.03f, 0.2f), true);
        sensorLog = &s.addComponent<Recorder>();
    }
    float restHeight() {
        // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. If the
        // die never sleeps, the failure is recorded and its current height is still returned.
        EXPECT_TRUE(runUntil([&] { return body(*die).isSleeping(); }, 6.0f));
        return die->transform().position().y;
    }
    Collider* cubeCollider = nullptr;
    SceneObject* die = nullptr;
    Recorder* sensorLog = nullptr;
};

TEST_F(IgnoreTest, DieFallsThroughAnIgnoredPieceOntoTheBoard) {
    engine.physics().ignoreCollision(collider(*die), *cubeCollider);
    // Asks with the arguments swapped, since an ignored pair has no order.
    EXPECT_TRUE(engine.physics().isIgnored(*cubeCollider, collider(*die)));
    EXPECT_NEAR(restHeight(), 0.5f, 0.02f);
    // Only the die's own box ignores the piece: its sensors still feel it.
    EXPECT_NE(std::find(sensorLog->sensed.begin(), sensorLog->sensed.end(), cubeCollider),
              sensorLog->sensed.end());
}

TEST_F(IgnoreTest, DieLandsOnAPieceThatIsNotIgnored) {
    EXPECT_FALSE(engine.physics().isIgnored(collider(*die), *cubeCollider));
    EXPECT_NEAR(restHeight(), 1.5f, 0.02f);
}

TEST_F(IgnoreTest, IgnoringAPairAlreadyInContactLetsItThrough) {
    ASSERT_NEAR(restHeight(), 1.5f, 0.02f);
    engine.physics().ignoreCollision(collider(*die), *cubeCollider);
    // The die is asleep on the piece. If it stayed so, restHeight would stop after one frame and
    // return 1.5, so it has to be woken to start falling.
    body(*die).wakeUp();
    EXPECT_NEAR(restHeight(), 0.5f, 0.02f);

    // And back: lifted above the piece, the die lands on it again.
    engine.physics().ignoreCollision(collider(*die), *cubeCollider, false);
    EXPECT_FALSE(engine.physics().isIgnored(collider(*die), *cubeCollider));
    // Lifts the die clear of the piece before it falls again. The move must also wake it, or
    // restHeight would return the raised height of 3.
    die->transform().setPosition(Vec3(0, 3, 0));
    EXPECT_NEAR(restHeight(), 1.5f, 0.02f);
}

// Forces ---------------------------------------------------------------------------------------

TEST(PhysicsForceTest, ForceActsInExactlyOneSubstepWhateverTheFrameLength) {
    const float substep = PhysicsSettings{}.fixedStep;
    // Covers frame lengths a factor of 34 apart, so that a frame may run several substeps or
    // several frames may pass before one.
    const float frames[] = {1.0f / 60, 1.0f / 20, 1.0f / 240, 1.0f / 7};
    for (float frame : frames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EngineOptions o;
        o.step = frame;
        Engine engine(o);
        SceneObject& obj = engine.createObject("Body");
        auto& rb = obj.addComponent<Rigidbody>();
        rb.mass = 2;
        rb.useGravity = false;
        // With gravity and damping off and nothing to hit, the one force is the only thing that
        // can change the velocity.
        rb.linearDamping = 0;
        obj.addComponent<BoxCollider>();
        rb.addForce(Vec3(12, 0, -6));

        // Force over mass times one substep. For a substep of 0.02 that would be (6, 0, -3) * 0.02
        // = (0.12, 0, -0.06).
        const Vec3 once = Vec3(12, 0, -6) / 2.0f * substep;
        float elapsed = 0;
        // Keeps stepping after the force has acted, which shows that it is not applied a second
        // time in later substeps or frames.
        while (elapsed < 0.25f) {
            engine.step();
            elapsed += frame;
            // The small margin absorbs rounding in the summed frame times, so a frame that just
            // reaches the substep is not taken for one before it.
            if (elapsed + 1e-6f < substep)
                EXPECT_EQ(rb.velocity(), Vec3(0)) << "no substep has run yet";
            else
                EXPECT_NEAR(glm::distance(rb.velocity(), once), 0, 1e-5f);
        }
    }
}

TEST_F(PhysicsTest, ForceOnASleepingBodyWakesIt) {
    floor();
    SceneObject& box = bodyBox("Box", Vec3(0, 0.6f, 0));
    ASSERT_TRUE(runUntil([&] { return body(box).isSleeping(); }, 5.0f));
    // Far more than the weight of a body of mass 1, so a single frame is enough to give it a clear
    // upward speed.
    body(box).addForce(Vec3(0, 2000, 0));
    engine.step();
    EXPECT_FALSE(body(box).isSleeping());
    EXPECT_GT(body(box).velocity().y, 1.0f);
}

// Game code moving bodies ----------------------------------------------------------------------

TEST_F(PhysicsTest, RotationSetByGameCodeReachesTheSimulation) {
    floor();
    SceneObject& box = bodyBox("Box", Vec3(0, 6, 0));
    auto& spin = box.addComponent<Spinner>();
    engine.step();  // the spinner begins
    // Read after the first frame, so that only the turns of the counted frames enter the
    // difference.
    const float startYaw = box.transform().eulerAngles().y;
    const int frames = 12;
    for (int i = 0; i < frames; ++i) engine.step();
    // Had the physics written back its own orientation, only the last frame's turn would show.
    float yaw = std::fmod(box.transform().eulerAngles().y - startYaw + 720.0f, 360.0f);
    // Adding 720 before the remainder keeps the difference positive across the wrap of the angle:
    // from 100 to -140 gives -240 + 720 = 480, and the remainder is 120, which is 12 frames of 10
    // degrees.
    EXPECT_NEAR(yaw, frames * spin.degreesPerFrame, 0.01f);
    EXPECT_LT(box.transform().position().y, 6.0f) << "still falling meanwhile";

    // A body turned every frame could not come to rest, so the spinner has to stop before the wait
    // for sleep.
    spin.setEnabled(false);
    ASSERT_TRUE(runUntil([&] { return body(box).isSleeping(); }, 6.0f));
    yaw = std::fmod(box.transform().eulerAngles().y - startYaw + 720.0f, 360.0f);
    // Looser than before because the landing may turn the box slightly.
    EXPECT_NEAR(yaw, frames * spin.degreesPerFrame, 0.5f);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsTheSceneAndDoesNotFall) {
    floor();
    SceneObject& lift = bodyBox("Lift", Vec3(0, 2, 0), Vec3(2, 0.2f, 2));
    body(lift).setKinematic(true);
    run(0.5f);
    EXPECT_EQ(lift.transform().position(), Vec3(0, 2, 0));
    lift.transform().setPosition(Vec3(5, 2, 0));
    // Cast without a step after the move, so the query has to use the lift's new place. Its top is
    // half of 0.2 above y = 2.
    auto hit = engine.physics().raycast({Vec3(5, 10, 0), Vec3(0, -1, 0)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &collider(lift));
    EXPECT_NEAR(hit->point.y, 2.1f, 1e-4f);
}

TEST_F(PhysicsTest, ColliderAddedBeforeItsBodyRidesOnTheBody) {
    floor();
    SceneObject& o = engine.createObject("Late");
    o.transform().setPosition(Vec3(0, 3, 0));
    addBox(o, Vec3(1, 1, 1));
    run(0.2f);
    // Exact equality: a collider without a body must not move at all, not even by part of a fall.
    EXPECT_EQ(o.transform().position().y, 3.0f) << "static until a body comes";
    o.addComponent<Rigidbody>();
    ASSERT_TRUE(runUntil([&] { return body(o).isSleeping(); }, 6.0f));
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, InactiveBodyStopsAndResumes) {
    SceneObject& box = bodyBox("Box", Vec3(0, 10, 0));
    run(0.2f);
    box.setActive(false);
    // Taken after the object is switched off, so the pause is measured from where the body really
    // stopped.
    const Vec3 at = box.transform().position();
    run(0.5f);
    EXPECT_EQ(box.transform().position(), at);
    box.setActive(true);
    run(0.2f);
    EXPECT_LT(box.transform().position().y, at.y);
}

// Teardown -------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DestroyedObjectsLeaveTheWorld) {
    floor();
    SceneObject& box = bodyBox("Box", Vec3(0, 2, 0));
    SceneObject& child = engine.createObject("Sensor", &box);
    addBox(child, Vec3(0.2f, 0.03f, 0.2f), true);
    run(0.3f);
    // Takes the child with its sensor along with the box; neither reference is used after this
    // point.
    engine.destroy(box);
    engine.step();
    run(0.3f);
    // Triggers are included, so a leftover of either the box or its sensor in this column would be
    // hit before the floor.
    auto hit = engine.physics().raycast({Vec3(0, 5, 0), Vec3(0, -1, 0)}, 100, true);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), "Floor");
}

TEST(PhysicsTeardownTest, EngineGoesDownWithLiveBodiesAndPairs) {
    // The first pass lets the engine's destructor meet live bodies and an ignored pair; the second
    // empties the physics world beforehand, so the destructor finds the components already
    // detached.
    for (int shutdown = 0; shutdown < 2; ++shutdown) {
        Engine engine;
        SceneObject& f = engine.createObject("Floor");
        f.transform().setPosition(Vec3(0, -0.5f, 0));
        f.addComponent<BoxCollider>().setSize(Vec3(10, 1, 10));
        SceneObject& box = engine.createObject("Box");
        box.transform().setPosition(Vec3(0, 0.6f, 0));
        box.addComponent<Rigidbody>();
        auto& boxCollider = box.addComponent<BoxCollider>();
        engine.physics().ignoreCollision(boxCollider, *f.getComponent<BoxCollider>());
        for (int i = 0; i < 10; ++i) engine.step();
        if (shutdown == 1) engine.physics().clear();
        // The handle ties the collider to the physics world: still set while the world is alive,
        // and null once clear has run.
        EXPECT_EQ(boxCollider.handle != nullptr, shutdown == 0);
    }
}

// Far from the origin --------------------------------------------------------------------------

TEST_F(PhysicsTest, PreciseWhereTheBoardLies) {
    const Vec3 centre(103, 141.6f, 208.5f);
    // Set before any object exists, so the scene is simulated around this point from the start.
    engine.physics().settings().origin = centre;
    floor(centre.y, centre);
    // The die's bottom starts at 142.7, which is 1.1 above the board, and it is off centre so that
    // its coordinates are not round numbers.
    SceneObject& die = bodyBox("Die", Vec3(103.31f, 143.2f, 208.17f), Vec3(1, 1, 1));
    ASSERT_TRUE(runUntil([&] { return body(die).isSleeping(); }, 6.0f));
    EXPECT_NEAR(die.transform().position().y, centre.y + 0.5f, 0.01f);

    // A point on the top face away from its centre. The die falls without tilt, so the face stays
    // level and the ray from 8 above must hit it.
    const Vec3 top = die.transform().position() + Vec3(0.1f, 0.5f, -0.2f);
    auto hit = engine.physics().raycast({top + Vec3(0, 8, 0), Vec3(0, -1, 0)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &collider(die));
    // Almost 2 away from the die in x and z, so this ray reaches the bare floor.
    hit = engine.physics().raycast({Vec3(101.37f, 150, 206.21f), Vec3(0, -1, 0)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), "Floor");
    // Neighbouring floats at this height are about 1.5e-5 apart, so the tolerance of 1e-5 accepts
    // only the very same value.
    EXPECT_NEAR(hit->point.y, centre.y, 1e-5f);
    EXPECT_NEAR(hit->distance, 150 - centre.y, 2e-5f);
    EXPECT_NEAR(hit->point.x, 101.37f, 1e-5f);
    EXPECT_NEAR(hit->point.z, 206.21f, 1e-5f);
}

// Distance along a unit ray to the face of an oriented box, in double precision: -1 for a
// miss, -2 for a hit within 0.05 of an edge, where the collision margin rounds the box.
double faceDistance(glm::dvec3 o, glm::dvec3 d, glm::dvec3 centre, glm::dquat rot,
                    glm::dvec3 half) {
    // Works in the box's own frame, where its faces are axis-aligned. A rotation keeps lengths, so
    // a distance found there is also the distance along the original ray.
    const glm::dquat inv = glm::inverse(rot);
    const glm::dvec3 lo = inv * (o - centre);
    const glm::dvec3 ld = inv * d;
    double t0 = -1e300, t1 = 1e300;
    for (int i = 0; i < 3; ++i) {
        // The ray is between two opposite faces for t from a to b. A ray parallel to them divides
        // by zero and gives infinities, which leave the range open when it runs between the faces
        // and make it empty when it runs outside.
        double a = (-half[i] - lo[i]) / ld[i], b = (half[i] - lo[i]) / ld[i];
        // A ray going towards the negative side meets the far face first, so the two are put in
        // order.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    // The box is hit where all three ranges overlap. A negative t0 means that the ray starts
    // inside the box or has it behind, and that counts as a miss too.
    if (!(t0 <= t1 && t0 >= 0)) return -1;
    const glm::dvec3 p = lo + ld * t0;
    int inner = 0;
    // The coordinate on the face that was hit equals the half size and never counts, so 2 means
    // the other two are clear of the edges. With a half size of 0.5 the limit is 0.45: (0.5, 0.2,
    // -0.1) gives 2, while (0.5, 0.47, 0) gives 1 and is set aside.
    for (int i = 0; i < 3; ++i) inner += std::abs(p[i]) < half[i] - 0.05;
    return inner == 2 ? t0 : -2;
}

TEST_F(PhysicsTest, RayReachesTheFaceOfATurnedBoxFarFromTheOrigin) {
    engine.physics().settings().origin = Vec3(103, 141.6f, 208.5f);
    SceneObject& die = staticBox("Die", Vec3(103.21f, 142.13f, 208.37f), Vec3(1, 1, 1));
    die.transform().setEulerAngles(Vec3(17, 33, 51));
    // Centre and rotation are read back from the transform, so the reference uses the same rounded
    // values as the engine and differs only in its arithmetic.
    const glm::dvec3 centre(die.transform().position());
    const glm::dquat rot(die.transform().rotation());
    const Vec3 d = glm::normalize(Vec3(0.1f, -1, 0.05f));
    int faceHits = 0;
    // The same rays are cast with a very long and a short limit, because the accuracy of a hit
    // must not depend on how far the ray may reach.
    for (float maxDistance : {1e4f, 20.0f})
        for (int i = 0; i < 21; ++i)
            for (int j = 0; j < 21; ++j) {
                // The 21 by 21 grid covers 1.6 units each way. On the drop of about 10 the ray
                // drifts by about 1 in x and 0.5 in z, so part of the grid hits the box and part
                // misses it.
                const Vec3 o(102.4f + 0.08f * float(i), 152, 207.6f + 0.08f * float(j));
                const double exact =
                    faceDistance(glm::dvec3(o), glm::dvec3(d), centre, rot, glm::dvec3(0.5));
                auto hit = engine.physics().raycast({o, d}, maxDistance);
                // Results of -2, close to an edge, match neither branch and go unchecked, since
                // the rounded box may differ from the exact one there.
                if (exact == -1) {
                    EXPECT_FALSE(hit.has_value()) << i << "," << j;
                } else if (exact >= 0) {
                    ++faceHits;
                    ASSERT_TRUE(hit.has_value()) << i << "," << j;
                    EXPECT_NEAR(hit->distance, exact, 1e-5) << i << "," << j;
                }
            }
    // Guards against passing without testing anything: if the box or the grid moved so that few of
    // the 882 casts met a face, this would fail.
    EXPECT_GT(faceHits, 100);
}

}  // namespace
}  // namespace ludo
