/*
 * Builds a new looping music object on each call without looking for an existing one; dropping
 * duplicates is left to the component added first.
 */
#include "scenes/music_object.hpp"

#include "content/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "presentation/music.hpp"

namespace ludo::scenes {

SceneObject& addMusic(Engine& e) {
    // GameController::musicSource looks the object up by this name.
    SceneObject& music = e.createObject("Music");
    music.addComponent<DontDestroymusic>();
    auto& source = music.addComponent<AudioSource>();
    source.clip = content::musicLoop();
    source.loop = true;
    source.playOnAwake = true;
    source.setVolume(0.5f);
    return music;
}

}  // namespace ludo::scenes
