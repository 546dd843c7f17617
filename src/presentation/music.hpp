#pragma once
// Music that plays on across scene loads, and a list of clips played one after another.
#include <vector>

#include "platform/audio.hpp"
#include "platform/component.hpp"

namespace ludo {

class SceneObject;

// The first music object survives every later scene load; a copy brought by a reloaded scene
// removes itself. The surviving object is remembered per engine (the process has one).
class DontDestroymusic : public ComponentOf<DontDestroymusic> {
  public:
    void onCreate() override;
    // The surviving music object, or null.
    static SceneObject* music(Engine& engine);
};

class PlayMultipleAudioClips : public ComponentOf<PlayMultipleAudioClips> {
  public:
    std::vector<ClipRef> adClips = std::vector<ClipRef>(3);
    bool playOnBegin = false;
    void onBegin() override;
    Sequence playAudioSequentially();
};

}  // namespace ludo
