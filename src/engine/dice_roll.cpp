// The throw: starting it, finding the die at rest, showing its value and the six's feedback.
#include <fmt/format.h>

#include "content/models.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"

namespace ludo {

void DiceController::RollDice() {
    MatchConfig& cfg = config();
    Engine& e = engine();
    const auto turn = static_cast<size_t>(whosturn - 1);
    pl_type = cfg.p_types[turn];

    // A computer participant throws by itself half a second after its last move was closed.
    // The sum is taken in double precision: in float it is rounded to the clock's own steps,
    // and a closing time a hair over half a second ago would not yet count as passed.
    const auto cpuDelayOver = [&] {
        return pl_type == MenuPlayerType::CPU &&
               static_cast<double>(TurnCompleteTime) + 0.5 < static_cast<double>(e.now());
    };
    if (!e.input().pointerPressed() && !cpuDelayOver()) return;
    if (isMoveIncomplete || gameOver || isPlayerOutofGame[turn] || cfg.PanelActive ||
        !isReadyToRollDiceAgain)
        return;

    // A computer participant's throw goes through the pointer's last position as well, so it
    // waits, like a person's, for a ray that hits something.
    if (!maincamera) return;
    const Ray ray = maincamera->screenPointToRay(e.input().pointerPosition());
    const std::optional<RaycastHit> hit = e.physics().raycast(ray, maincamera->farClip, true);
    if (!hit) return;
    if (hit->collider->object().tag() != "board" && !cpuDelayOver()) return;

    isItOkToShowValidPieces = true;
    availableCount = 4;
    startTime = e.now();
    isMoveIncomplete = true;
    sixplayedOnce = false;
    ValidMovesChecked = false;
    isEnteringPlay = false;
    diceStopped = false;
    isReadyToRollDiceAgain = false;
    if (bonusTurn) bonusTurn->setBool("isShowing", false);
    TurnComplete = false;
    throwerTurn = whosturn;
    turn::trace(*this, "throw", {{"turn", whosturn}, {"tap", e.input().pointerPressed()}});

    if (!Dice) return;
    SceneObject& die = e.instantiate(*Dice, transform().position(), transform().rotation());
    die.setName(diceClone);

    // The die rolls through the pieces: only the board and the walls stop it.
    if (Collider* dieCollider = die.getComponent<Collider>()) {
        for (size_t i = 0; i < 4; ++i) {
            if (cfg.p_types[i] == MenuPlayerType::None) continue;
            for (SceneObject* piece : clones[i]) {
                SceneObject* cube = piece ? piece->findChild("Cube") : nullptr;
                Collider* cubeCollider = cube ? cube->getComponent<Collider>() : nullptr;
                if (cubeCollider) e.physics().ignoreCollision(*dieCollider, *cubeCollider);
            }
        }
    }

    // A force for the next physics step, not an impulse: the physics applies it in exactly one
    // substep however long the next frame is.
    if (Rigidbody* body = die.getComponent<Rigidbody>())
        body->addForce(direction * static_cast<float>(diceSpeed));
}

void DiceController::SetdiceStopped() {
    Engine& e = engine();
    // Tested before the die is looked for: nothing below changes anything until then.
    if (!(e.now() > startTime + 1) || diceStopped) return;
    if (die_.name != diceClone) die_ = {diceClone};
    SceneObject* die = e.find(die_);
    if (!die) return;
    Rigidbody* body = die->getComponent<Rigidbody>();
    if (!body) return;
    // Only a body the simulation has put to sleep reads exactly zero; a die that merely slows
    // down on its way never does.
    const Vec3 v = body->velocity();
    if (v.x != 0 || v.y != 0 || v.z != 0) return;

    diceStopped = true;
    // The value counted is always the one the players see on top. The sensors agree with it
    // but for rare throws; and before any sensor has fired the value is not a face at all.
    const int top = content::dieTopValue(die->transform().rotation());
    if (currentValue != top) {
        e.log().write(fmt::format("The die shows {} on top but its sensors read {}: counting {}",
                                  top, currentValue, top));
        turn::trace(*this, "rest", {{"value", top}, {"top", top}, {"sensed", currentValue}});
        currentValue = top;
    } else {
        turn::trace(*this, "rest", {{"value", currentValue}, {"top", top}});
    }
    UpdateDiceNumber();
}

void DiceController::UpdateDiceNumber() {
    for (SceneObject* img : img_DiceNum)
        if (img) img->setActive(false);
    if (currentValue >= 1 && currentValue <= 6)
        if (SceneObject* img = img_DiceNum[static_cast<size_t>(currentValue - 1)])
            img->setActive(true);
}

void DiceController::PlaySixSound() {
    if (!diceStopped || !isMoveIncomplete || currentValue != 6 || sixplayedOnce) return;
    if (AudioSource* source = audioSource()) source->playOneShot(GotSix);
    if (bonusTurn) bonusTurn->setBool("isShowing", true);
    sixplayedOnce = true;
}

void DiceController::AddRigidBodies() {
    for (auto& row : clones)
        for (SceneObject* piece : row) {
            if (!piece) continue;
            // A body taken away earlier is only switched off; it comes back as the new one.
            Rigidbody* body = piece->getComponent<Rigidbody>();
            if (!body) body = &piece->addComponent<Rigidbody>();
            body->setKinematic(true);
            body->setEnabled(true);
        }
}

void DiceController::DestroyPiecesRigidBodies() {
    // Components stay on their object for its lifetime; switched off, the body leaves the
    // simulation and the piece's colliders turn static again.
    for (auto& row : clones)
        for (SceneObject* piece : row)
            if (piece)
                if (Rigidbody* body = piece->getComponent<Rigidbody>()) body->setEnabled(false);
}

}  // namespace ludo
