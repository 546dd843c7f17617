#pragma once
// The components of the thrown die: the six face sensors that write the value into the turn
// engine, the short random spin that gives every throw its own start, the knock on contact and
// the sound settings of the die's audio source.
#include <cstdint>

#include "platform/audio.hpp"
#include "platform/component.hpp"

namespace ludo {

class DiceController;
class SceneObject;

// One per face, on a small trigger volume just outside that face. While the die tumbles, each
// entry into the object "Board" overwrites the turn engine's value with `faceValue`, so the
// sensor that entered last before the die came to rest decides the throw.
class SideTrigger : public ComponentOf<SideTrigger> {
  public:
    // The value the throw counts when this sensor touches the board: the number on the face
    // opposite the sensor, which is the one on top then.
    int32_t faceValue = 0;
    SceneObject* DiceGameObject = nullptr;    // "DiceHand", found at onBegin
    DiceController* DiceComponent = nullptr;  // its turn engine, found at onBegin

    void onBegin() override;
    void onSensorEnter(Collider& other) override;
};

// Turns the die by random amounts about its own axes on top of the simulation's motion, for
// RotationTime seconds after the die is created. Its draws come from the engine's generator on
// every frame, also after the spin is over, so a seed repeats whole games.
class CubeRotate : public ComponentOf<CubeRotate> {
  public:
    float RotationTime = 0.5f;
    float startTime = 0;

    void onBegin() override;
    void onFrame() override;
};

// Knocks on every contact of the die's solid collider, on the die's own audio source.
class CubeHitSound : public ComponentOf<CubeHitSound> {
  public:
    ClipRef hitSound;

    void onContact(const Contact& contact) override;
};

// Applies the match's sound settings (mute and volume) to the die's audio source.
class DieValue : public ComponentOf<DieValue> {
  public:
    void onBegin() override;
};

}  // namespace ludo
