#pragma once
// What one frame shows, gathered out of the scene into plain values: the cameras, the meshes
// with their transforms, the lights, the particles and the interface's draw list. A renderer
// backend draws this and nothing else; it never walks the scene. The shared pointers keep
// the meshes and pictures alive while a backend may still draw the frame (a capture draws the
// last one again later).
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ludo {

class Engine;

struct FrameCamera {
    Rect pixelRect;  // window pixels, origin bottom left
    float aspect = 1, fieldOfView = 60, nearClip = 0.3f, farClip = 1000;
    Vec3 position{0};
    Quat rotation = identityQuat();
    Color clearColor;
    bool clearsColor = true;
};

struct FrameLight {
    Light::Kind kind = Light::Kind::Directional;
    Vec3 color{1};            // times the intensity
    Vec3 direction{0, 0, 1};  // the way the light travels, unit length
    bool castShadows = false;
    float shadowStrength = 1;  // 0 to 1
};

struct FrameMesh {
    const void* owner = nullptr;  // the mesh renderer: the same one from frame to frame
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Texture> texture;  // null: untextured
    Mat4 world{1};
    Color color;
    bool castShadows = true, receiveShadows = true, unlit = false;
};

struct FrameParticle {
    Vec3 position{0};
    Color color;  // alpha already faded by age
    float size = 0;
};

struct FrameData {
    Screen screen{0, 0};
    std::vector<FrameCamera> cameras;  // enabled ones, in drawing order (increasing depth)
    std::vector<FrameLight> lights;
    // Visible meshes with something to draw, in creation order.
    std::vector<FrameMesh> meshes;
    std::vector<FrameParticle> particles;
    std::vector<UiDrawItem> ui;                             // back to front, overlays last
    std::vector<std::shared_ptr<const Texture>> uiSprites;  // per ui item, null for none

    // The first directional light that casts shadows, or null.
    const FrameLight* shadowLight() const;
};

// Fills `out` with what the engine's scene and interface show now (the interface laid out
// already). Its vectors keep their storage from frame to frame.
void gatherFrame(Engine& engine, FrameData& out);

}  // namespace ludo
