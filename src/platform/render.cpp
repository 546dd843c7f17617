/*
 * Prepares textures for a renderer and runs the particle emitter. prepareForUpload has
 * makeMipLevels build the smaller pictures, then scans the alpha bytes, leaving both results in
 * the Texture. ParticleSystem::onFrame moves the live particles, drops the expired ones and only
 * then emits, so newcomers start the frame unaged.
 */
#include "platform/render.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace ludo {

// Each pass halves the level before it: 4 x 1 gives 2 x 1, then 1 x 1. level0 is not in the
// result, so a 1 x 1 picture gives none.
std::vector<std::vector<uint8_t>> makeMipLevels(const uint8_t* level0, int w, int h) {
    std::vector<std::vector<uint8_t>> levels;
    const uint8_t* above = level0;
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<uint8_t> below(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side is down to 1: with h = 1 both rows are row 0, counted
            // twice instead of reading past the end.
            const size_t r0 = static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w);
            const size_t r1 =
                static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w);
            for (int x = 0; x < nw; ++x) {
                const size_t c0 = static_cast<size_t>(std::min(2 * x, w - 1));
                const size_t c1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
                uint8_t* out = &below[(static_cast<size_t>(y) * static_cast<size_t>(nw) +
                                       static_cast<size_t>(x)) *
                                      4];
                for (size_t k = 0; k < 4; ++k) {
                    const unsigned sum = above[(r0 + c0) * 4 + k] + above[(r0 + c1) * 4 + k] +
                                         above[(r1 + c0) * 4 + k] + above[(r1 + c1) * 4 + k];
                    // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2.
                    out[k] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        levels.push_back(std::move(below));
        // Growing the outer vector moves the inner ones but not their pixels, so this pointer
        // stays good in the next pass.
        above = levels.back().data();
        w = nw;
        h = nh;
    }
    return levels;
}

void prepareForUpload(Texture& t, bool levels) {
    const size_t n =
        static_cast<size_t>(std::max(t.width, 0)) * static_cast<size_t>(std::max(t.height, 0)) * 4;
    if (n == 0 || t.pixels.size() < n) return;
    if (t.mipmaps && levels) t.mipLevels = makeMipLevels(t.pixels.data(), t.width, t.height);
    t.translucent = 0;
    for (size_t i = 3; i < n; i += 4)
        if (t.pixels[i] < 255) {
            t.translucent = 1;
            break;
        }
}

void ParticleSystem::onFrame() {
    if (!playing_ && particles_.empty()) return rest();
    // Particles are only a look, drawn from a generator of their own: with nothing to draw
    // them (headless) none are made.
    if (!engine().renderer()) return;
    const float dt = engine().deltaTime();
    // Live particles move every frame.
    if (playing_ || !particles_.empty()) lookChanged();
    // Particles draw from a generator of their own: the look must not change the game's draws.
    static thread_local Random rng(0x5eed);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    // The fraction left over waits for the next frame: at rate 120 and dt 0.004 each frame adds
    // 0.48, so the third reaches 1.44, emits one and keeps 0.44.
    carry_ += rate * dt;
    const Vec3 origin = transform().position();
    while (carry_ >= 1) {
        carry_ -= 1;
        Particle p;
        // The upward part starts at 0.3, so the vector has a length to normalise.
        Vec3 dir(rng.range(-1.0f, 1.0f), rng.range(0.3f, 1.0f), rng.range(-1.0f, 1.0f));
        dir = glm::normalize(dir);
        p.position = origin;
        p.velocity = dir * speed * rng.range(0.5f, 1.0f);
        p.color =
            palette.empty()
                ? Color{}
                : palette[static_cast<size_t>(rng.range(0, static_cast<int>(palette.size())))];
        p.life = lifetime * rng.range(0.6f, 1.0f);
        p.size = size;
        particles_.push_back(p);
    }
}

}  // namespace ludo
