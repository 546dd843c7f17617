#include "platform/audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/every_frame.hpp"

namespace ludo {

namespace {

// Below the knee the mix passes unchanged, so single sounds keep their exact level; above it a
// tanh curve bends the sum smoothly towards +-1 instead of cutting it off.
float softClip(float x) {
    constexpr float knee = 0.5f;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    const float bent = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return std::copysign(bent, x);
}

// First sample index of a position; positions written by mix() are whole samples, so rounding
// gives back exactly the index they came from.
std::size_t sampleIndex(double position) {
    return static_cast<std::size_t>(std::max(0.0, std::floor(position * kAudioRate + 0.5)));
}

bool isMain(const Voice& v, const AudioSource& s) {
    return !v.oneShot && v.source == &s;
}

}  // namespace

// AudioClip ---------------------------------------------------------------------------------

void AudioClip::setSamples(const std::vector<float>& values) {
    frames = values.size();
    pcm.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(values[i], -1.0f, 1.0f) * 32767.0f));
}

// AudioSource -------------------------------------------------------------------------------

AudioSource::~AudioSource() {
    if (system_) system_->detach(*this);
}

// A source that is off (disabled, or on an inactive object) does not start anything, as a
// muted one does: the mute only silences, the play still happens and is recorded.
void AudioSource::play() {
    if (!clip || clip->empty() || !isActiveAndEnabled()) return;
    system_ = &engine().audio();
    system_->start(*this, clip, loop, false, 1);
}

void AudioSource::stop() {
    if (system_) system_->stopMain(*this);
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    if (!c || c->empty() || !isActiveAndEnabled()) return;
    system_ = &engine().audio();
    system_->start(*this, c, false, true, volumeScale);
}

bool AudioSource::isPlaying() const {
    if (!system_) return false;
    std::lock_guard guard(system_->lock());
    const Voice* v = system_->mainVoice(*this);
    return v && !v->finished;
}

float AudioSource::time() const {
    if (!system_) return 0;
    std::lock_guard guard(system_->lock());
    const Voice* v = system_->mainVoice(*this);
    return v && !v->finished ? static_cast<float>(v->position) : 0.0f;
}

// The device thread reads volume and mute while it mixes, hence the lock.
void AudioSource::setVolume(float v) {
    // NaN would poison the whole mix; treat it as silence.
    const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (!system_) {
        volume_ = clamped;
        return;
    }
    std::lock_guard guard(system_->lock());
    volume_ = clamped;
}

void AudioSource::setMute(bool m) {
    if (!system_) {
        mute_ = m;
        return;
    }
    std::lock_guard guard(system_->lock());
    mute_ = m;
}

// AudioSystem -------------------------------------------------------------------------------

void AudioSystem::start(AudioSource& s, const ClipRef& clip, bool loop, bool oneShot, float gain) {
    std::lock_guard guard(mutex_);
    if (!oneShot) std::erase_if(voices_, [&](const Voice& v) { return isMain(v, s); });
    plays_.push_back({clip->name, s.object().name(), engine_.now(), oneShot});
    const uint64_t frame = engine_.frameCount();
    if (oneShot && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
            return v.oneShot && v.source == &s && v.clip == clip && v.startFrame == frame;
        }))
        return;
    Voice v;
    v.startFrame = frame;
    v.source = &s;
    v.clip = clip;
    v.gain = gain;
    v.loop = loop && !oneShot;
    v.oneShot = oneShot;
    voices_.push_back(std::move(v));
}

void AudioSystem::stopMain(AudioSource& s) {
    std::lock_guard guard(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return isMain(v, s); });
}

const Voice* AudioSystem::mainVoice(const AudioSource& s) const {
    for (const Voice& v : voices_)
        if (isMain(v, s)) return &v;
    return nullptr;
}

void AudioSystem::detach(AudioSource& s) {
    std::lock_guard guard(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &s; });
}

int AudioSystem::playCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(plays_.begin(), plays_.end(),
                                          [&](const PlayRecord& p) { return p.clip == clip; }));
}

LUDO_EVERY_FRAME void AudioSystem::advance(float dt) {
    if (deviceDriven_ || dt <= 0) return;
    std::lock_guard guard(mutex_);
    if (deviceDriven_) return;  // a device took over while this waited for the lock
    for (Voice& v : voices_) {
        if (!v.source || !v.clip || v.clip->empty()) {
            v.finished = true;
            continue;
        }
        const double length = static_cast<double>(v.clip->frames) / kAudioRate;
        v.position += dt;
        if (v.position < length) continue;
        if (v.loop)
            v.position = std::fmod(v.position, length);
        else
            v.finished = true;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.finished; });
}

void AudioSystem::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    const auto n = static_cast<std::size_t>(frames);
    for (Voice& v : voices_) {
        if (v.finished) continue;
        if (!v.source || !v.clip || v.clip->empty()) {
            v.finished = true;
            continue;
        }
        const int16_t* data = v.clip->pcm.data();
        const std::size_t size = v.clip->frames;
        std::size_t index = sampleIndex(v.position);
        if (v.loop) index %= size;
        // A muted source keeps its place in the clip: it is only silent.
        const float gain = v.source->mute() || v.clip->silent()
                               ? 0.0f
                               : v.source->volume() * v.gain * masterVolume * (1.0f / 32767.0f);
        std::size_t written = 0;
        while (written < n) {
            if (index >= size) {
                if (!v.loop) break;
                index = 0;
            }
            const std::size_t run = std::min(n - written, size - index);
            if (gain != 0)
                for (std::size_t i = 0; i < run; ++i)
                    out[written + i] += gain * static_cast<float>(data[index + i]);
            written += run;
            index += run;
        }
        if (!v.loop && index >= size) {
            v.finished = true;
            v.position = static_cast<double>(size) / kAudioRate;
        } else {
            v.position = static_cast<double>(index % size) / kAudioRate;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.finished; });
    for (std::size_t i = 0; i < n; ++i) out[i] = softClip(out[i]);
}

}  // namespace ludo
