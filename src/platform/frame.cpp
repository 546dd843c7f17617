/*
 * Copies what the scene and the interface show at this moment into a FrameData, refilling each
 * list so that nothing of the last frame stays. Cameras, lights, meshes and particle systems come
 * from findComponents(), which leaves out inactive and disabled ones. The interface arrives as a
 * draw list, and its sprite names are turned into textures here.
 */
#include "platform/frame.hpp"

#include <algorithm>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/sprites.hpp"

namespace ludo {

const FrameLight* FrameData::shadowLight() const {
    for (const FrameLight& l : lights)
        if (l.kind == Light::Kind::Directional && l.castShadows) return &l;
    return nullptr;
}

void gatherFrame(Engine& engine, FrameData& f) {
    f.screen = engine.screen();

    f.cameras.clear();
    std::vector<Camera*> cameras = engine.findComponents<Camera>();
    // Stable, so that cameras of equal depth keep the creation order findComponents() gives them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras)
        f.cameras.push_back({c->pixelRect(), c->aspect(), c->fieldOfView, c->nearClip, c->farClip,
                             c->transform().position(), c->transform().rotation(), c->clearColor,
                             c->clearsColor});

    f.lights.clear();
    for (Light* l : engine.findComponents<Light>())
        f.lights.push_back({l->kind,
                            Vec3(l->color->r, l->color->g, l->color->b) * l->intensity.get(),
                            glm::normalize(l->transform().forward()), l->castShadows,
                            std::clamp(l->shadowStrength.get(), 0.0f, 1.0f)});

    f.meshes.clear();
    for (MeshRenderer* r : engine.findComponents<MeshRenderer>()) {
        if (!r->mesh || r->mesh->indices.empty() || r->mesh->vertices.empty()) continue;
        f.meshes.push_back({r, r->mesh, r->texture, r->object().transform().localToWorld(),
                            r->color, r->castShadows, r->receiveShadows, r->unlit});
    }

    f.particles.clear();
    for (ParticleSystem* ps : engine.findComponents<ParticleSystem>())
        for (const auto& p : ps->particles()) {
            // Alpha falls in a straight line over the life: at age 1.5 of 2 seconds a quarter is
            // left. A life of zero gives 0 instead of a division by zero.
            const float fade = p.life > 0 ? std::clamp(1 - p.age / p.life, 0.0f, 1.0f) : 0;
            f.particles.push_back(
                {p.position, {p.color.r, p.color.g, p.color.b, p.color.a * fade}, p.size});
        }

    f.ui = engine.ui().drawList();
    const auto& sprites = engine.service<SpriteRegistry>();
    // Each slot starts as null, so index i matches ui[i] and a rect or text item cannot keep a
    // texture from the last frame.
    f.uiSprites.assign(f.ui.size(), nullptr);
    for (size_t i = 0; i < f.ui.size(); ++i)
        if (f.ui[i].kind == UiDrawItem::Kind::Sprite) f.uiSprites[i] = sprites.find(f.ui[i].sprite);
}

}  // namespace ludo
