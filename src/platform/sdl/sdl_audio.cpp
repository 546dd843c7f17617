#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/engine.hpp"

namespace ludo {

SdlAudioOutput::SdlAudioOutput(Engine& engine, Opening opening) : engine_(engine) {
    if (opening == Opening::Now) {
        open();
        done_.store(true, std::memory_order_release);
        poll();
        return;
    }
    if (opening == Opening::Later) {
        later_ = true;
        return;
    }
    opener_ = std::thread([this] {
        open();
        // SDL keeps per-thread data (its error text) that it frees itself only for threads
        // it started.
        SDL_TLSCleanup();
        done_.store(true, std::memory_order_release);
        done_.notify_all();
    });
}

void SdlAudioOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = std::string("no audio driver: ") + SDL_GetError();
        return;
    }
    subsystemStarted_ = true;

    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms: short enough for a click to feel immediate
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Rate and format stay ours (SDL converts if the hardware differs); the channel count may
    // follow the device, the mono mix is copied into every channel.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        failure_ = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    heard_ = !(driver && std::strcmp(driver, "dummy") == 0);
    channels_ = std::max<int>(1, have.channels);
    bufferFrames_ = std::max<int>(1, have.samples);
    mono_.assign(static_cast<std::size_t>(bufferFrames_), 0.0f);
    device_ = device;
    {
        // The callback is not running yet (the device starts paused), but the main thread may
        // be between an advance() and the next frame: hand over under the lock.
        std::lock_guard guard(engine_.audio().lock());
        engine_.audio().setDeviceDriven(true);
    }
    SDL_PauseAudioDevice(device_, 0);
}

bool SdlAudioOutput::openIfLater() {
    if (!later_) return false;
    later_ = false;
    open();
    done_.store(true, std::memory_order_release);
    poll();
    return true;
}

bool SdlAudioOutput::poll() {
    if (!done_.load(std::memory_order_acquire)) return false;
    if (opener_.joinable()) opener_.join();
    if (!failure_.empty() && !reported_) {
        reported_ = true;
        engine_.log().write("Sound is off (" + failure_ + "); the game plays on silent.");
    }
    return true;
}

bool SdlAudioOutput::heard() const {
    done_.wait(false, std::memory_order_acquire);
    return device_ != 0 && heard_;
}

bool SdlAudioOutput::mayBeHeard() {
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    if (!asked || !*asked) return true;
    // SDL tries each of a comma-separated list in turn, matching names in any case.
    const std::string names(asked);
    for (size_t start = 0; start <= names.size();) {
        const size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, comma - start);
        if (SDL_strcasecmp(name.c_str(), "dummy") != 0)
            for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
                if (SDL_strcasecmp(name.c_str(), SDL_GetAudioDriver(i)) == 0) return true;
        start = comma + 1;
    }
    return false;
}

void SdlAudioOutput::wait() {
    if (opener_.joinable()) opener_.join();
    poll();
}

void SdlAudioOutput::leaveOpenAtExit() {
    later_ = false;
    if (opener_.joinable()) opener_.join();
    if (device_ != 0) {
        // Pausing takes the device's lock, which a running callback holds, and a paused
        // device calls no more callbacks.
        SDL_PauseAudioDevice(device_, 1);
        std::lock_guard guard(engine_.audio().lock());
        engine_.audio().setDeviceDriven(false);
        device_ = 0;
    }
    // Quitting the subsystem would close the device after all.
    subsystemStarted_ = false;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (opener_.joinable()) opener_.join();
    if (device_ != 0) {
        // Closing waits for a running callback, so no mix is in flight after this.
        SDL_CloseAudioDevice(device_);
        std::lock_guard guard(engine_.audio().lock());
        engine_.audio().setDeviceDriven(false);
    }
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int len) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const int frames = len / static_cast<int>(sizeof(float)) / out->channels_;
    out->fill(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioOutput::fill(float* out, int frames) {
    AudioSystem& audio = engine_.audio();
    std::lock_guard guard(audio.lock());
    const int chunk = static_cast<int>(mono_.size());
    for (int done = 0; done < frames; done += chunk) {
        const int n = std::min(chunk, frames - done);
        audio.mix(mono_.data(), n);
        float* dst = out + static_cast<std::ptrdiff_t>(done) * channels_;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) *dst++ = mono_[static_cast<std::size_t>(i)];
    }
}

}  // namespace ludo
