// The die's components on a die of its own (its sensors, its spin, its knock) and a fair die
// over many throws.
#include "engine/die_components.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/models.hpp"
#include "content/sounds.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "scenes/die_template.hpp"
#include "support/die_rig.hpp"

namespace ludo::testing {
namespace {

// The die's components --------------------------------------------------------------------------

struct SensorCase {
    // Becomes part of the generated test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* other;  // the name of the object the sensor enters
    bool stopped;       // the die has already been found at rest
    // True when the sensor's own value must replace the 4 the test puts in `currentValue`; false
    // when that 4 must survive.
    bool writes;
};

class SensorEntry : public ::testing::TestWithParam<SensorCase> {};

// Calls the sensor's handler directly instead of rolling the die onto something, so only the
// entered object's name and the rest flag vary between cases.
TEST_P(SensorEntry, WritesItsValueOnlyForTheBoardWhileTheDieRolls) {
    const SensorCase& c = GetParam();
    DieRig rig;
    Engine& e = *rig.engine;
    SceneObject& d = e.instantiate(*rig.dc->Dice, {0, 50, 0}, identityQuat());
    e.step();
    auto* side = d.findChild("Side2")->getComponent<SideTrigger>();
    // A sensor tied to another hand or controller would make the value checks below meaningless,
    // so the case ends here if either link is wrong.
    ASSERT_EQ(side->DiceGameObject, rig.hand);
    ASSERT_EQ(side->DiceComponent, rig.dc);
    SceneObject& other = e.createObject(c.other);
    auto& col = other.addComponent<BoxCollider>();
    // The starting value has to differ from Side2's `faceValue`, or a write could not be told from
    // no write. No frame is stepped between here and the handler, so the controller cannot change
    // either field meanwhile.
    rig.dc->currentValue = 4;
    rig.dc->diceStopped = c.stopped;
    side->onSensorEnter(col);
    EXPECT_EQ(rig.dc->currentValue, c.writes ? side->faceValue : 4);
    // The entry is logged with the other object's name in every case, also when no value is
    // written.
    const std::string& line = e.log().lines().back();
    EXPECT_TRUE(line.ends_with(c.other)) << line;
}

// Each refused case differs from the first in one thing, the rest flag or the name; "board" pins
// the name match to exact case.
INSTANTIATE_TEST_SUITE_P(Cases, SensorEntry,
                         ::testing::Values(SensorCase{"Board", "Board", false, true},
                                           SensorCase{"BoardOnceAtRest", "Board", true, false},
                                           SensorCase{"LowerCaseBoard", "board", false, false},
                                           SensorCase{"Table", "Table", false, false},
                                           SensorCase{"PieceCube", "Cube", false, false}),
                         [](const ::testing::TestParamInfo<SensorCase>& info) {
                             return std::string(info.param.name);
                         });

// Opposite faces add up to 7: the sensor on the 2's side must count 5, because the 5 is on top
// when that side lies on the board.
TEST(DieTemplate, EachSensorCountsTheFaceOppositeIt) {
    DieRig rig;
    const SceneObject& die = *rig.dc->Dice;
    int sensors = 0;
    // Every child of the template must be a complete sensor; a child of another kind would fail
    // the assertion below.
    for (const Transform* t : die.transform().children()) {
        const auto* side = t->object().getComponent<SideTrigger>();
        const auto* col = t->object().getComponent<Collider>();
        ASSERT_TRUE(side && col);
        EXPECT_TRUE(col->isTrigger());
        // A sensor's offset from the die's centre points at its face, so its direction alone gives
        // the face normal.
        const Vec3 n = glm::normalize(t->localPosition());
        EXPECT_EQ(side->faceValue, 7 - content::dieFaceValueForLocalNormal(n));
        // Small: a fifth of the face across, thin through it.
        EXPECT_LE(std::max({col->size().x, col->size().y, col->size().z}), 0.25f);
        EXPECT_LE(std::min({col->size().x, col->size().y, col->size().z}), 0.05f);
        ++sensors;
    }
    // Keeps the loop from passing on a die with too few sensors, or none.
    EXPECT_EQ(sensors, 6);
}

TEST(DieSpin, TurnsTheDieOnlyInItsFirstHalfSecondAndDrawsEveryFrame) {
    DieRig rig;
    Engine& e = *rig.engine;
    SceneObject& d =
        e.instantiate(*rig.dc->Dice, {scenes::kBoardX, 150, scenes::kBoardZ}, identityQuat());
    d.getComponent<Rigidbody>()->isKinematic = true;  // only the spin turns it
    e.step();
    const CubeRotate& spin = *d.getComponent<CubeRotate>();
    // The half second runs from the die's first frame, not from the moment it was instantiated.
    EXPECT_EQ(spin.startTime, e.now());
    EXPECT_EQ(spin.RotationTime, 0.5f);
    int turnedWithin = 0, turnedAfter = 0, framesWithin = 0;
    for (int i = 0; i < 60; ++i) {
        const Quat before = d.transform().rotation();
        // A copy of the generator moved on by three draws is where the engine's own must stand
        // after the frame, also once the turning is over.
        Random expected = e.random();
        for (int k = 0; k < 3; ++k) expected.next();
        e.step();
        const bool turned = d.transform().rotation() != before;
        // Strictly less: a frame landing exactly on the half second already counts as after the
        // spin.
        if (e.now() < spin.startTime + spin.RotationTime) {
            ++framesWithin;
            turnedWithin += turned;
        } else {
            turnedAfter += turned;
        }
        // The comparison itself draws, but `expected` is copied afresh on each pass, so the next
        // frame's check is not upset.
        ASSERT_EQ(e.random().next(), expected.next())
            << "not three draws in the frame at " << e.now();
    }
    EXPECT_EQ(turnedWithin, framesWithin);
    // Without a lower bound, zero frames within the spin would satisfy the equality above. With
    // frames of 1/60 s, 29 of them fall short of 0.5 s, which leaves one to spare.
    EXPECT_GE(framesWithin, 28);
    EXPECT_EQ(turnedAfter, 0);
}

// Runs with sound on and muted, since muting must not stop the knock from being played and
// counted: the count rises by two either way.
TEST(DieSound, KnocksOnEveryContactOnItsOwnSourceWithTheMatchSettings) {
    for (const bool muted : {false, true}) {
        DieRig rig;
        Engine& e = *rig.engine;
        MatchConfig& cfg = e.service<MatchConfig>();
        cfg.isSoundMuted = muted;
        cfg.Sound_vol = 0.7f;
        SceneObject& d = e.instantiate(*rig.dc->Dice, {0, 50, 0}, identityQuat());
        e.step();
        auto* source = d.getComponent<AudioSource>();
        EXPECT_EQ(source->mute(), muted);
        EXPECT_FLOAT_EQ(source->volume(), 0.7f);

        const std::string hit = content::dieHit()->name;
        auto* knock = d.getComponent<CubeHitSound>();
        EXPECT_EQ(knock->hitSound, content::dieHit());
        const int before = e.audio().playCount(hit);
        // An empty contact, sent twice with no frame between, must sound both times: neither the
        // strength of the hit nor a pause since the last one may filter it.
        Contact contact;
        knock->onContact(contact);
        knock->onContact(contact);
        EXPECT_EQ(e.audio().playCount(hit), before + 2);
        EXPECT_EQ(e.audio().plays().back().object, "Dice");
        EXPECT_EQ(e.log().count("CubeHitSound.onContact"), 2);
    }
}

// Many throws -----------------------------------------------------------------------------------

TEST(ManyThrows, TheDieIsFairRestsOnTheBoardAndItsSensorsReadTheTopFace) {
    DieRig rig(7);
    rig.engine->log().keep = 1000;
    constexpr int kThrows = 600;
    // Indexed by the value itself, so slot 0 stays empty.
    int counts[7] = {};
    int disagree = 0, knocks = 0;
    const std::string hit = content::dieHit()->name;
    for (int i = 0; i < kThrows; ++i) {
        const int before = rig.engine->audio().playCount(hit);
        const ThrowOutcome o = rig.throwOnce(8);
        ASSERT_TRUE(o.rested) << "throw " << i;
        ASSERT_TRUE(o.onBoard) << "throw " << i << " at " << o.position.x << ", " << o.position.y
                               << ", " << o.position.z;
        ASSERT_EQ(o.counted, o.top);
        // The die comes to rest on the open board and never flies through the pieces waiting
        // in a yard: both would hide them.
        EXPECT_EQ(o.restYard, 0) << "throw " << i << " at " << o.position.x << ", " << o.position.z;
        EXPECT_EQ(o.framesThroughYard, 0) << "throw " << i;
        ++counts[o.counted];
        disagree += o.sensed != o.top;
        // Adds one per throw however often the die knocked, so the final check says that no throw
        // was silent.
        knocks += rig.engine->audio().playCount(hit) > before;
    }
    for (int v = 1; v <= 6; ++v) EXPECT_GT(counts[v], 0) << v;
    // 600 throws give 100 expected per face; counts of 90, 110 and four times 100 would score 1 +
    // 1 = 2.
    const double chi = chiSquareUniform(counts);
    EXPECT_GT(chiSquarePValue5(chi), 0.001) << "chi-square " << chi;
    // The sensors may miss the top face in at most 600 / 100 = 6 throws, while the counted value
    // may never do so.
    EXPECT_LE(disagree, kThrows / 100);
    EXPECT_EQ(knocks, kThrows);
}

TEST(ManyThrows, ADieThatStartsEveryThrowTheSameWayIsCaughtAsBiased) {
    // Without the spin every throw starts alike: the test above must be able to tell.
    DieRig rig(7);
    rig.dc->Dice->getComponent<CubeRotate>()->setEnabled(false);
    int counts[7] = {};
    // 120 throws, 20 expected per face, are plenty for a strong bias: all on one face would score
    // 500 + 5 * 20 = 600, where about 20.5 already gives 0.001.
    for (int i = 0; i < 120; ++i) {
        const ThrowOutcome o = rig.throwOnce(8);
        ASSERT_TRUE(o.rested);
        ++counts[o.counted];
    }
    EXPECT_LT(chiSquarePValue5(chiSquareUniform(counts)), 0.001);
}

// Checks the helpers the fairness tests rest on against known points of the distribution; six
// faces leave five degrees of freedom.
TEST(ChiSquare, PValuesOfFiveDegreesOfFreedom) {
    EXPECT_NEAR(chiSquarePValue5(11.0705), 0.05, 1e-4);
    EXPECT_NEAR(chiSquarePValue5(15.0863), 0.01, 1e-4);
    EXPECT_NEAR(chiSquarePValue5(4.35146), 0.5, 1e-4);
    const int fair[7] = {0, 100, 100, 100, 100, 100, 100};
    EXPECT_EQ(chiSquareUniform(fair), 0.0);
    const int loaded[7] = {0, 200, 100, 100, 100, 100, 0};
    // 600 throws, 100 expected per face: the 200 and the 0 each add 100 * 100 / 100 = 100.
    EXPECT_NEAR(chiSquareUniform(loaded), 200.0, 1e-9);
}

}  // namespace
}  // namespace ludo::testing
