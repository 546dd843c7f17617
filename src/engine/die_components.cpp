/*
 * Feeds a rolling die's readings to the turn engine and gives the die its spin and sound. The
 * sensors write currentValue until SetdiceStopped sets diceStopped; that method then replaces a
 * reading that differs from the top face.
 */
#include "engine/die_components.hpp"

#include <fmt/format.h>

#include "engine/dice_controller.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace ludo {

void SideTrigger::onBegin() {
    DiceGameObject = engine().find("DiceHand");
    DiceComponent = DiceGameObject ? DiceGameObject->getComponent<DiceController>() : nullptr;
}

void SideTrigger::onSensorEnter(Collider& other) {
    const std::string& name = other.object().name();
    // RollDice clears diceStopped before it creates the die, so entries count from the start.
    // Touching anything but "Board" is only logged.
    if (DiceComponent && !DiceComponent->diceStopped && name == "Board")
        DiceComponent->currentValue = faceValue;
    engine().log().write(fmt::format("Side {} touched {}", faceValue, name));
}

void CubeRotate::onBegin() {
    const int r = engine().random().rangeInclusive(0, 359);
    const float d = engine().deltaTime();
    const float turn = d * static_cast<float>(r);
    transform().rotateLocal(Vec3(turn, turn, turn));
    startTime = engine().now();
}

void CubeRotate::onFrame() {
    // One draw per statement: the order of draws is part of a seed's replay.
    Random& random = engine().random();
    // These draws must stay above the time check: skipping them once the spin ends would shift
    // later draws, GetBestMove's among them.
    const int a = random.rangeInclusive(0, 359);
    const int b = random.rangeInclusive(0, 359);
    const int c = random.rangeInclusive(0, 359);
    if (!(engine().now() < startTime + RotationTime)) return;
    // Scaled by frame time: 0.02 s gives 0.6, so a draw of 100 turns by 60.
    const float d = engine().deltaTime() * 30;
    transform().rotateLocal(
        Vec3(d * static_cast<float>(a), d * static_cast<float>(b), d * static_cast<float>(c)));
}

void CubeHitSound::onContact(const Contact& /*contact*/) {
    engine().log().write("CubeHitSound.onContact");
    if (AudioSource* source = object().getComponent<AudioSource>()) source->playOneShot(hitSound);
}

// Read once per die; changed settings are heard from the next throw's die on.
void DieValue::onBegin() {
    const MatchConfig& cfg = engine().service<MatchConfig>();
    if (AudioSource* source = object().getComponent<AudioSource>()) {
        source->setMute(cfg.isSoundMuted);
        source->setVolume(cfg.Sound_vol);
    }
}

}  // namespace ludo
