// Throws a die onto a board where the game's board lies, many times, and reports what the
// turn engine depends on: how long a die takes to sleep (its velocity exactly zero), whether
// the face sensor that touched the board last is the face that ends down, how often a die was
// woken off an edge, and what a physics step costs.
//
//   physics_bench [throws] [seed]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace ludo {
namespace {

constexpr Vec3 kBoardCentre{103, 141.6f, 208.5f};

struct Throw {
    int lastSensed = 0;  // value of the last sensor that entered the board
};

class FaceSensor : public ComponentOf<FaceSensor> {
  public:
    int faceValue = 0;
    Throw* log = nullptr;
    void onSensorEnter(Collider& other) override {
        if (log && other.object().name() == "Board") log->lastSensed = faceValue;
    }
};

// The die's spin for its first half second, as the game's spin component does it.
class Spin : public ComponentOf<Spin> {
  public:
    float until = 0;
    void onFrame() override {
        Random& r = engine().random();
        const float d = engine().deltaTime();
        const int a = r.rangeInclusive(0, 359);
        const int b = r.rangeInclusive(0, 359);
        const int c = r.rangeInclusive(0, 359);
        if (engine().now() < until)
            transform().rotateLocal(Vec3(d * float(a) * 30, d * float(b) * 30, d * float(c) * 30));
    }
};

// The value of the face pointing down; faces +x, -x, +y, -y, +z, -z show 1 to 6.
int faceDown(const Transform& t) {
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int best = 0;
    float bestDot = -2;
    for (int i = 0; i < 6; ++i) {
        const float d = glm::dot(t.rotation() * axes[i], Vec3(0, -1, 0));
        if (d > bestDot) {
            bestDot = d;
            best = i + 1;
        }
    }
    return best;
}

SceneObject& makeDie(Engine& e, Throw& log, Vec3 at, Quat rotation) {
    SceneObject& die = e.createObject("diceClone");
    die.transform().setPosition(at);
    die.transform().setRotation(rotation);
    auto& rb = die.addComponent<Rigidbody>();
    rb.mass = 1;
    die.addComponent<BoxCollider>();
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        SceneObject& s = e.createObject("Side", &die);
        s.transform().setLocalPosition(normals[i] * 0.5f);
        auto& c = s.addComponent<BoxCollider>();
        c.setTrigger(true);
        const Vec3 n = glm::abs(normals[i]);
        c.setSize(Vec3(0.2f) * (Vec3(1) - n) + Vec3(0.03f) * n);
        auto& f = s.addComponent<FaceSensor>();
        f.faceValue = i + 1;
        f.log = &log;
    }
    return die;
}

}  // namespace
}  // namespace ludo

int main(int argc, char** argv) {
    using namespace ludo;
    const int throws = argc > 1 ? std::atoi(argv[1]) : 2000;
    EngineOptions options;
    options.seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    Engine engine(options);
    engine.physics().settings().origin = kBoardCentre;

    SceneObject& board = engine.createObject("Board");
    board.transform().setPosition(kBoardCentre - Vec3(0, 0.5f, 0));
    board.addComponent<BoxCollider>().setSize(Vec3(40, 1, 40));
    // Walls keep the die on the table, as the scene is expected to.
    for (int i = 0; i < 4; ++i) {
        SceneObject& w = engine.createObject("Wall");
        const Vec3 dir = i == 0   ? Vec3(1, 0, 0)
                         : i == 1 ? Vec3(-1, 0, 0)
                         : i == 2 ? Vec3(0, 0, 1)
                                  : Vec3(0, 0, -1);
        w.transform().setPosition(kBoardCentre + dir * 20.5f + Vec3(0, 2, 0));
        w.addComponent<BoxCollider>().setSize(glm::abs(dir) * 1.0f +
                                              (Vec3(1) - glm::abs(dir)) * 42.0f);
    }

    std::vector<float> restTimes;
    int agree = 0, neverRested = 0, noSensor = 0, zeroButAwake = 0;
    int faces[7] = {};
    uint64_t frames = 0;
    engine.physics().timeSteps(true);
    const double stepSecondsBefore = engine.physics().secondsInStep();
    for (int t = 0; t < throws; ++t) {
        Random& r = engine.random();
        const float ex = r.range(0.0f, 360.0f);
        const float ey = r.range(0.0f, 360.0f);
        const float ez = r.range(0.0f, 360.0f);
        const float angle = r.range(0.0f, 6.2831853f);
        Throw log;
        SceneObject& die =
            makeDie(engine, log, kBoardCentre + Vec3(-6, 3, -6), eulerToQuat(Vec3(ex, ey, ez)));
        die.addComponent<Spin>().until = engine.now() + 0.5f;
        // About 5 units per second from a force that acts for one substep.
        const Vec3 dir =
            glm::normalize(Vec3(std::cos(angle) * 0.3f + 1, 0.2f, std::sin(angle) * 0.3f + 1));
        die.getComponent<Rigidbody>()->addForce(dir * 5.0f / engine.physics().settings().fixedStep);

        const float start = engine.now();
        bool rested = false;
        for (int f = 0; f < 60 * 15; ++f) {
            engine.step();
            ++frames;
            if (die.getComponent<Rigidbody>()->velocity() == Vec3(0)) {
                rested = true;
                break;
            }
        }
        if (!rested) {
            ++neverRested;
        } else {
            restTimes.push_back(engine.now() - start);
            if (!die.getComponent<Rigidbody>()->isSleeping()) ++zeroButAwake;
            ++faces[faceDown(die.transform())];
            if (log.lastSensed == 0)
                ++noSensor;
            else if (log.lastSensed == faceDown(die.transform()))
                ++agree;
        }
        engine.destroy(die);
        engine.step();
        ++frames;
    }
    std::sort(restTimes.begin(), restTimes.end());
    auto pct = [&](double p) {
        return restTimes.empty() ? 0.0f
                                 : restTimes[std::min(restTimes.size() - 1,
                                                      size_t(p * double(restTimes.size())))];
    };
    const double stepSeconds = engine.physics().secondsInStep() - stepSecondsBefore;
    std::printf(
        "throws %d, at rest %zu, never at rest within 15 s %d, zero velocity while awake %d\n",
        throws, restTimes.size(), neverRested, zeroButAwake);
    std::printf("time to rest: median %.3f s, p90 %.3f s, p99 %.3f s, max %.3f s\n", pct(0.5),
                pct(0.9), pct(0.99), restTimes.empty() ? 0.0f : restTimes.back());
    std::printf("last sensor on the board = face down: %d of %zu (%d with no sensor)\n", agree,
                restTimes.size(), noSensor);
    std::printf("faces down 1..6: %d %d %d %d %d %d\n", faces[1], faces[2], faces[3], faces[4],
                faces[5], faces[6]);
    std::printf("edge wake-ups %llu, substeps %llu\n",
                static_cast<unsigned long long>(engine.physics().stats().edgeWakeUps),
                static_cast<unsigned long long>(engine.physics().stats().substeps));
    std::printf("physics step: %.1f us per frame over %llu frames\n",
                stepSeconds / double(frames) * 1e6, static_cast<unsigned long long>(frames));
    return 0;
}
