#pragma once
// Sound: clips are mono float PCM at 44100 Hz; an AudioSource plays one-shots and one main
// clip (looping or not) with its volume and mute. The AudioSystem keeps the list of voices and
// their playback time; headless it advances them with the frame clock and records every play,
// with a real output the device's callback advances them through the mixer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

constexpr int kAudioRate = 44100;

struct AudioClip {
    std::string name;
    // Mono 16-bit samples at kAudioRate, full scale +-32767. A clip made for a run that has no
    // sound device keeps its length in `frames` and no samples: it plays, silent, as long.
    std::vector<int16_t> pcm;
    std::size_t frames = 0;
    float length() const { return static_cast<float>(frames) / kAudioRate; }
    bool empty() const { return frames == 0; }
    bool silent() const { return pcm.size() < frames; }
    // Sample i in -1..1.
    float sample(std::size_t i) const { return static_cast<float>(pcm[i]) * (1.0f / 32767.0f); }
    // Takes samples in -1..1 (beyond that they are clamped) and their number as the length.
    void setSamples(const std::vector<float>& values);
};
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioSource;
class AudioSystem;

struct Voice {
    AudioSource* source = nullptr;  // null once the source is gone; the voice then ends
    ClipRef clip;
    double position = 0;  // seconds into the clip
    float gain = 1;       // the one-shot's own scale
    bool loop = false;
    bool oneShot = false;
    bool finished = false;
    uint64_t startFrame = 0;  // the engine frame in which it started
};

struct PlayRecord {
    std::string clip;
    std::string object;  // name of the source's object
    float time = 0;      // engine time of the play
    bool oneShot = false;
};

class AudioSource : public ComponentOf<AudioSource> {
  public:
    ClipRef clip;
    bool loop = false;
    bool playOnAwake = false;

    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : ComponentOf(o),
          clip(o.clip),
          loop(o.loop),
          playOnAwake(o.playOnAwake),
          volume_(o.volume_),
          mute_(o.mute_) {}
    ~AudioSource() override;

    void onCreate() override {
        if (playOnAwake) play();
    }
    void onDisabled() override { stop(); }

    void play();
    void stop();
    // The same clip started again on this source within one frame (a control that runs
    // several operations, each with its click) is heard once: copies in step would only add
    // up to one louder, clipped sound. Every play is still recorded.
    void playOneShot(const ClipRef& c, float volumeScale = 1);
    // The main clip is playing (one-shots do not count).
    bool isPlaying() const;
    float time() const;

    float volume() const { return volume_; }
    void setVolume(float v);
    bool mute() const { return mute_; }
    void setMute(bool m);

  private:
    float volume_ = 1;
    bool mute_ = false;
    // The mixer this source has started voices on; the destructor detaches from it.
    AudioSystem* system_ = nullptr;
};

class AudioSystem {
  public:
    explicit AudioSystem(Engine& engine) : engine_(engine) {}

    // Set by a real output device, under lock(): the device then advances the voices itself,
    // from where the frame clock left them. A device may take over from any thread while
    // frames run; advance() decides under the same lock, so no stretch of time is counted twice
    // or not at all.
    void setDeviceDriven(bool d) { deviceDriven_ = d; }
    bool deviceDriven() const { return deviceDriven_; }
    // Advances voice positions by dt seconds when no device does; drops finished voices.
    void advance(float dt);
    // Mixes `frames` mono samples at kAudioRate into out (overwrites), advancing the voices.
    // Called from the audio device's thread under lock().
    void mix(float* out, int frames);
    float masterVolume = 1;

    std::mutex& lock() { return mutex_; }
    const std::vector<PlayRecord>& plays() const { return plays_; }
    void clearPlays() { plays_.clear(); }
    int playCount(const std::string& clip) const;

    // Used by AudioSource.
    void start(AudioSource& s, const ClipRef& clip, bool loop, bool oneShot, float gain);
    void stopMain(AudioSource& s);
    // Points into the voice list: while a device runs, only valid under lock().
    const Voice* mainVoice(const AudioSource& s) const;
    void detach(AudioSource& s);

  private:
    Engine& engine_;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<PlayRecord> plays_;
    std::atomic<bool> deviceDriven_ = false;
};

}  // namespace ludo
