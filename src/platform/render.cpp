#include "platform/render.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace ludo {

void ParticleSystem::onFrame() {
    const float dt = engine().deltaTime();
    // Particles draw from a generator of their own: the look must not change the game's draws.
    static thread_local Random rng(0x5eed);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    carry_ += rate * dt;
    const Vec3 origin = transform().position();
    while (carry_ >= 1) {
        carry_ -= 1;
        Particle p;
        Vec3 dir(rng.range(-1.0f, 1.0f), rng.range(0.3f, 1.0f), rng.range(-1.0f, 1.0f));
        dir = glm::normalize(dir);
        p.position = origin;
        p.velocity = dir * speed * rng.range(0.5f, 1.0f);
        p.color = palette.empty() ? Color{} : palette[static_cast<size_t>(rng.range(0, static_cast<int>(palette.size())))];
        p.life = lifetime * rng.range(0.6f, 1.0f);
        p.size = size;
        particles_.push_back(p);
    }
}

}  // namespace ludo
