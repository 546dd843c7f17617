#pragma once
// The real sound output: SDL's audio device pulls the engine's mix from its own thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ludo {

class Engine;

// Opens the default audio device at kAudioRate in 32-bit float (mono or stereo, whichever the
// device prefers) and hands the AudioSystem over to it: from then on the device's callback
// mixes and advances the voices. When no driver starts or no device opens, it writes one log
// line and the engine keeps headless time keeping, so the game plays on silent.
class SdlAudioOutput {
  public:
    enum class Opening {
        // Opened before the constructor returns; a failure is logged at once.
        Now,
        // Opened by a thread of its own, so that a sound server that is slow to answer does
        // not hold back the first frame. SDL's video must be up already, and no other thread
        // may start or stop SDL subsystems until the opening is over. Until the device runs,
        // the frame clock moves the voices and the device carries on from there: a sound
        // played meanwhile is heard from where its time has got to. A failure is logged by
        // poll(), on the caller's thread.
        InBackground,
        // Opened by openIfLater(), on the caller's thread, at a moment of its choosing (a
        // page's, after its first frame); until then as InBackground.
        Later,
    };

    explicit SdlAudioOutput(Engine& engine, Opening opening = Opening::Now);
    // Waits for a background opening first.
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Opens a device that was to open Later, and writes a failure's log line; false, doing
    // nothing, when the opening was not left for later or is over.
    bool openIfLater();
    // True once the opening is over, whether or not a device opened; the first call that sees
    // it over writes the failure's log line. Cheap: meant to be called every frame.
    bool poll();
    // Waits until the opening is over, then as poll().
    void wait();
    // For a program about to exit: silences the device at once (no mix runs after this
    // returns) and leaves it to the end of the process, since closing waits for the device's
    // next buffer or more. The game plays no sound through this output afterwards.
    void leaveOpenAtExit();

    // Waits until the opening is over (from any thread); true when a device opened that plays
    // what is mixed. SDL's dummy driver only keeps time: what it is given is never heard.
    bool heard() const;
    // What can be told before any opening: false when SDL_AUDIODRIVER names only drivers that
    // play nothing heard (dummy) or that this SDL does not have, else true (the opening may
    // still fail).
    static bool mayBeHeard();

    // The device runs (false while a background opening is still going on).
    bool isOpen() const { return done_.load(std::memory_order_acquire) && device_ != 0; }
    // These two are known once isOpen().
    int channels() const { return channels_; }
    // Frames per device buffer, the latency of a play in samples.
    int bufferFrames() const { return bufferFrames_; }

  private:
    // Starts the subsystem and the device; on failure leaves the reason in failure_.
    void open();
    static void callback(void* self, uint8_t* stream, int len);
    void fill(float* out, int frames);

    Engine& engine_;
    uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    int channels_ = 0;
    int bufferFrames_ = 0;
    std::vector<float> mono_;  // sized when opened: the callback never allocates
    std::string failure_;      // why sound is off; empty when the device opened
    bool heard_ = false;
    bool reported_ = false;
    std::atomic<bool> done_ = false;  // open() has returned; its results may be read
    std::thread opener_;
    bool later_ = false;  // waits for openIfLater()
};

}  // namespace ludo
