// The scene's left-handed convention and the camera's mapping to the screen.
#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

// Checks turns, parenting and the camera's projection against points worked out by hand. The Euler
// tests use bare quaternions, while the others place objects in an engine and read back their
// world or screen values. Vectors are compared component by component within a tolerance, which is
// loosened for world positions in the hundreds, where neighbouring floats already lie more than
// 1e-5 apart.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerConvention) {
    struct Case {
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // positive turn about y takes +z to +x
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive turn about x tips forward down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first, then x, then y: the three turns composed in that order.
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        // Names the angles in a failure, which would otherwise point at the shared helper without
        // telling which case it was.
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.euler.x, c.euler.y, c.euler.z}));
        expectNear(eulerToQuat(c.euler) * c.in, c.out);
    }
}

TEST(Transform, EulerRoundTrip) {
    for (Vec3 d : {Vec3(90, 0, 180), Vec3(10, 20, 30), Vec3(350, 45, 0), Vec3(0, 270, 15)}) {
        const Vec3 back = quatToEuler(eulerToQuat(d));
        const Quat a = eulerToQuat(d), b = eulerToQuat(back);
        // Different angles can describe one turn, so the rotations are compared and not the
        // angles. A quaternion and its negative are the same rotation too, hence the absolute
        // value.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
    }
}

TEST(Transform, ParentChildAndWorldValues) {
    Engine e(testing::headlessOptions());
    SceneObject& p = e.createObject("p");
    SceneObject& c = e.createObject("c", &p);
    p.transform().setPosition({100, 140, 200});
    p.transform().setEulerAngles({0, 90, 0});
    p.transform().setLocalScale(Vec3(6));
    c.transform().setLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 6), turned onto +x as (6, 0, 0) and added to the
    // parent's position.
    expectNear(c.transform().position(), {106, 140, 200}, 1e-4f);
    c.transform().setPosition({100, 146, 200});
    // The way back: 6 above the parent, divided by its scale of 6, is 1, and a turn about y leaves
    // the height alone.
    expectNear(c.transform().localPosition(), {0, 1, 0}, 1e-5f);
    c.transform().setParent(nullptr, true);
    expectNear(c.transform().position(), {100, 146, 200}, 1e-4f);
}

TEST(Transform, RotateAroundKeepsLookingAtTheCentre) {
    Engine e(testing::headlessOptions());
    SceneObject& cam = e.createObject("cam");
    const Vec3 centre{103.03f, 141.6f, 208.55f};
    cam.transform().setPosition(centre + Vec3(0, 20, 20));
    cam.transform().lookAt(centre);
    cam.transform().rotateAround(centre, {0, 1, 0}, 90);
    // A quarter turn about y takes the offset's z part to x, so (0, 20, 20) becomes (20, 20, 0).
    expectNear(cam.transform().position(), centre + Vec3(20, 20, 0), 1e-3f);
    expectNear(cam.transform().forward(), glm::normalize(Vec3(-1, -1, 0)), 1e-5f);
}

TEST(Camera, TopDownGameCameraSeesBoardTheRightWayRound) {
    Engine e(testing::headlessOptions());  // 1080 x 1920
    SceneObject& o = e.createObject("cam");
    o.transform().setPosition({103, 172.65f, 209});
    o.transform().setEulerAngles({90, 0, 180});
    auto& cam = o.addComponent<Camera>();
    cam.fieldOfView = 60;
    expectNear(o.transform().forward(), {0, -1, 0});
    const Vec3 centre = cam.worldToScreenPoint({103, 141.6f, 209});
    EXPECT_NEAR(centre.x, 540, 1e-2f);
    EXPECT_NEAR(centre.y, 960, 1e-2f);
    // The z of a screen point is the distance in front of the camera: 172.65 - 141.6 = 31.05.
    EXPECT_NEAR(centre.z, 31.05f, 1e-3f);
    // +z at the bottom of the screen, +x on the left.
    EXPECT_LT(cam.worldToScreenPoint({103, 141.6f, 215}).y, 960);
    EXPECT_LT(cam.worldToScreenPoint({108, 141.6f, 209}).x, 540);
    // A ray through a screen point goes back through the world point that maps to it.
    const Vec3 p{107.46f, 141.6f, 212.89f};
    const Vec3 s = cam.worldToScreenPoint(p);
    const Ray r = cam.screenPointToRay({s.x, s.y});
    // Follows the ray down to the board's height; this needs a ray that is not level, which a
    // camera looking straight down gives.
    const float t = (141.6f - r.origin.y) / r.direction.y;
    expectNear(r.origin + r.direction * t, p, 2e-3f);
}

TEST(Camera, ViewportMapsIntoItsRectangle) {
    Engine e(testing::headlessOptions());
    SceneObject& o = e.createObject("cam");
    o.transform().setEulerAngles({90, 0, 180});
    auto& cam = o.addComponent<Camera>();
    cam.viewport = {0.5f, 0, 0.5f, 0.5f};
    const Vec3 s = cam.worldToScreenPoint({0, -10, 0});
    // The point lies straight ahead and so lands in the middle of the viewport, which spans x 540
    // to 1080 and y 0 to 960.
    EXPECT_NEAR(s.x, 810, 1e-2f);
    EXPECT_NEAR(s.y, 480, 1e-2f);
    EXPECT_NEAR(cam.aspect(), 540.0f / 960.0f, 1e-6f);
}

}  // namespace
}  // namespace ludo
