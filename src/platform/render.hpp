#pragma once
// What is drawn: meshes, lights, particles, animator parameters. The renderer backend reads
// these; nothing here talks to a graphics API.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/look.hpp"
#include "platform/math.hpp"

namespace ludo {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color{1, 1, 1, 1};
};

// Triangle mesh in the object's local space.
struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    uint64_t revision = 0;  // bumped when the data changes, so backends re-upload
    // A simpler version of the same shape, drawn instead wherever the mesh covers fewer than
    // `distantBelowPx` pixels across on screen, and for its shadow.
    std::shared_ptr<const Mesh> distant;
    float distantBelowPx = 0;
};

// RGBA8 image.
struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool mipmaps = true;
    // Coordinates outside 0..1 repeat the picture mirrored (each copy the mirror image of its
    // neighbour, so that it tiles without seams); otherwise they take its edge.
    bool mirroredRepeat = false;
    uint64_t revision = 0;
    // Made ahead by prepareForUpload(), where the picture is made (another thread may do it):
    // the smaller levels of a mipmapped picture, and whether any pixel is not opaque (-1: not
    // known). A renderer makes what is missing itself; whoever changes the pixels clears
    // both (and bumps the revision).
    std::vector<std::vector<uint8_t>> mipLevels;
    int translucent = -1;
};

// The 2 x 2 averages of an RGBA8 picture, level after level down to 1 x 1 (the last row or
// column of an odd size is used twice).
std::vector<std::vector<uint8_t>> makeMipLevels(const uint8_t* level0, int w, int h);
// Fills in a texture's translucent flag and, unless `levels` says no, its mipLevels (if it is
// mipmapped).
void prepareForUpload(Texture& t, bool levels = true);

class MeshRenderer : public ComponentOf<MeshRenderer> {
  public:
    Watched<std::shared_ptr<const Mesh>> mesh;
    Watched<std::shared_ptr<const Texture>> texture;
    Watched<Color> color = Color{1, 1, 1, 1};
    Watched<bool> castShadows = true;
    Watched<bool> receiveShadows = true;
    Watched<bool> unlit = false;
};

class Light : public ComponentOf<Light> {
  public:
    enum class Kind { Directional, Ambient };
    Watched<Kind> kind = Kind::Directional;
    Watched<Color> color = Color{1, 1, 1, 1};
    Watched<float> intensity = 1.0f;
    Watched<bool> castShadows = true;
    // How much of this light a shadow takes away: 1 all of it, 0.5 half.
    Watched<float> shadowStrength = 1.0f;
};

// Boolean parameters of an animation; the look of each is the renderer's or a behaviour's.
class Animator : public ComponentOf<Animator> {
  public:
    void setBool(const std::string& name, bool v) {
        params_[name] = v;
        ++changes_;
    }
    bool getBool(const std::string& name) const {
        auto it = params_.find(name);
        return it != params_.end() && it->second;
    }
    // Grows with every setBool: the same count, the same answers.
    uint64_t changes() const { return changes_; }

  private:
    std::map<std::string, bool> params_;
    uint64_t changes_ = 0;
};

// A simple burst emitter: while playing it emits `rate` particles a second from its object's
// position with random velocities, which fall under gravity and fade over their lifetime.
class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float age = 0;
        float life = 1;
        float size = 0.2f;
    };

    float rate = 120;
    float speed = 6;
    float lifetime = 1.6f;
    float gravity = 6;
    float size = 0.25f;
    std::vector<Color> palette{
        {1, 0.3f, 0.3f, 1}, {1, 0.9f, 0.3f, 1}, {0.3f, 0.7f, 1, 1}, {0.4f, 1, 0.5f, 1}};
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool playOnAwake = false;

    void onCreate() override {
        if (playOnAwake) play();
    }
    void onFrame() override;

    void play() { playing_ = true; }
    // Stops emitting; live particles finish their lives.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

  private:
    bool playing_ = false;
    float carry_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace ludo
