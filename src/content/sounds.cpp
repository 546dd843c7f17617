#include "content/sounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "content/making.hpp"

namespace ludo::content {

namespace {

constexpr double kRate = kAudioRate;

// A sine by table lookup with linear interpolation over a 32-bit phase that wraps by itself:
// the music alone needs millions of oscillator samples, and std::sin would make generation
// several times slower. The error (below 1e-6) is far under what a 16-bit output could show.
class SineTable {
  public:
    SineTable() {
        for (std::size_t i = 0; i <= kSize; ++i)
            table_[i] =
                static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(i) / kSize));
    }
    float operator()(uint32_t phase) const {
        const uint32_t i = phase >> kFracBits;
        const float f = static_cast<float>(phase & kFracMask) * (1.0f / (kFracMask + 1.0f));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

  private:
    static constexpr int kIndexBits = 12;
    static constexpr std::size_t kSize = std::size_t{1} << kIndexBits;
    static constexpr int kFracBits = 32 - kIndexBits;
    static constexpr uint32_t kFracMask = (uint32_t{1} << kFracBits) - 1;
    std::array<float, kSize + 1> table_;
};

const SineTable& sine() {
    static const SineTable table;
    return table;
}

// While a clip is first made for later (makingLate()), with its length alone.
bool lengthsOnly = false;

// Every clip made in this process, for dropSoundSamples().
class MadeClips {
  public:
    void add(const std::shared_ptr<AudioClip>& c) {
        std::lock_guard guard(mutex_);
        clips_.push_back(c);
    }
    void dropSamples() {
        std::lock_guard guard(mutex_);
        for (const auto& w : clips_)
            if (const auto c = w.lock()) std::vector<int16_t>().swap(c->pcm);
    }

  private:
    std::mutex mutex_;
    // Not owned: a clip made only to hand its samples to another (made for later) goes.
    std::vector<std::weak_ptr<AudioClip>> clips_;
};

MadeClips& madeClips() {
    static MadeClips clips;
    return clips;
}

// Phase steps per sample for a frequency, in 1/2^32 of a turn.
constexpr double kTurnsToPhase = 4294967296.0 / kRate;

struct Partial {
    double ratio;  // of the fundamental
    float amp;
};

// Linear attack, exponential decay with time constant `decay`, and a linear release over the
// last `release` seconds of the note so that every note ends at exactly zero.
struct Envelope {
    double attack = 0.005;
    double decay = 0.2;
    double release = 0.02;
};

// A buffer that notes are added into. A looping buffer wraps every note around its end, so the
// tails of the last notes ring on at the start and the loop has no seam.
class Track {
  public:
    Track(double seconds, bool wrap)
        : Track(static_cast<std::size_t>(std::lround(seconds * kRate)), wrap) {}
    // Without sound the notes are not played into it: only its length counts.
    explicit Track(std::size_t frames, bool wrap)
        : samples_(makingSound() && !lengthsOnly ? frames : 0, 0.0f),
          frames_(frames),
          wrap_(wrap) {}

    std::size_t size() const { return frames_; }

    // Adds a tone with the given partials. The pitch glides exponentially from freq to
    // glideTo over the note when glideTo is set.
    void tone(double start, double duration, double freq, float amp,
              std::initializer_list<Partial> partials, Envelope env, double glideTo = 0) {
        if (samples_.empty()) return;
        const auto first = static_cast<std::size_t>(std::lround(start * kRate));
        const auto count = static_cast<std::size_t>(std::lround(duration * kRate));
        const double fEnd = glideTo > 0 ? glideTo : freq;
        const double glide =
            std::pow(fEnd / freq, 1.0 / static_cast<double>(std::max<std::size_t>(count, 1)));
        const double decayStep = std::exp(-1.0 / (env.decay * kRate));
        const double attackFrames = std::max(1.0, env.attack * kRate);
        const double releaseFrames = std::max(1.0, env.release * kRate);

        const SineTable& table = sine();
        std::array<uint32_t, 8> phase{};
        std::array<double, 8> ratio{};
        std::array<float, 8> gain{};
        std::size_t nPartials = 0;
        for (const Partial& p : partials) {
            if (nPartials == phase.size()) break;
            ratio[nPartials] = p.ratio * kTurnsToPhase;
            gain[nPartials] = p.amp;
            ++nPartials;
        }
        // Partials at or above this many phase steps per sample would fold back below Nyquist:
        // they are left silent.
        constexpr double kHighest = 0.45 * 4294967296.0;
        std::array<uint32_t, 8> step{};
        std::array<float, 8> audible{};
        auto tune = [&](double f) {
            for (std::size_t k = 0; k < nPartials; ++k) {
                const double inc = f * ratio[k];
                const bool ok = inc < kHighest;
                step[k] = ok ? static_cast<uint32_t>(inc) : 0;
                audible[k] = ok ? gain[k] : 0.0f;
            }
        };
        const bool glides = fEnd != freq;
        double f = freq;
        tune(f);
        double decayed = 1;
        for (std::size_t i = 0; i < count; ++i) {
            const auto t = static_cast<double>(i);
            double e = t < attackFrames ? t / attackFrames : decayed;
            if (t >= attackFrames) decayed *= decayStep;
            const double left = static_cast<double>(count - i);
            if (left < releaseFrames) e *= left / releaseFrames;
            if (e < 1e-5 && t >= attackFrames) break;  // inaudible from here on

            float v = 0;
            for (std::size_t k = 0; k < nPartials; ++k) {
                v += audible[k] * table(phase[k]);
                phase[k] += step[k];
            }
            if (glides) tune(f *= glide);
            if (!add(first + i, amp * static_cast<float>(e) * v)) break;
        }
    }

    // Adds white noise shaped by one-pole high- and low-pass filters (0 leaves one out).
    void noise(double start, double duration, float amp, Envelope env, double highPass,
               double lowPass, uint32_t seed) {
        if (samples_.empty()) return;
        const auto first = static_cast<std::size_t>(std::lround(start * kRate));
        const auto count = static_cast<std::size_t>(std::lround(duration * kRate));
        const double decayStep = std::exp(-1.0 / (env.decay * kRate));
        const double attackFrames = std::max(1.0, env.attack * kRate);
        const double releaseFrames = std::max(1.0, env.release * kRate);
        const double lp = lowPass > 0 ? 1 - std::exp(-6.283185307179586 * lowPass / kRate) : 1;
        const double hp = highPass > 0 ? std::exp(-6.283185307179586 * highPass / kRate) : 0;

        uint32_t state = seed * 2654435761u + 1;
        double low = 0, hpIn = 0, hpOut = 0;
        double decayed = 1;
        for (std::size_t i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
            low += lp * (white - low);
            hpOut = highPass > 0 ? hp * (hpOut + low - hpIn) : low;
            hpIn = low;

            const auto t = static_cast<double>(i);
            double e = t < attackFrames ? t / attackFrames : decayed;
            if (t >= attackFrames) decayed *= decayStep;
            const double left = static_cast<double>(count - i);
            if (left < releaseFrames) e *= left / releaseFrames;
            if (e < 1e-5 && t >= attackFrames) break;
            if (!add(first + i, amp * static_cast<float>(e * hpOut))) break;
        }
    }

    // Removes the mean (a loop stays seamless, since every sample moves alike) and scales the
    // loudest sample to `peak`.
    // The finished track as a clip (see finish()).
    ClipRef clip(std::string name, float peak) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        if (!samples_.empty()) c->setSamples(finish(peak));
        c->frames = frames_;
        madeClips().add(c);
        return c;
    }

    std::vector<float> finish(float peak) {
        const double mean = std::accumulate(samples_.begin(), samples_.end(), 0.0) /
                            static_cast<double>(samples_.size());
        float loudest = 0;
        for (float& s : samples_) {
            s -= static_cast<float>(mean);
            loudest = std::max(loudest, std::fabs(s));
        }
        if (loudest > 0)
            for (float& s : samples_) s *= peak / loudest;
        return std::move(samples_);
    }

  private:
    bool add(std::size_t index, float v) {
        if (index >= samples_.size()) {
            if (!wrap_) return false;
            index %= samples_.size();
        }
        samples_[index] += v;
        return true;
    }

    std::vector<float> samples_;
    std::size_t frames_;
    bool wrap_;
};

double midiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Short sounds -------------------------------------------------------------------------------

ClipRef makeClick() {
    Track t(0.045, false);
    t.tone(0, 0.045, 1800, 0.6f, {{1, 1}, {2.13, 0.3f}}, {0.0008, 0.008, 0.01});
    t.noise(0, 0.02, 0.35f, {0.0005, 0.003, 0.005}, 2500, 0, 11);
    return t.clip("click", 0.5f);
}

ClipRef makeDieHit() {
    // A wooden block: a few inharmonic modes, the higher ones dying first, and a soft
    // contact noise; the body is low so that many hits in a row do not sound shrill.
    Track t(0.14, false);
    const double base = 310;
    t.tone(0, 0.14, base, 1.0f, {{1, 1}}, {0.0008, 0.040, 0.02});
    t.tone(0, 0.10, base * 2.31, 0.55f, {{1, 1}}, {0.0008, 0.022, 0.02});
    t.tone(0, 0.07, base * 3.89, 0.3f, {{1, 1}}, {0.0008, 0.012, 0.015});
    t.tone(0, 0.05, base * 6.07, 0.15f, {{1, 1}}, {0.0008, 0.007, 0.01});
    t.noise(0, 0.02, 0.5f, {0.0003, 0.0035, 0.006}, 600, 4000, 23);
    return t.clip("dieHit", 0.55f);
}

ClipRef makeSix() {
    Track t(0.95, false);
    const int notes[] = {72, 76, 79, 84, 88};  // C E G C E, rising
    for (int i = 0; i < 5; ++i) {
        const bool last = i == 4;
        t.tone(0.07 * i, 0.95 - 0.07 * i, midiToHz(notes[i]), last ? 1.2f : 1.0f,
               {{1, 1}, {2, 0.35f}, {3, 0.12f}, {4, 0.05f}}, {0.004, last ? 0.32 : 0.16, 0.05});
    }
    return t.clip("six", 0.6f);
}

ClipRef makeStep() {
    Track t(0.09, false);
    t.tone(0, 0.09, 380, 1.0f, {{1, 1}, {2, 0.15f}}, {0.003, 0.028, 0.02}, 640);
    t.noise(0, 0.012, 0.15f, {0.0003, 0.002, 0.004}, 3000, 0, 5);
    return t.clip("step", 0.4f);
}

ClipRef makeBeaten() {
    Track t(0.42, false);
    t.tone(0, 0.42, 540, 1.0f, {{1, 1}, {2, 0.4f}, {3, 0.22f}}, {0.004, 0.16, 0.06}, 135);
    t.tone(0, 0.14, 170, 0.9f, {{1, 1}}, {0.002, 0.05, 0.03}, 60);  // the thump of the hit
    return t.clip("beaten", 0.6f);
}

ClipRef makeHomeward() {
    // A quick falling whistle over a soft rush of air: a piece sent back along its path.
    Track t(0.55, false);
    t.tone(0, 0.55, 1100, 0.7f, {{1, 1}, {2, 0.2f}}, {0.01, 0.35, 0.08}, 260);
    t.noise(0, 0.5, 0.35f, {0.02, 0.25, 0.1}, 500, 3500, 11);
    return t.clip("homeward", 0.45f);
}

ClipRef makeGoal() {
    Track t(1.0, false);
    const int notes[] = {79, 84, 88, 91};  // G C E G
    for (int i = 0; i < 4; ++i)
        t.tone(0.09 * i, 1.0 - 0.09 * i, midiToHz(notes[i]), i == 3 ? 0.6f : 1.0f,
               {{1, 1}, {2, 0.25f}, {3, 0.1f}, {4.2, 0.06f}}, {0.003, 0.3, 0.08});
    return t.clip("goal", 0.6f);
}

ClipRef makeAllHome() {
    // "Ta-ta-ta-taaa" on a soft brass (a few decreasing harmonics), then the C major chord.
    Track t(1.7, false);
    const std::initializer_list<Partial> brass = {{1, 1},     {2, 0.5f}, {3, 0.33f},
                                                  {4, 0.18f}, {5, 0.1f}, {6, 0.05f}};
    const Envelope shortNote{0.015, 0.35, 0.04};
    for (int i = 0; i < 3; ++i) t.tone(0.16 * i, 0.14, midiToHz(67), 1.0f, brass, shortNote);
    const Envelope held{0.02, 0.9, 0.25};
    t.tone(0.48, 1.22, midiToHz(72), 1.0f, brass, held);
    t.tone(0.48, 1.22, midiToHz(67), 0.6f, brass, held);
    t.tone(0.48, 1.22, midiToHz(64), 0.6f, brass, held);
    t.tone(0.48, 1.22, midiToHz(60), 0.5f, brass, held);
    t.tone(0.48, 1.22, midiToHz(84), 0.25f, {{1, 1}, {2, 0.2f}}, {0.005, 0.4, 0.25});  // sparkle
    return t.clip("allHome", 0.65f);
}

ClipRef makePop() {
    Track t(0.07, false);
    t.tone(0, 0.07, 300, 1.0f, {{1, 1}, {2, 0.1f}}, {0.001, 0.022, 0.02}, 1100);
    return t.clip("pop", 0.5f);
}

// The music ----------------------------------------------------------------------------------

// Eight bars of 4/4 on a grid of whole samples (10000 per eighth, about 132 beats a minute), so
// that the loop is exactly 640000 samples and every note starts on a sample.
constexpr std::size_t kEighth = 10000;
constexpr int kBars = 8;
constexpr std::size_t kLoopFrames = kEighth * 8 * kBars;

double eighths(double n) {
    return n * static_cast<double>(kEighth) / kRate;
}

struct Note {
    int start;   // in eighths from the bar's start
    int length;  // in eighths
    int midi;
};

// The loop played into its track a bar at a time, the bars in order.
class MusicMaking {
  public:
    MusicMaking() : t_(kLoopFrames, true) {}
    void bar(int bar);
    ClipRef clip() { return t_.clip("music", 0.55f); }

  private:
    Track t_;
    uint32_t seed_ = 100;  // the noises', running on from bar to bar
};

void MusicMaking::bar(int bar) {
    Track& t = t_;
    uint32_t& seed = seed_;
    // C, Am, F, G, C, Am, Dm, G: the last bar leads back into the first.
    static const std::array<std::array<int, 3>, kBars> chords = {{{60, 64, 67},
                                                                  {57, 60, 64},
                                                                  {53, 57, 60},
                                                                  {55, 59, 62},
                                                                  {60, 64, 67},
                                                                  {57, 60, 64},
                                                                  {50, 53, 57},
                                                                  {55, 59, 62}}};
    static const std::array<int, kBars> roots = {48, 45, 41, 43, 48, 45, 38, 43};
    static const std::array<std::vector<Note>, kBars> melody = {{
        {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}, {4, 2, 72}, {6, 2, 76}},
        {{0, 2, 76}, {2, 1, 81}, {3, 1, 79}, {4, 3, 76}, {7, 1, 74}},
        {{0, 2, 72}, {2, 1, 77}, {3, 1, 76}, {4, 2, 74}, {6, 2, 72}},
        {{0, 3, 74}, {3, 1, 71}, {4, 4, 67}},
        {{0, 2, 76}, {2, 1, 79}, {3, 1, 84}, {4, 2, 79}, {6, 2, 76}},
        {{0, 2, 81}, {2, 1, 79}, {3, 1, 76}, {4, 2, 72}, {6, 2, 76}},
        {{0, 2, 77}, {2, 1, 76}, {3, 1, 74}, {4, 2, 77}, {6, 2, 81}},
        {{0, 3, 79}, {3, 1, 77}, {4, 2, 74}, {6, 2, 71}},
    }};

    const double barStart = eighths(8.0 * bar);
    const auto b = static_cast<std::size_t>(bar);

    // Melody: a mellow mallet, plucked, ringing a little past its length.
    for (const Note& n : melody[b])
        t.tone(barStart + eighths(n.start), eighths(n.length) + 0.08, midiToHz(n.midi), 0.22f,
               {{1, 1}, {2, 0.28f}, {4, 0.06f}}, {0.004, 0.3, 0.06});

    // Bass on the beats: root, fifth, octave, fifth.
    const int bassNotes[4] = {roots[b], roots[b] + 7, roots[b] + 12, roots[b] + 7};
    for (int beat = 0; beat < 4; ++beat)
        t.tone(barStart + eighths(2 * beat), eighths(1.8), midiToHz(bassNotes[beat]), 0.26f,
               {{1, 1}, {2, 0.35f}, {3, 0.1f}}, {0.008, 0.22, 0.03});

    // Chord plucks on the off-beats give the bounce.
    for (int beat = 0; beat < 4; ++beat)
        for (int note : chords[b])
            t.tone(barStart + eighths(2 * beat + 1), 0.13, midiToHz(note), 0.06f,
                   {{1, 1}, {2, 0.2f}}, {0.003, 0.07, 0.03});

    // Light percussion: a soft kick on 1 and 3, a shaker on 2 and 4, a hat on the off-beats.
    for (int beat = 0; beat < 4; ++beat) {
        const double at = barStart + eighths(2 * beat);
        if (beat % 2 == 0)
            t.tone(at, 0.16, 130, 0.5f, {{1, 1}}, {0.001, 0.06, 0.03}, 45);
        else
            t.noise(at, 0.12, 0.12f, {0.002, 0.045, 0.03}, 1500, 7000, seed++);
        t.noise(at + eighths(1), 0.045, 0.06f, {0.0005, 0.012, 0.01}, 6000, 0, seed++);
    }
}

ClipRef makeMusic() {
    MusicMaking m;
    for (int bar = 0; bar < kBars; ++bar) m.bar(bar);
    return m.clip();
}

// The clip at once, or, for later, with its length now and its samples once makeLate() gets
// to it: the clip keeps its address, so whatever holds it plays it whole from then on.
ClipRef made(ClipRef (*make)()) {
    if (!makingSound() || !makingLate()) return make();
    lengthsOnly = true;
    auto clip = std::const_pointer_cast<AudioClip>(make());
    lengthsOnly = false;
    leaveForLater([clip, make] {
        // Moved in whole between two mixes: the page's one thread runs both. Once the device
        // turned out not to play them (dropSoundSamples), make() gives lengths alone.
        clip->pcm = make()->pcm;
    });
    return clip;
}

}  // namespace

ClipRef click() {
    static const ClipRef clip = made(makeClick);
    return clip;
}
ClipRef dieHit() {
    static const ClipRef clip = made(makeDieHit);
    return clip;
}
ClipRef six() {
    static const ClipRef clip = made(makeSix);
    return clip;
}
ClipRef step() {
    static const ClipRef clip = made(makeStep);
    return clip;
}
ClipRef beaten() {
    static const ClipRef clip = made(makeBeaten);
    return clip;
}
ClipRef homeward() {
    static const ClipRef clip = made(makeHomeward);
    return clip;
}
ClipRef goal() {
    static const ClipRef clip = made(makeGoal);
    return clip;
}
ClipRef allHome() {
    static const ClipRef clip = made(makeAllHome);
    return clip;
}
ClipRef pop() {
    static const ClipRef clip = made(makePop);
    return clip;
}
ClipRef musicLoop() {
    static const ClipRef clip = [] {
        if (!makingSound() || !makingLate()) return makeMusic();
        lengthsOnly = true;
        auto loop = std::const_pointer_cast<AudioClip>(makeMusic());
        lengthsOnly = false;
        // A piece a bar (some 5 ms each on a page), the track made with the first.
        auto making = std::make_shared<std::unique_ptr<MusicMaking>>();
        for (int bar = 0; bar < kBars; ++bar)
            leaveForLater([making, bar] {
                if (!*making) *making = std::make_unique<MusicMaking>();
                (*making)->bar(bar);
            });
        leaveForLater([making, loop] { loop->pcm = (*making)->clip()->pcm; });
        return ClipRef(loop);
    }();
    return clip;
}

void dropSoundSamples() {
    setMakingSound(false);
    madeClips().dropSamples();
}

}  // namespace ludo::content
