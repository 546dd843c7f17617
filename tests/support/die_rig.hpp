#pragma once
// A bare table for throwing the game's die many times: the board's collider, the table, the
// walls, the camera looking straight down and "DiceHand" with its turn engine, set up as the
// game scene sets them, and nothing else. The turn engine itself is switched off (its other
// steps need the whole game); a small driver runs its throw and rest steps every frame, in the
// order the turn engine's frame runs them. A computer participant throws, so every throw comes
// by itself. Used by the die tests and the die benchmark; no GoogleTest in here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "board/board_geometry.hpp"
#include "content/models.hpp"
#include "engine/dice_controller.hpp"
#include "match/game_trace.hpp"
#include "match/match_config.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "scenes/die_template.hpp"
#include "scenes/scenes.hpp"

namespace ludo::testing {

class ThrowDriver : public ComponentOf<ThrowDriver> {
  public:
    DiceController* dc = nullptr;
    void onFrame() override {
        dc->RollDice();
        dc->SetdiceStopped();
    }
};

// What one throw came to.
struct ThrowOutcome {
    bool rested = false;
    float secondsToRest = 0;  // from the throw's frame to the frame the rest test fired
    int sensed = 0;           // the value the sensors left (0: none fired)
    int counted = 0;          // the value the turn engine froze
    int top = 0;              // the number on top of the resting die
    bool onBoard = false;     // resting on the board's top, inside its edges
    Vec3 position{0, 0, 0};
    float closestToEdge = 0;  // the die centre's least distance to a board edge on its way
    int restYard = 0;         // the colour whose yard it rests on (board::yardAt), 0 for none
    // Frames in which the die passed through the place of a piece waiting in its yard.
    int framesThroughYard = 0;
};

// Whether a die at `p` (its centre) cuts through a piece waiting on a home slot: lower than a
// standing piece's top and nearer to the slot, across, than a piece's half width and the die's
// half diagonal.
inline bool throughYardPieces(Vec3 p) {
    constexpr float kPieceTop = board::kBoardY + content::kPieceMeshHeight * board::kPieceScale;
    constexpr float kReach = 0.5f + scenes::kDieEdge * 0.7072f;
    if (p.y - scenes::kDieEdge / 2 >= kPieceTop) return false;
    for (int turn = 1; turn <= 4; ++turn)
        for (int k = 1; k <= 4; ++k) {
            const Vec3 slot = *board::homeSlot(turn, k);
            if (glm::length(Vec2(p.x - slot.x, p.z - slot.z)) < kReach) return true;
        }
    return false;
}

class DieRig {
  public:
    explicit DieRig(uint64_t seed = 1) {
        EngineOptions o;
        o.fixedStep = true;
        o.step = 1.0f / 60.0f;
        o.seed = seed;
        engine = std::make_unique<Engine>(o);
        Engine& e = *engine;
        MatchConfig& cfg = e.service<MatchConfig>();
        cfg.p_types = {MenuPlayerType::CPU, MenuPlayerType::None, MenuPlayerType::None,
                       MenuPlayerType::None};
        cfg.PanelActive = false;
        e.physics().settings().origin = {scenes::kBoardX, scenes::kBoardY, scenes::kBoardZ};
        e.service<GameTrace>().sink = [this](const nlohmann::json& j) {
            if (j["event"] == "rest") lastRest = j;
        };

        // The same colliders as the game scene's board and table.
        SceneObject& board = e.createObject("Board");
        board.setTag("board");
        board.transform().setPosition(content::kBoardOrigin);
        scenes::addBoardCollider(board);
        SceneObject& table = e.createObject("Table");
        table.setTag("table");
        table.transform().setPosition(content::kBoardOrigin);
        scenes::addTableCollider(table);
        scenes::addTableWalls(e);

        SceneObject& camObj = e.createObject("Main Camera");
        camObj.setTag("MainCamera");
        camObj.transform().setPosition({103, 172.65f, 209});
        camObj.transform().setEulerAngles({90, 0, 180});
        camera = &camObj.addComponent<Camera>();
        camera->farClip = 200;
        // The pointer rests over the board's middle, where a CPU's ray goes.
        const Vec3 mid = camera->worldToScreenPoint(content::kBoardOrigin);
        e.input().setPointerPosition({mid.x, mid.y});

        hand = &e.createObject("DiceHand");
        hand->transform().setPosition(scenes::kDiceHandPosition);
        hand->addComponent<AudioSource>();
        dc = &hand->addComponent<DiceController>();
        dc->setEnabled(false);
        dc->Dice = &scenes::makeDieTemplate(e);
        dc->direction = scenes::kThrowDirection;
        dc->diceSpeed = scenes::kThrowSpeed;
        dc->maincamera = camera;
        hand->addComponent<ThrowDriver>().dc = dc;

        dc->isReadyToRollDiceAgain = false;  // until a throw is armed
        e.step();
    }

    // The thrown die, while there is one.
    SceneObject* die() const { return engine->find("diceClone"); }

    // Opens the next throw as the closing of a move would, with the computer's delay over.
    void armThrow() {
        dc->isReadyToRollDiceAgain = true;
        dc->isMoveIncomplete = false;
        dc->TurnCompleteTime = engine->now() - 1;
    }

    // One whole throw: arms it, plays frames until the die is found at rest (or maxSeconds of
    // simulated time went by), then clears the die away.
    ThrowOutcome throwOnce(float maxSeconds = 15) {
        ThrowOutcome out;
        armThrow();
        dc->currentValue = 0;  // so that a throw no sensor saw shows as 0
        lastRest.reset();
        engine->step();
        const uint64_t thrownAt = engine->frameCount();
        const int maxFrames = static_cast<int>(maxSeconds * 60);
        const content::BoardArea a = content::boardArea();
        out.closestToEdge = 1e9f;
        for (int f = 0; f < maxFrames && !dc->diceStopped; ++f) {
            engine->step();
            if (SceneObject* d = die()) {
                const Vec3 p = d->transform().position();
                out.closestToEdge =
                    std::min({out.closestToEdge, p.x - a.x0, a.x1 - p.x, p.z - a.z0, a.z1 - p.z});
                out.framesThroughYard += throughYardPieces(p);
            }
        }
        SceneObject* d = die();
        if (dc->diceStopped && d && lastRest) {
            out.rested = true;
            out.secondsToRest = static_cast<float>(engine->frameCount() - thrownAt) / 60.0f;
            out.counted = dc->currentValue;
            out.top = (*lastRest)["top"];
            out.sensed =
                lastRest->contains("sensed") ? (*lastRest)["sensed"].get<int>() : out.counted;
            out.position = d->transform().position();
            const Vec3 p = out.position;
            out.restYard = board::yardAt(p.x, p.z);
            out.onBoard = p.x > a.x0 && p.x < a.x1 && p.z > a.z0 && p.z < a.z1 &&
                          p.y > content::kBoardSurfaceY &&
                          p.y < content::kBoardSurfaceY + scenes::kDieEdge;
        }
        if (d) engine->destroy(*d);
        dc->diceStopped = false;
        engine->step();
        return out;
    }

    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
    SceneObject* hand = nullptr;
    DiceController* dc = nullptr;
    std::optional<nlohmann::json> lastRest;
};

// Chi-square of value counts 1..6 against a fair die, and the chance of one at least as large
// from a fair die (five degrees of freedom, in closed form).
inline double chiSquareUniform(const int (&counts)[7]) {
    double n = 0;
    for (int v = 1; v <= 6; ++v) n += counts[v];
    const double expected = n / 6;
    double x = 0;
    for (int v = 1; v <= 6; ++v) x += (counts[v] - expected) * (counts[v] - expected) / expected;
    return x;
}
inline double chiSquarePValue5(double x) {
    if (x <= 0) return 1;
    constexpr double kPi = 3.14159265358979323846;
    return std::erfc(std::sqrt(x / 2)) + std::sqrt(2 * x / kPi) * std::exp(-x / 2) * (1 + x / 3);
}

}  // namespace ludo::testing
