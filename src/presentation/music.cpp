/*
 * Keeps one music object alive across scene loads and, separately, plays a list of clips round and
 * round. The surviving object is held in an engine service: the first to be created claims it, and
 * later ones find it taken and remove themselves.
 */
#include "presentation/music.hpp"

#include "platform/engine.hpp"

namespace ludo {

namespace {
struct MusicHolder {
    SceneObject* music = nullptr;
};
}  // namespace

SceneObject* DontDestroymusic::music(Engine& engine) {
    // A holder whose object has been destroyed counts as empty, so the next music object created
    // takes its place.
    SceneObject* m = engine.service<MusicHolder>().music;
    return m && !m->isDestroyed() ? m : nullptr;
}

void DontDestroymusic::onCreate() {
    MusicHolder& holder = engine().service<MusicHolder>();
    if (!music(engine())) {
        holder.music = &object();
        engine().keepAcrossLoads(object());
        return;
    }
    if (holder.music == &object()) return;
    // Off at once, so that the copy's own sound never starts.
    object().setActive(false);
    engine().destroy(object());
}

void PlayMultipleAudioClips::onBegin() {
    if (playOnBegin) startSequence(playAudioSequentially());
}

Sequence PlayMultipleAudioClips::playAudioSequentially() {
    co_await nextFrame();
    AudioSource* src = object().getComponent<AudioSource>();
    size_t i = 0;
    int silentInARow = 0;
    while (true) {
        if (i >= adClips.size()) i = 0;
        bool played = false;
        if (src && !adClips.empty()) {
            src->clip = adClips[i];
            src->play();
            while (src->isPlaying()) {
                played = true;
                co_await nextFrame();
            }
        }
        ++i;
        silentInARow = played ? 0 : silentInARow + 1;
        // A whole round in which nothing would play waits a frame instead of spinning.
        if (silentInARow >= static_cast<int>(std::max<size_t>(adClips.size(), 1))) {
            silentInARow = 0;
            co_await nextFrame();
        }
    }
}

}  // namespace ludo
