#pragma once
// The game scene set up for the die's tests: a throw tapped on the board, a die held still
// where a test puts it, and the trace's throw and rest events.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "engine/dice_controller.hpp"
#include "engine/die_components.hpp"
#include "match/game_trace.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "presentation/scene_behaviours.hpp"
#include "scenes/die_template.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo::testing {

inline constexpr Vec3 kBoardMiddle{scenes::kBoardX, content::kBoardSurfaceY, scenes::kBoardZ};
// On the table, beyond blue's edge of the board, still on the screen of the overview camera.
inline constexpr Vec3 kOnTheTable{scenes::kBoardX, content::kBoardBottomY, scenes::kBoardZ + 13};

// The game scene with the instructions closed and the camera already looking straight down,
// as it does once a game is under way. A computer participant is kept from throwing by itself
// until the test lets it.
class DieGame : public GameFixture {
  protected:
    std::vector<nlohmann::json> events;
    DiceController* dc = nullptr;
    Camera* cam = nullptr;

    void start(std::array<PlayerTypeValue, 4> types, bool holdComputer = true) {
        config().p_types = types;
        engine->service<GameTrace>().sink = [this](const nlohmann::json& j) {
            events.push_back(j);
        };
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
    std::vector<nlohmann::json> restEvents() const {
        std::vector<nlohmann::json> out;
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
inline Quat rotationShowing(int value) {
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

}  // namespace ludo::testing
