#pragma once
// The real sound output: SDL's audio device pulls the engine's mix from its own thread.
#include <cstdint>
#include <vector>

namespace ludo {

class Engine;

// Opens the default audio device at kAudioRate in 32-bit float (mono or stereo, whichever the
// device prefers) and hands the AudioSystem over to it: from then on the device's callback
// mixes and advances the voices. When no driver starts or no device opens, it writes one log
// line and the engine keeps headless time keeping, so the game plays on silent.
class SdlAudioOutput {
  public:
    explicit SdlAudioOutput(Engine& engine);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool isOpen() const { return device_ != 0; }
    int channels() const { return channels_; }
    // Frames per device buffer, the latency of a play in samples.
    int bufferFrames() const { return bufferFrames_; }

  private:
    static void callback(void* self, uint8_t* stream, int len);
    void fill(float* out, int frames);

    Engine& engine_;
    uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    int channels_ = 0;
    int bufferFrames_ = 0;
    std::vector<float> mono_;  // sized when opened: the callback never allocates
};

}  // namespace ludo
