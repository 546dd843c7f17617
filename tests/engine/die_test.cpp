// The throw and the die: what starts a throw and what keeps one from starting, the rest test,
// the value counted, the six's feedback, the die's components, and a fair die over many throws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "engine/die_components.hpp"
#include "match/game_trace.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "presentation/scene_behaviours.hpp"
#include "scenes/die_template.hpp"
#include "support/die_rig.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo::testing {
namespace {

using json = nlohmann::json;
constexpr PlayerTypeValue H = MenuPlayerType::Human;
constexpr PlayerTypeValue C = MenuPlayerType::CPU;
constexpr PlayerTypeValue N = MenuPlayerType::None;

constexpr Vec3 kBoardMiddle{scenes::kBoardX, content::kBoardSurfaceY, scenes::kBoardZ};
// On the table, beyond blue's edge of the board, still on the screen of the overview camera.
constexpr Vec3 kOnTheTable{scenes::kBoardX, content::kBoardBottomY, scenes::kBoardZ + 13};

// The game scene with the instructions closed and the camera already looking straight down,
// as it does once a game is under way. A computer participant is kept from throwing by itself
// until the test lets it.
class DieGame : public GameFixture {
  protected:
    std::vector<json> events;
    DiceController* dc = nullptr;
    Camera* cam = nullptr;

    void start(std::array<PlayerTypeValue, 4> types, bool holdComputer = true) {
        config().p_types = types;
        engine->service<GameTrace>().sink = [this](const json& j) { events.push_back(j); };
        load();
        SceneObject* camObj = engine->find("Main Camera");
        camObj->getComponent<RotateCam_Game>()->setEnabled(false);
        camObj->transform().setPosition({103, 172.65f, 209});
        camObj->transform().setEulerAngles({90, 0, 180});
        cam = camObj->getComponent<Camera>();
        dc = &component<DiceController>("DiceHand");
        frames(1);
        // Two of blue's pieces stand on the track: every value has more than one move, so a
        // throw waits for the person's choice and its die stays where it came to rest.
        component<PlayerPiece>("Player11").playerScore = 10;
        component<PlayerPiece>("Player12").playerScore = 20;
        if (holdComputer) dc->TurnCompleteTime = engine->now() + 1000;
        component<GameController>("GameController").InstructionPanel->setActive(false);
        config().PanelActive = false;
    }

    Vec2 screenOf(Vec3 world) const {
        const Vec3 s = cam->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The collider that a ray through that world point meets first.
    std::string hitName(Vec3 world) const {
        auto hit =
            engine->physics().raycast(cam->screenPointToRay(screenOf(world)), cam->farClip, true);
        return hit ? hit->collider->object().name() : "";
    }
    void tap(Vec3 world) { engine->input().queueTap(screenOf(world)); }

    SceneObject* die() const { return engine->find("diceClone"); }
    int throwEvents() const {
        int n = 0;
        for (const auto& e : events) n += e["event"] == "throw";
        return n;
    }
    std::vector<json> restEvents() const {
        std::vector<json> out;
        for (const auto& e : events)
            if (e["event"] == "rest") out.push_back(e);
        return out;
    }

    // Throws by a tap on the board and holds the die still from then on: a kinematic body at
    // `where`, turned by `rotation`, without its spin. The frame after the throw carries it
    // there; from the next one on its velocity is zero. Returns the die.
    SceneObject& throwStillDie(Vec3 where, Quat rotation) {
        tap(kBoardMiddle);
        engine->step();
        SceneObject* d = die();
        EXPECT_NE(d, nullptr);
        d->getComponent<Rigidbody>()->isKinematic = true;
        d->getComponent<CubeRotate>()->setEnabled(false);
        d->transform().setPosition(where);
        d->transform().setRotation(rotation);
        engine->step();
        return *d;
    }
};

// A rotation of the die that puts the face showing `value` on top.
Quat rotationShowing(int value) {
    const Vec3 n = content::dieLocalNormalForValue(value);
    const Vec3 up(0, 1, 0);
    Quat q = identityQuat();
    if (n == -up)
        q = glm::angleAxis(glm::radians(180.0f), Vec3(1, 0, 0));
    else if (n != up)
        q = glm::angleAxis(glm::radians(90.0f), glm::normalize(glm::cross(n, up)));
    EXPECT_EQ(content::dieTopValue(q), value);
    return q;
}

// Throw guards and triggers ---------------------------------------------------------------------

enum class Pointer { None, TapBoard, TapTable, OverTable, OffEverything };

struct GuardCase {
    const char* name;
    int turn;             // whose turn it is (1 blue human, 2 red CPU)
    bool computerWaited;  // the CPU's half second since its last move is over
    Pointer pointer;
    std::function<void(DiceController&, MatchConfig&)> setup;
    bool throws;
};

class ThrowGuards : public DieGame, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ThrowGuards, StartAThrowOnlyWhenAllowed) {
    const GuardCase& c = GetParam();
    start({H, C, N, N});
    ASSERT_EQ(hitName(kBoardMiddle), "Board");
    ASSERT_EQ(hitName(kOnTheTable), "Table");
    dc->whosturn = c.turn;
    dc->TurnCompleteTime = c.computerWaited ? engine->now() - 1 : engine->now() + 1000;
    if (c.setup) c.setup(*dc, config());
    switch (c.pointer) {
        case Pointer::None:
            break;
        case Pointer::TapBoard:
            tap(kBoardMiddle);
            break;
        case Pointer::TapTable:
            tap(kOnTheTable);
            break;
        case Pointer::OverTable:
            engine->input().setPointerPosition(screenOf(kOnTheTable));
            break;
        case Pointer::OffEverything:
            engine->input().setPointerPosition({1080 * 40, -1920 * 40});
            break;
    }
    const float before = engine->now();
    engine->step();
    if (c.pointer == Pointer::TapBoard || c.pointer == Pointer::TapTable) {
        ASSERT_TRUE(engine->input().pointerPressed()) << "the tap went to a widget";
    }
    EXPECT_EQ(dc->pl_type, config().p_types[static_cast<size_t>(dc->whosturn - 1)]);
    if (c.throws) {
        ASSERT_NE(die(), nullptr);
        EXPECT_EQ(dc->startTime, engine->now());
        EXPECT_EQ(throwEvents(), 1);
    } else {
        frames(10);
        EXPECT_EQ(die(), nullptr);
        EXPECT_EQ(throwEvents(), 0);
        EXPECT_LT(dc->startTime, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrowGuards,
    ::testing::Values(
        GuardCase{"PersonTapsTheBoard", 1, true, Pointer::TapBoard, nullptr, true},
        GuardCase{"PersonTapsTheTable", 1, true, Pointer::TapTable, nullptr, false},
        GuardCase{"PersonDoesNotTap", 1, true, Pointer::None, nullptr, false},
        GuardCase{"ComputerTappedOnTheBoardAtOnce", 2, false, Pointer::TapBoard, nullptr, true},
        GuardCase{"ComputerTappedOnTheTableBeforeItsDelay", 2, false, Pointer::TapTable, nullptr,
                  false},
        GuardCase{"ComputerWaitingForItsDelay", 2, false, Pointer::OverTable, nullptr, false},
        GuardCase{"ComputerAfterItsDelayThroughTheTable", 2, true, Pointer::OverTable, nullptr,
                  true},
        GuardCase{"ComputerAfterItsDelayTappedOnTheTable", 2, true, Pointer::TapTable, nullptr,
                  true},
        GuardCase{"ComputerWhoseRayHitsNothing", 2, true, Pointer::OffEverything, nullptr, false},
        GuardCase{"PanelOpen", 1, true, Pointer::TapBoard,
                  [](DiceController&, MatchConfig& cfg) { cfg.PanelActive = true; }, false},
        GuardCase{"PanelOpenForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController&, MatchConfig& cfg) { cfg.PanelActive = true; }, false},
        GuardCase{"GameOver", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.gameOver = true; }, false},
        GuardCase{"GameOverForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController& d, MatchConfig&) { d.gameOver = true; }, false},
        GuardCase{"ColourOutOfTheGame", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isPlayerOutofGame[0] = true; }, false},
        GuardCase{"MoveBeingWalked", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isMoveIncomplete = true; }, false},
        GuardCase{"MoveBeingClosed", 1, true, Pointer::TapBoard,
                  [](DiceController& d, MatchConfig&) { d.isReadyToRollDiceAgain = false; }, false},
        GuardCase{"MoveBeingClosedForTheComputer", 2, true, Pointer::OverTable,
                  [](DiceController& d, MatchConfig&) { d.isReadyToRollDiceAgain = false; },
                  false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(DieGame, AThrowResetsTheTurnsFieldsAndThrowsOneDieFromTheHand) {
    start({H, C, N, N});
    dc->isItOkToShowValidPieces = false;
    dc->availableCount = 0;
    dc->sixplayedOnce = dc->ValidMovesChecked = dc->isEnteringPlay = dc->diceStopped =
        dc->TurnComplete = true;
    dc->bonusTurn->setBool("isShowing", true);
    dc->throwerTurn = 0;
    tap(kBoardMiddle);
    engine->step();

    EXPECT_TRUE(dc->isItOkToShowValidPieces);
    EXPECT_EQ(dc->availableCount, 4);
    EXPECT_EQ(dc->startTime, engine->now());
    EXPECT_TRUE(dc->isMoveIncomplete);
    EXPECT_FALSE(dc->sixplayedOnce || dc->ValidMovesChecked || dc->isEnteringPlay ||
                 dc->diceStopped || dc->isReadyToRollDiceAgain || dc->TurnComplete);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
    EXPECT_EQ(dc->throwerTurn, 1);
    ASSERT_EQ(throwEvents(), 1);
    EXPECT_EQ(events.back()["turn"], 1);

    // The physics has not stepped since: the die stands where the hand is, turned as it is.
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    const Transform& hand = engine->find("DiceHand")->transform();
    EXPECT_EQ(d->transform().position(), hand.position());
    EXPECT_EQ(d->transform().rotation(), hand.rotation());

    // It ignores every piece's "Cube", and nothing else.
    Collider& dieCollider = *d->getComponent<Collider>();
    int ignored = 0;
    for (int turn = 1; turn <= 2; ++turn)
        for (int k = 1; k <= 4; ++k) {
            SceneObject* piece = engine->find("Player" + std::to_string(turn) + std::to_string(k));
            ASSERT_NE(piece, nullptr);
            ignored += engine->physics().isIgnored(
                dieCollider, *piece->findChild("Cube")->getComponent<Collider>());
        }
    EXPECT_EQ(ignored, 8);
    EXPECT_FALSE(
        engine->physics().isIgnored(dieCollider, *engine->find("Board")->getComponent<Collider>()));

    // The force acts in one physics substep of the next frame, and only then.
    const float substep = engine->physics().settings().fixedStep;
    const Vec3 expected = dc->direction * static_cast<float>(dc->diceSpeed) * substep;
    engine->step();
    const Vec3 v1 = d->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v1.x, expected.x, std::abs(expected.x) * 0.02f);
    EXPECT_NEAR(v1.z, expected.z, std::abs(expected.z) * 0.02f);
    engine->step();
    const Vec3 v2 = d->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v2.x, v1.x, std::abs(expected.x) * 0.02f);
    EXPECT_NEAR(v2.z, v1.z, std::abs(expected.z) * 0.02f);
}

TEST_F(DieGame, ComputerThrowsWhenHalfASecondHasPassedCountedInDoublePrecision) {
    start({H, C, N, N});
    dc->whosturn = 2;
    engine->input().setPointerPosition(screenOf(kBoardMiddle));
    // With the clock in [0.625, 0.75), a closing time one float step below "now - 0.5" lies
    // only a quarter of a float step of "now" below it: the float sum rounds to exactly "now"
    // and would not count as passed.
    const uint64_t frame = 40;
    const double step = static_cast<double>(engine->clock().step());
    const float nowThen = static_cast<float>(static_cast<double>(frame) * step);
    const float closed = std::nextafter(nowThen - 0.5f, 0.0f);
    ASSERT_FALSE(closed + 0.5f < nowThen);
    ASSERT_TRUE(static_cast<double>(closed) + 0.5 < static_cast<double>(nowThen));
    dc->TurnCompleteTime = closed;
    while (engine->frameCount() + 1 < frame) {
        engine->step();
        ASSERT_EQ(die(), nullptr) << "thrown at " << engine->now();
    }
    engine->step();
    EXPECT_EQ(engine->now(), nowThen);
    EXPECT_NE(die(), nullptr);
    EXPECT_EQ(dc->startTime, nowThen);
}

TEST_F(DieGame, ComputerWithTheFirstTurnThrowsInTheFrameAfterTheInstructionsClose) {
    config().p_types = {N, C, H, N};
    load();
    dc = &component<DiceController>("DiceHand");
    // Where the person's tap on "Play" left the pointer.
    engine->input().setPointerPosition({540, 960});
    frames(45);  // reading the instructions takes longer than the computer's half second
    ASSERT_TRUE(config().PanelActive);
    ASSERT_EQ(dc->whosturn, 2);
    EXPECT_EQ(die(), nullptr);
    component<GameController>("GameController").HideInstructions3D();
    engine->step();
    EXPECT_NE(die(), nullptr);
}

// The rest test ---------------------------------------------------------------------------------

TEST_F(DieGame, ADieLyingStillIsNotAtRestBeforeOneSecond) {
    start({H, C, N, N});
    SceneObject& d = throwStillDie(kBoardMiddle + Vec3(0, 2, 0), rotationShowing(4));
    const float thrown = dc->startTime;
    while (!dc->diceStopped) {
        ASSERT_LT(engine->now(), thrown + 3);
        engine->step();
        EXPECT_EQ(d.getComponent<Rigidbody>()->velocity(), Vec3(0));
        if (!dc->diceStopped) {
            EXPECT_FALSE(engine->now() > thrown + 1) << engine->now();
        }
    }
    EXPECT_TRUE(engine->now() > thrown + 1);
    EXPECT_FALSE(engine->now() - engine->deltaTime() > thrown + 1);
}

TEST_F(DieGame, ACreepingDieIsNotAtRestUntilItsVelocityIsExactlyZero) {
    start({H, C, N, N});
    SceneObject& d = throwStillDie(kBoardMiddle + Vec3(0, 2, 0), rotationShowing(4));
    Rigidbody& body = *d.getComponent<Rigidbody>();
    for (int i = 0; i < 120; ++i) {
        d.transform().setPosition(d.transform().position() + Vec3(0.001f, 0, 0));
        engine->step();
        ASSERT_NE(body.velocity(), Vec3(0));
        ASSERT_FALSE(dc->diceStopped) << engine->now();
    }
    engine->step();
    EXPECT_EQ(body.velocity(), Vec3(0));
    EXPECT_TRUE(dc->diceStopped);
}

TEST_F(DieGame, AThrownDieIsAtRestInTheFirstFrameItSleepsAfterOneSecond) {
    start({H, C, N, N});
    tap(kBoardMiddle);
    engine->step();
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    Rigidbody& body = *d->getComponent<Rigidbody>();
    const float thrown = dc->startTime;
    bool wasStill = false;
    while (!dc->diceStopped) {
        ASSERT_LT(engine->now(), thrown + 8) << "the die never came to rest";
        engine->step();
        // The physics steps before the rest test in a frame and not after it, so the velocity
        // read now is the one the test saw.
        if (!dc->diceStopped && engine->now() > thrown + 1) {
            ASSERT_NE(body.velocity(), Vec3(0));
        }
        wasStill = body.velocity() == Vec3(0);
    }
    EXPECT_TRUE(wasStill);
    EXPECT_TRUE(body.isSleeping());
    EXPECT_EQ(restEvents().size(), 1u);
}

// The value counted -----------------------------------------------------------------------------

struct CountCase {
    const char* name;
    int sensed;  // what the sensors left
    int top;     // the number on top of the resting die
};

class ValueCounted : public DieGame, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ValueCounted, IsTheNumberOnTopAndShownAsItsImage) {
    const CountCase& c = GetParam();
    start({H, C, N, N});
    // Held in the air, so no sensor touches the board.
    throwStillDie(kBoardMiddle + Vec3(0, 3, 0), rotationShowing(c.top));
    dc->currentValue = c.sensed;
    frames(70);
    ASSERT_TRUE(dc->diceStopped);
    // The rules may already have turned an entering six into a one; no six here.
    EXPECT_EQ(dc->currentValue, c.top);
    for (int v = 1; v <= 6; ++v)
        EXPECT_EQ(dc->img_DiceNum[static_cast<size_t>(v - 1)]->activeSelf(), v == c.top) << v;
    const std::vector<json> rests = restEvents();
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0]["value"], c.top);
    EXPECT_EQ(rests[0]["top"], c.top);
    const bool mended = c.sensed != c.top;
    EXPECT_EQ(rests[0].contains("sensed"), mended);
    int mendLines = 0;
    for (const std::string& line : engine->log().lines())
        mendLines += line.find("but its sensors read") != std::string::npos;
    EXPECT_EQ(mendLines, mended ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueCounted,
    ::testing::Values(CountCase{"SensorsAgree", 3, 3}, CountCase{"SensorsDisagree", 2, 3},
                      CountCase{"NoSensorFired", 0, 5}, CountCase{"ValueLeftFromAnEntry", 1, 4}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(DieGame, ASixPlaysItsSoundAndShowsTheBannerOnceUntilTheNextThrow) {
    start({H, C, N, N});
    dc->currentValue = 0;
    // Flat on the board with its six up: the sensor on the face below enters "Board".
    const float restingY = content::kBoardSurfaceY + scenes::kDieEdge / 2 - 0.004f;
    SceneObject& d =
        throwStillDie({scenes::kBoardX, restingY, scenes::kBoardZ}, rotationShowing(6));
    const std::string six = dc->GotSix->name;
    frames(70);
    ASSERT_TRUE(dc->diceStopped);
    EXPECT_EQ(restEvents().at(0)["value"], 6);
    EXPECT_FALSE(restEvents().at(0).contains("sensed")) << "the sensor under the die did not fire";
    EXPECT_TRUE(dc->sixplayedOnce);
    EXPECT_TRUE(dc->bonusTurn->getBool("isShowing"));
    frames(60);
    int plays = 0;
    for (const PlayRecord& p : engine->audio().plays())
        plays += p.clip == six && p.object == "DiceHand";
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(dc->bonusTurn->getBool("isShowing"));

    // The next throw takes the banner down.
    engine->destroy(d);
    dc->isMoveIncomplete = false;
    dc->isReadyToRollDiceAgain = true;
    engine->step();
    tap(kBoardMiddle);
    engine->step();
    ASSERT_NE(die(), nullptr);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
}

TEST_F(DieGame, NoSixNoSoundNoBanner) {
    start({H, C, N, N});
    throwStillDie(kBoardMiddle + Vec3(0, 3, 0), rotationShowing(5));
    frames(130);
    ASSERT_TRUE(dc->diceStopped);
    EXPECT_EQ(engine->audio().playCount(dc->GotSix->name), 0);
    EXPECT_FALSE(dc->bonusTurn->getBool("isShowing"));
}

// Pieces and board ------------------------------------------------------------------------------

// Drops the die, still and upright, from above `where` and reports whether its centre ever
// passed through the box of `column` and how low it got.
struct Drop {
    bool passedThrough = false;
    float lowest = 1e9f;
};
Drop dropOnto(Engine& e, SceneObject& d, Collider& column, int frames) {
    const Vec3 at = column.transform().transformPoint(column.center());
    d.transform().setPosition(at + Vec3(0, 3, 0));
    d.transform().setRotation(identityQuat());
    Rigidbody& body = *d.getComponent<Rigidbody>();
    body.setVelocity(Vec3(0));
    body.setAngularVelocity(Vec3(0));
    const Vec3 half = column.size() * column.transform().lossyScale() / 2.0f;
    Drop out;
    for (int i = 0; i < frames; ++i) {
        e.step();
        const Vec3 p = d.transform().position() - at;
        out.lowest = std::min(out.lowest, d.transform().position().y);
        if (std::abs(p.x) < half.x && std::abs(p.y) < half.y && std::abs(p.z) < half.z)
            out.passedThrough = true;
    }
    return out;
}

TEST_F(DieGame, TheDieFallsThroughAPieceButNotThroughTheBoard) {
    start({H, C, N, N});
    tap(kBoardMiddle);
    engine->step();
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    frames(40);  // past the spin

    Collider& pieceCube = *engine->find("Player11")->findChild("Cube")->getComponent<Collider>();
    const Drop onPiece = dropOnto(*engine, *d, pieceCube, 60);
    EXPECT_TRUE(onPiece.passedThrough);
    EXPECT_GT(onPiece.lowest, content::kBoardSurfaceY + scenes::kDieEdge * 0.45f);

    // The same column without the ignored pair stops it: the test above can tell.
    SceneObject& post = engine->createObject("Cube");
    post.transform().setPosition(engine->find("Player12")->transform().position());
    auto& postCollider = post.addComponent<BoxCollider>();
    postCollider.setSize(pieceCube.size() * pieceCube.transform().lossyScale());
    postCollider.setCenter(pieceCube.center() * pieceCube.transform().lossyScale());
    const Drop onPost = dropOnto(*engine, *d, postCollider, 60);
    EXPECT_FALSE(onPost.passedThrough);
}

TEST_F(DieGame, PiecesGetKinematicBodiesAndLoseThemAgain) {
    start({H, C, N, N});
    dc->AddRigidBodies();
    frames(30);
    int bodies = 0;
    for (const auto& row : dc->clones)
        for (SceneObject* piece : row) {
            if (!piece) continue;
            Rigidbody* body = piece->getComponent<Rigidbody>();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->isKinematic);
            EXPECT_TRUE(body->isActiveAndEnabled());
            EXPECT_FLOAT_EQ(piece->transform().position().y, board::kBoardY);
            ++bodies;
        }
    EXPECT_EQ(bodies, 8);
    dc->DestroyPiecesRigidBodies();
    engine->step();
    for (const auto& row : dc->clones)
        for (SceneObject* piece : row)
            if (piece) {
                EXPECT_FALSE(piece->getComponent<Rigidbody>()->isActiveAndEnabled());
            }
}

// The die's components --------------------------------------------------------------------------

struct SensorCase {
    const char* name;
    const char* other;  // the name of the object the sensor enters
    bool stopped;       // the die has already been found at rest
    bool writes;
};

class SensorEntry : public ::testing::TestWithParam<SensorCase> {};

TEST_P(SensorEntry, WritesItsValueOnlyForTheBoardWhileTheDieRolls) {
    const SensorCase& c = GetParam();
    DieRig rig;
    Engine& e = *rig.engine;
    SceneObject& d = e.instantiate(*rig.dc->Dice, {0, 50, 0}, identityQuat());
    e.step();
    auto* side = d.findChild("Side2")->getComponent<SideTrigger>();
    ASSERT_EQ(side->DiceGameObject, rig.hand);
    ASSERT_EQ(side->DiceComponent, rig.dc);
    SceneObject& other = e.createObject(c.other);
    auto& col = other.addComponent<BoxCollider>();
    rig.dc->currentValue = 4;
    rig.dc->diceStopped = c.stopped;
    side->onSensorEnter(col);
    EXPECT_EQ(rig.dc->currentValue, c.writes ? side->faceValue : 4);
    const std::string& line = e.log().lines().back();
    EXPECT_TRUE(line.ends_with(c.other)) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorEntry,
                         ::testing::Values(SensorCase{"Board", "Board", false, true},
                                           SensorCase{"BoardOnceAtRest", "Board", true, false},
                                           SensorCase{"LowerCaseBoard", "board", false, false},
                                           SensorCase{"Table", "Table", false, false},
                                           SensorCase{"PieceCube", "Cube", false, false}),
                         [](const ::testing::TestParamInfo<SensorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DieTemplate, EachSensorCountsTheFaceOppositeIt) {
    DieRig rig;
    const SceneObject& die = *rig.dc->Dice;
    int sensors = 0;
    for (const Transform* t : die.transform().children()) {
        const auto* side = t->object().getComponent<SideTrigger>();
        const auto* col = t->object().getComponent<Collider>();
        ASSERT_TRUE(side && col);
        EXPECT_TRUE(col->isTrigger());
        const Vec3 n = glm::normalize(t->localPosition());
        EXPECT_EQ(side->faceValue, 7 - content::dieFaceValueForLocalNormal(n));
        // Small: a fifth of the face across, thin through it.
        EXPECT_LE(std::max({col->size().x, col->size().y, col->size().z}), 0.25f);
        EXPECT_LE(std::min({col->size().x, col->size().y, col->size().z}), 0.05f);
        ++sensors;
    }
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
    EXPECT_EQ(spin.startTime, e.now());
    EXPECT_EQ(spin.RotationTime, 0.5f);
    int turnedWithin = 0, turnedAfter = 0, framesWithin = 0;
    for (int i = 0; i < 60; ++i) {
        const Quat before = d.transform().rotation();
        Random expected = e.random();
        for (int k = 0; k < 3; ++k) expected.next();
        e.step();
        const bool turned = d.transform().rotation() != before;
        if (e.now() < spin.startTime + spin.RotationTime) {
            ++framesWithin;
            turnedWithin += turned;
        } else {
            turnedAfter += turned;
        }
        ASSERT_EQ(e.random().next(), expected.next())
            << "not three draws in the frame at " << e.now();
    }
    EXPECT_EQ(turnedWithin, framesWithin);
    EXPECT_GE(framesWithin, 28);
    EXPECT_EQ(turnedAfter, 0);
}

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
        knocks += rig.engine->audio().playCount(hit) > before;
    }
    for (int v = 1; v <= 6; ++v) EXPECT_GT(counts[v], 0) << v;
    const double chi = chiSquareUniform(counts);
    EXPECT_GT(chiSquarePValue5(chi), 0.001) << "chi-square " << chi;
    EXPECT_LE(disagree, kThrows / 100);
    EXPECT_EQ(knocks, kThrows);
}

TEST(ManyThrows, ADieThatStartsEveryThrowTheSameWayIsCaughtAsBiased) {
    // Without the spin every throw starts alike: the test above must be able to tell.
    DieRig rig(7);
    rig.dc->Dice->getComponent<CubeRotate>()->setEnabled(false);
    int counts[7] = {};
    for (int i = 0; i < 120; ++i) {
        const ThrowOutcome o = rig.throwOnce(8);
        ASSERT_TRUE(o.rested);
        ++counts[o.counted];
    }
    EXPECT_LT(chiSquarePValue5(chiSquareUniform(counts)), 0.001);
}

TEST(ChiSquare, PValuesOfFiveDegreesOfFreedom) {
    EXPECT_NEAR(chiSquarePValue5(11.0705), 0.05, 1e-4);
    EXPECT_NEAR(chiSquarePValue5(15.0863), 0.01, 1e-4);
    EXPECT_NEAR(chiSquarePValue5(4.35146), 0.5, 1e-4);
    const int fair[7] = {0, 100, 100, 100, 100, 100, 100};
    EXPECT_EQ(chiSquareUniform(fair), 0.0);
    const int loaded[7] = {0, 200, 100, 100, 100, 100, 0};
    EXPECT_NEAR(chiSquareUniform(loaded), 200.0, 1e-9);
}

}  // namespace
}  // namespace ludo::testing
