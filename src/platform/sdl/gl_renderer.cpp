#include "platform/sdl/gl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <type_traits>
#include <unordered_map>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/os.hpp"
#include "platform/render.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ludo {

namespace {

// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; only this
// header differs between the two.
const char* kDesktopHeader = "#version 330 core\n";
const char* kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision mediump sampler2D;\n"
    "precision mediump sampler2DShadow;\n";

// Scene positions reach the shaders relative to the camera (or to the shadow's centre): the
// board lies some 250 units from the origin, where a float has only about 1e-5 to spare.
// Lighting is per vertex (directional lights on flat or gently curved shapes lose nothing by
// it) and only the shadow test runs per pixel: in software rendering the fragment shader is
// most of a frame's cost. Every mesh samples uTex (a white texel for an untextured one): a
// software driver compiles each program once per target and state, and one fewer program
// is quicker to start and smaller than the texture lookup it saves. ALPHA_TEST, for
// translucent meshes, discards empty pixels (opaque ones keep early depth testing).
// What changes from one mesh to the next (transform, colour, shadow mode) is set in the vertex
// stage only: a software driver copies the whole fragment state into its command stream
// whenever a fragment uniform or texture changes, some 20 us a draw, while vertex uniforms
// cost it next to nothing.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;     // object to camera-relative scene space
uniform mat3 uNormalMat; // object to scene space, for normals
uniform mat4 uViewProj;  // camera-relative scene space to clip space
uniform mat4 uShadowMat; // camera-relative scene space to shadow-map space
uniform vec4 uColor;
uniform int uLit;
uniform int uShadowed;   // 0 none, 1 the still map, 2 both maps
uniform vec3 uAmbient;
uniform int uLightCount;   // directional lights, 0 to 2; light 0 casts the shadow
uniform vec3 uLight0Dir;   // direction the light travels, unit length
uniform vec3 uLight0Color;
uniform vec3 uLight1Dir;
uniform vec3 uLight1Color;
uniform float uShadowStrength;  // the share of light 0 that its shadow takes away
// Four interpolated values a vertex (a software driver sets up every one of them for every
// triangle): the colour is folded into the two lights, and the shadow-map position needs no w
// (the light's projection is orthographic).
out vec4 vUvBias;  // texture coordinates, shadow bias
out vec4 vFill;    // colour times the light no shadow takes away; alpha
out vec3 vKey;     // colour times light 0, which its shadow takes away
out vec3 vShadow;  // position in the shadow maps
flat out int vShadowed;
void main() {
    vec4 p = uModel * vec4(aPos, 1.0);
    vec4 color = aColor * uColor;
    vShadowed = uShadowed;
    vec4 s = uShadowMat * p;
    vShadow = s.xyz / s.w;
    vec3 fill = vec3(1.0);
    vec3 key = vec3(0.0);
    float bias = 0.002;
    if (uLit == 1) {
        vec3 n = normalize(uNormalMat * aNormal);
        fill = uAmbient;
        if (uLightCount > 0) {
            float d = dot(n, -uLight0Dir);
            key = uLight0Color * max(d, 0.0);
            bias = 0.0015 + 0.003 * (1.0 - clamp(d, 0.0, 1.0));
        }
        if (uLightCount > 1) fill += uLight1Color * max(dot(n, -uLight1Dir), 0.0);
    }
    vUvBias = vec4(aUv, bias, 0.0);
    // What no shadow can take away goes with the fill light, so the fragment stage stays as it
    // is: fill + key * lit.
    vFill = vec4(color.rgb * (fill + key * (1.0 - uShadowStrength)), color.a);
    vKey = color.rgb * key * uShadowStrength;
    gl_Position = uViewProj * p;
}
)";

const char* kMeshFs = R"(
in vec4 vUvBias;
in vec4 vFill;
in vec3 vKey;
in vec3 vShadow;
flat in int vShadowed;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;   // the casters that stand still
uniform sampler2DShadow uMovingMap;   // the ones that moved lately, when vShadowed is 2
uniform vec4 uMovingBox;              // where in the maps those can shadow (u0, v0, u1, v1)
out vec4 fragColor;
void main() {
    // A mesh's texture has row 0 at v = 0 (unlike a sprite, whose row 0 is its top).
    vec4 t = texture(uTex, vUvBias.xy);
    float alpha = t.a * vFill.a;
#ifdef ALPHA_TEST
    if (alpha < 0.004) discard;
#endif
    float lit = 1.0;
    if (vShadowed != 0) {
        vec3 s = vShadow;
        // One comparing lookup with linear filtering: a 2 x 2 percentage-closer filter.
        if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0) {
            vec3 q = vec3(s.xy, s.z - vUvBias.z);
            lit = texture(uShadowMap, q);
            if (vShadowed == 2 && all(greaterThan(q.xy, uMovingBox.xy)) &&
                all(lessThan(q.xy, uMovingBox.zw)))
                lit = min(lit, texture(uMovingMap, q));
        }
    }
    fragColor = vec4(t.rgb * (vFill.rgb + vKey * lit), alpha);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;   // view space
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;    // screen pixels, origin bottom left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;  // offset from the rectangle's centre, pixels
layout(location = 4) in vec4 aBox;    // half width, half height, corner radius, kind
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vBox;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vBox = aBox;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Kinds: 0 a plain (rounded) rectangle, 1 a sprite, 2 glyphs from the coverage atlas.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vBox;
uniform sampler2D uSprite;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vBox.w > 1.5) {
        c.a *= texture(uGlyphs, vUv).r;
    } else {
        if (vBox.w > 0.5) c *= texture(uSprite, vUv);
        vec2 q = abs(vLocal) - vBox.xy + vec2(vBox.z);
        float d = min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - vBox.z;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// The kept picture of what stands still, put back under a frame: one triangle over the
// whole target, each pixel its own texel. (A framebuffer blit would do the same, but a
// software driver copies on the calling thread; this is drawn by its rasteriser threads.)
const char* kCopyVs = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* kCopyFs = R"(
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0); }
)";

// FNV-1a over the bytes of everything that decides the picture.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Plain values by their bytes; pointers by the address (an object's identity).
    template <class T>
    void add(const T& v) {
        if constexpr (std::is_pointer_v<T>) {
            const auto a = reinterpret_cast<std::uintptr_t>(v);
            bytes(&a, sizeof a);
        } else {
            bytes(&v, sizeof(T));
        }
    }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

struct Program {
    GLuint id = 0;
    GLint loc(const char* name) const { return gl::GetUniformLocation(id, name); }
};

struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vec3 centre{0};  // bounding sphere in the mesh's space, about the centre of its box
    float radius = 0;
    Vec3 halfSize{0};  // half the bounding box
    uint64_t lastUsed = 0;
};

struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    uint64_t revision = 0;
    GLuint id = 0;
    bool translucent = false;
    uint64_t lastUsed = 0;
};

struct GpuAtlas {
    uint64_t revision = 0;
    GLuint id = 0;
};

// Everything one frame draws, copied out of the scene: a capture can draw the same frame again
// later without the engine. The shared pointers keep meshes and pictures (and so their
// uploads) alive while the frame may still be drawn.
struct CameraState {
    Rect pixelRect;
    float aspect, fieldOfView, nearClip, farClip;
    Vec3 position;
    Quat rotation;
    Color clearColor;
    bool clearsColor;
};

struct LightState {
    Light::Kind kind;
    Vec3 color;  // times the intensity
    Vec3 direction;
    bool castShadows;
    float shadowStrength;
};

struct DrawRecord {
    const void* owner;  // the MeshRenderer, to follow a shadow caster from frame to frame
    std::shared_ptr<const Mesh> meshData;
    std::shared_ptr<const Texture> textureData;
    GpuMesh* mesh;
    GpuMesh* distant;  // the mesh's simpler version, or null
    GLuint texture;
    Mat4 world;
    Color color;
    bool castShadows, receiveShadows, unlit, translucent;
};

struct ParticleState {
    Vec3 position;
    Color color;  // alpha already faded by age
    float size;
};

struct FrameData {
    Screen screen{0, 0};
    std::vector<CameraState> cameras;  // in drawing order
    std::vector<LightState> lights;
    std::vector<DrawRecord> records;
    std::vector<ParticleState> particles;
    std::vector<UiDrawItem> ui;
    std::vector<std::shared_ptr<const Texture>> uiSprites;  // per ui item, null for none
};

struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly;
    float hw, hh, radius, kind;
};

struct UiBatch {
    GLint first = 0;
    GLsizei count = 0;
    GLuint sprite = 0;
    GLuint glyphs = 0;
};

struct ParticleVertex {
    float x, y, z, cx, cy, r, g, b, a;
};

// A rectangle of whole window pixels, GL's way up (y from the bottom); empty when x1 <= x0 or
// y1 <= y0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox meet(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    void join(const PixelBox& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
};

// Where a camera draws and how it projects.
struct CameraGeom {
    int vx0 = 0, vy0 = 0, vw = 1, vh = 1;  // the whole-pixel viewport drawn into
    PixelBox scissor;                      // the pixels whose centres are inside the camera's
    Mat4 proj{1};
    Mat4 viewProj{1};  // camera-relative scene space to clip space
    glm::mat3 toView{1};
    Vec3 camPos{0};
    float fovY = 1;
    bool ok = false;
};

CameraGeom geometryOf(const CameraState& cam) {
    CameraGeom g;
    const Rect pr = cam.pixelRect;
    if (!(pr.w > 0) || !(pr.h > 0)) return g;
    // The viewport is fractional (a letterboxed band); GL's is whole pixels. Draw into the
    // enclosing whole rectangle and scale the picture so that it maps exactly as the camera's
    // own screen-point math does; the scissor keeps the pixels whose centres are inside.
    g.vx0 = static_cast<int>(std::floor(pr.x));
    g.vy0 = static_cast<int>(std::floor(pr.y));
    const int vx1 = static_cast<int>(std::ceil(pr.x + pr.w)),
              vy1 = static_cast<int>(std::ceil(pr.y + pr.h));
    g.vw = std::max(1, vx1 - g.vx0);
    g.vh = std::max(1, vy1 - g.vy0);
    g.scissor = {static_cast<int>(std::floor(pr.x + 0.5f)),
                 static_cast<int>(std::floor(pr.y + 0.5f)),
                 static_cast<int>(std::floor(pr.x + pr.w + 0.5f)),
                 static_cast<int>(std::floor(pr.y + pr.h + 0.5f))};
    if (g.scissor.empty()) return g;
    Mat4 fit(1);
    fit[0][0] = pr.w / static_cast<float>(g.vw);
    fit[1][1] = pr.h / static_cast<float>(g.vh);
    fit[3][0] = (2 * (pr.x - static_cast<float>(g.vx0)) + pr.w) / static_cast<float>(g.vw) - 1;
    fit[3][1] = (2 * (pr.y - static_cast<float>(g.vy0)) + pr.h) / static_cast<float>(g.vh) - 1;
    // The scene is left-handed (x right, y up, z forward) like the view space, so a
    // left-handed projection with z forward is the one conversion to GL's clip space.
    g.fovY = glm::radians(cam.fieldOfView);
    g.proj = fit * glm::perspectiveLH_NO(g.fovY, cam.aspect, cam.nearClip, cam.farClip);
    g.camPos = cam.position;
    g.toView = glm::mat3_cast(glm::inverse(cam.rotation));
    g.viewProj = g.proj * Mat4(g.toView);
    g.ok = true;
    return g;
}

// The window pixels a sphere (scene centre, radius) may cover in a camera: its bounding cube
// projected, a pixel of margin round it; the whole camera when it reaches behind the near
// plane.
PixelBox sphereBox(const CameraGeom& g, const CameraState& cam, Vec3 centre, float radius) {
    const Vec3 c = centre - g.camPos;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner =
            c + Vec3(i & 1 ? radius : -radius, i & 2 ? radius : -radius, i & 4 ? radius : -radius);
        const Vec4 clip = g.viewProj * Vec4(corner, 1);
        if (clip.w < cam.nearClip * 0.5f) return g.scissor;
        const float px =
            static_cast<float>(g.vx0) + (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(g.vw);
        const float py =
            static_cast<float>(g.vy0) + (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(g.vh);
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    const float big = 1e6f;
    x0 = std::clamp(x0, -big, big);
    y0 = std::clamp(y0, -big, big);
    x1 = std::clamp(x1, -big, big);
    y1 = std::clamp(y1, -big, big);
    return PixelBox{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                    static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1}
        .meet(g.scissor);
}

float maxScaleOf(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// A mesh (and a shadow caster) counts as standing still once it has not changed for this
// many frames.
constexpr uint64_t kSettleFrames = 30;

bool sameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// An off-screen target: an RGBA8 colour texture (to be read back or drawn from) and a depth
// buffer, made again when the size changes.
struct OffscreenTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    int w = 0, h = 0;
    // True when the target was (re)made and holds nothing yet.
    bool ensure(int width, int height) {
        if (fbo && width == w && height == h) return false;
        if (!fbo) {
            gl::GenFramebuffers(1, &fbo);
            gl::GenTextures(1, &colour);
            gl::GenRenderbuffers(1, &depth);
        }
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, colour);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    depth);
        w = width;
        h = height;
        return true;
    }
    void release() {
        gl::DeleteFramebuffers(1, &fbo);
        gl::DeleteTextures(1, &colour);
        gl::DeleteRenderbuffers(1, &depth);
        fbo = colour = depth = 0;
        w = h = 0;
    }
};

// A target drawn with several samples per pixel, resolved into a single-sampled one (or the
// window) by a blit: smooth edges wherever geometry ends.
struct MultisampleTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    int w = 0, h = 0, samples = 0;
    GLenum format = GL_RGBA8;  // that of what it is resolved into
    void ensure(int width, int height, int n) {
        if (fbo && width == w && height == h && n == samples) return;
        if (!fbo) {
            gl::GenFramebuffers(1, &fbo);
            gl::GenRenderbuffers(1, &colour);
            gl::GenRenderbuffers(1, &depth);
        }
        gl::BindRenderbuffer(GL_RENDERBUFFER, colour);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH24_STENCIL8, width, height);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        w = width;
        h = height;
        samples = n;
    }
    // Averages the samples into `target` (0: the window), the whole picture.
    void resolveInto(GLuint target) const {
        gl::Disable(GL_SCISSOR_TEST);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    }
    void release() {
        gl::DeleteFramebuffers(1, &fbo);
        gl::DeleteRenderbuffers(1, &colour);
        gl::DeleteRenderbuffers(1, &depth);
        fbo = colour = depth = 0;
        w = h = samples = 0;
    }
};

struct GlRenderer::Impl {
    SdlWindow& window;
    RendererOptions options;
    bool gles = false;

    struct MeshProgram {
        Program p;
        GLint model, normalMat, viewProj, shadowMat, color, ambient, lightCount, light0Dir,
            light0Color, light1Dir, light1Color, lit, shadowed, movingBox, shadowStrength;
        bool tried = false, ready = false;
    };
    MeshProgram meshProgs[2];  // [alphaTest]
    Program depthProg, uiProg;
    // Made when first needed (the first frame of a scene needs neither, and each program
    // costs the start a few milliseconds in a software driver). Without the copy program the
    // still picture is not kept and every frame is drawn whole; without the particle program
    // particles are left out. Either failure is logged once.
    struct LateProgram {
        Program p;
        bool tried = false, ready = false;
    };
    LateProgram particleProg, copyProg;
    // What could not be made (these and the translucent mesh program), until logged.
    std::vector<std::string> lateErrors;
    GLint depthMvp = -1, particleProj = -1, uiScreen = -1, uiSprite = -1, uiGlyphs = -1;

    // Captures draw the last frame again into this target and read it back; presented frames
    // go straight to the window.
    OffscreenTarget frame;
    FrameData last;  // the last presented frame
    bool haveFrame = false;

    // The shadow of the casters that have stood still for a while is kept in its own map
    // (staticTex) and drawn again only when that set changes; the ones that moved lately go
    // into a second map (shadowTex), and the meshes take the darker of the two. Most frames
    // that move anything move the die or one piece, so the other pieces, the board and the
    // table are not drawn again each frame. (Copying the still map into the moving one each
    // frame would be simpler for the shader, but a depth copy is slow in software.)
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint staticFbo = 0, staticTex = 0;
    bool movingShadow = false;  // shadowTex holds casters this frame
    uint64_t shadowHash = 0, staticHash = 0;
    bool shadowValid = false, staticValid = false;
    // A record followed from frame to frame by its owner: the hash of what it draws, and the
    // frame that hash last changed.
    struct CasterTrack {
        uint64_t hash = 0;
        uint64_t changed = 0;  // frame the hash last changed
        uint64_t seen = 0;
    };
    using Tracks = std::unordered_map<const void*, CasterTrack>;
    // The owner's track, its `changed` moved to this frame when the hash differs from last time.
    CasterTrack& follow(Tracks& tracks, const void* owner, uint64_t hash) const {
        CasterTrack& t = tracks[owner];
        if (t.seen == 0 || t.hash != hash) {
            t.hash = hash;
            t.changed = frameNo;
        }
        t.seen = frameNo;
        return t;
    }
    // Drops the tracks of owners not seen this frame.
    void forgetUnseen(Tracks& tracks) const {
        std::erase_if(tracks, [&](const auto& kv) { return kv.second.seen != frameNo; });
    }
    Tracks casterTracks;                     // hash: mesh, revision and world transform
    std::vector<const void*> movingCasters;  // the owners drawn into shadowTex, sorted
    Mat4 shadowViewProj{1};  // shadow-centre-relative scene space to shadow-map space
    Vec4 movingBox{0};       // where the moving casters' shadows can fall, in map coordinates

    // The picture of the meshes that stand still, as the cameras see them (no particles, no
    // interface), kept between frames. A presented frame copies it to the window and draws
    // again only the rectangle where something moves (the die and its shadow, a walking
    // piece, particles), then the interface: while a die rolls, the other pieces, the board
    // and the table cost nothing, and when only a label changes no mesh is drawn at all.
    // A record counts as still once it has not changed for kSettleFrames frames; the picture
    // is made again when the still set, a camera, a light, the still shadow or the size
    // changes.
    OffscreenTarget stillTarget;
    // With multisampling, frames and the still picture are drawn into these first.
    int msaa = 0;
    bool msaaChecked = false;
    MultisampleTarget msFrame, msStill, msCapture;
    void resolveFrame();  // the multisampled frame into the window
    uint64_t stillKey = 0;
    bool stillValid = false;
    uint64_t lastKey = 0;       // the still picture's key in the last drawn frame
    bool keyMovedLast = false;  // and whether it had changed from the one before
    Tracks recordTracks;        // hash: everything of the record that decides its pixels

    GLuint whiteTex = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint particleVao = 0, particleVbo = 0;
    std::vector<UiVertex> uiVerts;
    std::vector<UiBatch> uiBatches;
    std::vector<GlyphQuad> glyphQuads;
    std::vector<ParticleVertex> particleVerts;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::unordered_map<const GlyphAtlas*, GpuAtlas> atlases;
    uint64_t frameNo = 0;

    FontCache fonts;
    std::string fontError;
    bool fontErrorLogged = false;

    // Set after each presented frame. A software rasteriser takes the frame's commands at once
    // and draws them on its own threads; without vsync nothing stops the game from queueing
    // frame after frame faster than they are drawn, each holding its vertex and command data.
    // So the next frame waits here until the one before it is done: one frame in flight.
    GLsync inFlight = nullptr;

    bool keepPresented = false;
    std::vector<uint8_t> presented;
    int presentedW = 0, presentedH = 0;

    uint64_t lastHash = 0;
    bool lastDrawn = false;
    bool force = true;
    FrameStats stats;

    Impl(SdlWindow& w, const RendererOptions& o) : window(w), options(o), gles(w.gles()) {}
    ~Impl();

    bool init(std::string& error);
    bool buildMeshProgram(int i, std::string& error);
    // A program made on its first use; false when it cannot be (`without` says what that
    // means, in the log).
    bool lateReady(LateProgram& lp, const char* vs, const char* fs, const char* without);
    bool compile(Program& p, const char* vs, const char* fs, std::string& error,
                 const char* defines = "");
    GpuMesh* meshFor(const std::shared_ptr<const Mesh>& m);
    GpuTexture* textureFor(const std::shared_ptr<const Texture>& t);
    GLuint atlasTexture(const GlyphAtlas& a);
    void evictUnused();

    void draw(const FrameData& f, GLuint target);
    void present(const FrameData& f);
    void renderShadow(const std::vector<DrawRecord>& records, Vec3 lightDir, uint64_t hash);
    // Draws a camera's view. `pick`, when given, says which records (by index) to draw;
    // `maxShadow` 1 leaves the moving casters' shadow out; `clip`, when given, is the only
    // window rectangle to draw into (records wholly outside it are skipped).
    void drawCamera(const FrameData& f, const CameraState& cam,
                    const std::vector<uint8_t>* pick = nullptr, int maxShadow = 2,
                    const PixelBox* clip = nullptr, bool particles = true);
    void drawUi(const FrameData& f);
    void uiQuad(const Rect& r, const Color& c, float radius, float kind, float u0, float v0,
                float u1, float v1, GLuint sprite, GLuint glyphs);
    void batchFor(GLuint sprite, GLuint glyphs);
};

GlRenderer::Impl::~Impl() {
    window.makeCurrent();
    if (inFlight) gl::DeleteSync(inFlight);
    for (auto& [k, m] : meshes) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures) gl::DeleteTextures(1, &t.id);
    for (auto& [k, a] : atlases) gl::DeleteTextures(1, &a.id);
    gl::DeleteTextures(1, &whiteTex);
    gl::DeleteTextures(1, &shadowTex);
    gl::DeleteFramebuffers(1, &shadowFbo);
    gl::DeleteTextures(1, &staticTex);
    gl::DeleteFramebuffers(1, &staticFbo);
    stillTarget.release();
    frame.release();
    msFrame.release();
    msStill.release();
    msCapture.release();
    gl::DeleteVertexArrays(1, &uiVao);
    gl::DeleteBuffers(1, &uiVbo);
    gl::DeleteVertexArrays(1, &particleVao);
    gl::DeleteBuffers(1, &particleVbo);
    for (Program* p : {&depthProg, &particleProg.p, &uiProg, &copyProg.p}) gl::DeleteProgram(p->id);
    for (MeshProgram& mp : meshProgs) gl::DeleteProgram(mp.p.id);
}

bool GlRenderer::Impl::compile(Program& p, const char* vs, const char* fs, std::string& error,
                               const char* defines) {
    const char* header = gles ? kEsHeader : kDesktopHeader;
    auto stage = [&](GLenum type, const char* body) -> GLuint {
        GLuint s = gl::CreateShader(type);
        const char* parts[] = {header, defines, body};
        gl::ShaderSource(s, 3, parts, nullptr);
        gl::CompileShader(s);
        GLint ok = 0;
        gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string("shader: ") + log;
            gl::DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return false;
    GLuint f = stage(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        gl::DeleteShader(v);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
    gl::LinkProgram(p.id);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        return false;
    }
    return true;
}

bool GlRenderer::Impl::buildMeshProgram(int i, std::string& error) {
    const char* variants[2] = {"", "#define ALPHA_TEST\n"};
    MeshProgram& mp = meshProgs[i];
    mp.tried = true;
    if (!compile(mp.p, kMeshVs, kMeshFs, error, variants[i])) return false;
    mp.model = mp.p.loc("uModel");
    mp.normalMat = mp.p.loc("uNormalMat");
    mp.viewProj = mp.p.loc("uViewProj");
    mp.shadowMat = mp.p.loc("uShadowMat");
    mp.color = mp.p.loc("uColor");
    mp.ambient = mp.p.loc("uAmbient");
    mp.lightCount = mp.p.loc("uLightCount");
    mp.light0Dir = mp.p.loc("uLight0Dir");
    mp.light0Color = mp.p.loc("uLight0Color");
    mp.shadowStrength = mp.p.loc("uShadowStrength");
    mp.light1Dir = mp.p.loc("uLight1Dir");
    mp.light1Color = mp.p.loc("uLight1Color");
    mp.lit = mp.p.loc("uLit");
    mp.shadowed = mp.p.loc("uShadowed");
    mp.movingBox = mp.p.loc("uMovingBox");
    // Texture units: 0 a mesh's or sprite's picture, 1 and 3 the shadow maps, 2 the glyph
    // atlas.
    gl::UseProgram(mp.p.id);
    gl::Uniform1i(mp.p.loc("uTex"), 0);
    gl::Uniform1i(mp.p.loc("uShadowMap"), 1);
    gl::Uniform1i(mp.p.loc("uMovingMap"), 3);
    mp.ready = true;
    return true;
}

bool GlRenderer::Impl::lateReady(LateProgram& lp, const char* vs, const char* fs,
                                 const char* without) {
    if (!lp.tried) {
        lp.tried = true;
        std::string error;
        lp.ready = compile(lp.p, vs, fs, error);
        if (!lp.ready) lateErrors.push_back(std::string(without) + ": " + error);
    }
    return lp.ready;
}

bool GlRenderer::Impl::init(std::string& error) {
    std::string missing;
    if (!gl::load(&missing)) {
        error = "OpenGL function missing: " + missing;
        return false;
    }
    // The program for translucent meshes waits for the first of them: most frames, the first
    // among them, have none.
    if (!buildMeshProgram(0, error)) return false;
    if (!compile(depthProg, kDepthVs, kDepthFs, error) || !compile(uiProg, kUiVs, kUiFs, error))
        return false;
    depthMvp = depthProg.loc("uMvp");
    uiScreen = uiProg.loc("uScreen");
    uiSprite = uiProg.loc("uSprite");
    uiGlyphs = uiProg.loc("uGlyphs");

    gl::UseProgram(uiProg.id);
    gl::Uniform1i(uiSprite, 0);
    gl::Uniform1i(uiGlyphs, 2);

    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);

    // Smooth edges where the driver affords them: a software rasteriser pays for every sample.
    {
        int want = options.samples;
        if (want < 0)
            if (const char* env = std::getenv("LUDO_SAMPLES")) want = std::atoi(env);
        if (want < 0) {
            std::string name = options.driverName;
            if (const auto* r = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)); r && name.empty()) name = r;
            for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const bool software = name.find("llvmpipe") != std::string::npos ||
                                  name.find("softpipe") != std::string::npos ||
                                  name.find("swrast") != std::string::npos ||
                                  name.find("software") != std::string::npos ||
                                  name.find("swiftshader") != std::string::npos;
            want = software ? 0 : 4;
        }
        GLint most = 0;
        gl::GetIntegerv(GL_MAX_SAMPLES, &most);
        msaa = want > 1 ? std::min(want, static_cast<int>(most)) : 0;
        if (msaa < 2) msaa = 0;
        // OpenGL ES resolves samples only into the same format, and a window may have no
        // alpha (a browser's canvas has none): the frame's samples take the window's format.
        if (msaa) {
            constexpr GLenum kBackLeft = 0x0402;  // desktop OpenGL's name of the window's picture
            GLint alpha = 8;
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl::GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gles ? GL_BACK : kBackLeft,
                                                    GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
            if (gl::GetError() == GL_NO_ERROR && alpha == 0) msFrame.format = GL_RGB8;
        }
    }

    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &whiteTex);
    gl::BindTexture(GL_TEXTURE_2D, whiteTex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const int sm = std::max(64, options.shadowMapSize);
    for (auto [tex, fbo] : {std::pair{&shadowTex, &shadowFbo}, std::pair{&staticTex, &staticFbo}}) {
        gl::GenTextures(1, tex);
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, *tex);
        // 16 bits resolve the light's 120 units of depth to 2 thousandths, well inside the
        // shadow bias, at half the memory of 24.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, sm, sm, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_SHORT, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::GenFramebuffers(1, fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, *fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
        const GLenum none = GL_NONE;
        gl::DrawBuffers(1, &none);
        gl::ReadBuffer(GL_NONE);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "shadow map framebuffer incomplete";
            return false;
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

    gl::GenVertexArrays(1, &uiVao);
    gl::GenBuffers(1, &uiVbo);
    gl::BindVertexArray(uiVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // A float attribute of n components at a byte offset into vertices of the given size.
    auto attribute = [](GLuint i, GLint n, size_t stride, size_t offset) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                reinterpret_cast<const void*>(offset));
    };
    auto uiAttr = [&](GLuint i, GLint n, size_t offset) {
        attribute(i, n, sizeof(UiVertex), offset);
    };
    uiAttr(0, 2, offsetof(UiVertex, x));
    uiAttr(1, 2, offsetof(UiVertex, u));
    uiAttr(2, 4, offsetof(UiVertex, r));
    uiAttr(3, 2, offsetof(UiVertex, lx));
    uiAttr(4, 4, offsetof(UiVertex, hw));

    gl::GenVertexArrays(1, &particleVao);
    gl::GenBuffers(1, &particleVbo);
    gl::BindVertexArray(particleVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    auto pAttr = [&](GLuint i, GLint n, size_t offset) {
        attribute(i, n, sizeof(ParticleVertex), offset);
    };
    pAttr(0, 3, offsetof(ParticleVertex, x));
    pAttr(1, 2, offsetof(ParticleVertex, cx));
    pAttr(2, 4, offsetof(ParticleVertex, r));
    gl::BindVertexArray(0);

    if (!fonts.load(options.fontPath, options.boldFontPath, fontError))
        fontError += ", text is not drawn";
    if (gl::GetError() != GL_NO_ERROR) {
        error = "OpenGL error while setting up the renderer";
        return false;
    }
    return true;
}

GpuMesh* GlRenderer::Impl::meshFor(const std::shared_ptr<const Mesh>& m) {
    if (!m || m->indices.empty() || m->vertices.empty()) return nullptr;
    GpuMesh& g = meshes[m.get()];
    g.lastUsed = frameNo;
    // A mesh freed and another allocated at the same address is a different mesh.
    if (g.vao && g.revision == m->revision && sameOwner(g.owner, m)) return &g;
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        auto attr = [&](GLuint i, GLint n, size_t offset) {
            gl::EnableVertexAttribArray(i);
            gl::VertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(offset));
        };
        attr(0, 3, offsetof(Vertex, position));
        attr(1, 3, offsetof(Vertex, normal));
        attr(2, 2, offsetof(Vertex, uv));
        attr(3, 4, offsetof(Vertex, color));
    } else {
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)),
                   m->vertices.data(), GL_STATIC_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)), m->indices.data(),
                   GL_STATIC_DRAW);
    gl::BindVertexArray(0);
    g.count = static_cast<GLsizei>(m->indices.size());
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vertex& v : m->vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    g.centre = (lo + hi) * 0.5f;
    g.radius = glm::length(hi - lo) * 0.5f;
    g.halfSize = (hi - lo) * 0.5f;
    g.revision = m->revision;
    g.owner = m;
    ++stats.uploads;
    return &g;
}

GpuTexture* GlRenderer::Impl::textureFor(const std::shared_ptr<const Texture>& t) {
    if (!t) return nullptr;
    if (auto it = textures.find(t.get()); it != textures.end()) {
        GpuTexture& g = it->second;
        if (g.id && g.revision == t->revision && sameOwner(g.owner, t)) {
            g.lastUsed = frameNo;
            return &g;
        }
    }
    if (t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
        return nullptr;
    GpuTexture& g = textures[t.get()];
    g.lastUsed = frameNo;
    if (!g.id) gl::GenTextures(1, &g.id);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    // Mipmaps are averaged on the CPU rather than by GenerateMipmap: a software driver makes
    // them by drawing, and compiling the shaders for that costs more than the averaging. A
    // picture's maker may have averaged them already, off this thread.
    std::vector<std::vector<uint8_t>> own;
    if (t->mipmaps && t->mipLevels.empty())
        own = makeMipLevels(t->pixels.data(), t->width, t->height);
    const auto& levels = t->mipmaps && !t->mipLevels.empty() ? t->mipLevels : own;
    // The filter and the number of levels are set before the first level arrives, so that the
    // driver allocates the whole chain at once instead of the first level alone, then the
    // chain, holding both until the next draw.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      t->mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t->mirroredRepeat ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t->pixels.data());
    int lw = t->width, lh = t->height;
    for (size_t level = 0; level < levels.size(); ++level) {
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
        gl::TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_RGBA8, lw, lh, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, levels[level].data());
    }
    g.translucent = t->translucent == 1;
    if (t->translucent < 0)
        for (size_t i = 3; i < t->pixels.size(); i += 4)
            if (t->pixels[i] < 255) {
                g.translucent = true;
                break;
            }
    g.revision = t->revision;
    g.owner = t;
    ++stats.uploads;
    // The pictures are made mutable and handed out as const; the option says nothing else
    // will read these pixels.
    if (options.releaseUploadedPixels && t->pixels.size() >= 256u * 256u * 4u) {
        auto& mine = const_cast<Texture&>(*t);
        std::vector<uint8_t>().swap(mine.pixels);
        std::vector<std::vector<uint8_t>>().swap(mine.mipLevels);
    }
    return &g;
}

GLuint GlRenderer::Impl::atlasTexture(const GlyphAtlas& a) {
    GpuAtlas& g = atlases[&a];
    if (g.id && g.revision == a.revision) return g.id;
    if (!g.id) gl::GenTextures(1, &g.id);
    gl::ActiveTexture(GL_TEXTURE2);
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   a.pixels.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::ActiveTexture(GL_TEXTURE0);
    g.revision = a.revision;
    ++stats.uploads;
    return g.id;
}

void GlRenderer::Impl::evictUnused() {
    // Uploads whose data has gone stay a few seconds, in case the same data comes back.
    constexpr uint64_t kKeepFrames = 600;
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired() && frameNo - it->second.lastUsed > kKeepFrames) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired() && frameNo - it->second.lastUsed > kKeepFrames) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Shadow --------------------------------------------------------------------------------------

void GlRenderer::Impl::renderShadow(const std::vector<DrawRecord>& records, Vec3 lightDir,
                                    uint64_t hash) {
    stats.shadowPass = true;
    const int sm = std::max(64, options.shadowMapSize);
    const float ext = options.shadowHalfExtent;
    const float dist = 60;
    // Light space is built about the shadow's centre, not the scene's origin.
    const Vec3 up = std::fabs(lightDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAtLH(-lightDir * dist, Vec3(0), up);
    const Mat4 proj = glm::orthoLH_NO(-ext, ext, -ext, ext, 0.5f, dist * 2);
    shadowViewProj = proj * view;
    // Casters are sorted again once the moving ones have all stood still long enough, so
    // that they join the still map and the moving one empties.
    bool settled = movingShadow;
    for (const void* o : movingCasters) {
        auto t = casterTracks.find(o);
        if (t != casterTracks.end() && frameNo - t->second.changed < kSettleFrames) settled = false;
    }
    if (shadowValid && hash == shadowHash && !settled) return;

    // A caster counts as still once its transform has not changed for kSettleFrames frames.
    const Vec3 centre = options.shadowCentre;
    const float reach = ext * 1.5f + 1;
    struct Caster {
        const DrawRecord* r;
        Mat4 mvp;
    };
    std::vector<Caster> still, moving;
    Hasher stillHash;
    stillHash.add(lightDir);
    for (const DrawRecord& r : records) {
        if (!r.castShadows || r.translucent) continue;
        Hasher ch;
        ch.add(r.mesh);
        ch.add(r.meshData->revision);
        ch.add(r.world);
        const CasterTrack& t = follow(casterTracks, r.owner, ch.h);
        Mat4 m = r.world;
        m[3] -= Vec4(centre, 0);
        const Vec3 c(m * Vec4(r.mesh->centre, 1));
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        // Only what can throw a shadow into the covered square is drawn.
        const Vec3 lc(view * Vec4(c, 1));
        const float rad = r.mesh->radius * scale;
        if (std::fabs(lc.x) - rad > reach || std::fabs(lc.y) - rad > reach) continue;
        if (frameNo - t.changed < kSettleFrames) {
            // In map coordinates, with a texel and a half of room for the filtered lookup.
            const float half = rad / ext * 0.5f + 1.5f / static_cast<float>(sm);
            const Vec2 uv = Vec2(lc.x, lc.y) / ext * 0.5f + 0.5f;
            movingBox = moving.empty() ? Vec4(uv - half, uv + half)
                                       : Vec4(glm::min(Vec2(movingBox), uv - half),
                                              glm::max(Vec2(movingBox.z, movingBox.w), uv + half));
            moving.push_back({&r, shadowViewProj * m});
        } else {
            still.push_back({&r, shadowViewProj * m});
            stillHash.add(r.owner);
            stillHash.add(t.hash);
        }
    }
    forgetUnseen(casterTracks);

    gl::Viewport(0, 0, sm, sm);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(depthProg.id);
    auto drawCasters = [&](const std::vector<Caster>& list) {
        for (const Caster& k : list) {
            gl::UniformMatrix4fv(depthMvp, 1, GL_FALSE, glm::value_ptr(k.mvp));
            const GpuMesh* gm = k.r->distant ? k.r->distant : k.r->mesh;
            gl::BindVertexArray(gm->vao);
            gl::DrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            ++stats.shadowCasters;
        }
    };
    if (!staticValid || stillHash.h != staticHash) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, staticFbo);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        drawCasters(still);
        staticHash = stillHash.h;
        staticValid = true;
    }
    movingShadow = !moving.empty();
    movingCasters.clear();
    for (const Caster& k : moving) movingCasters.push_back(k.r->owner);
    std::sort(movingCasters.begin(), movingCasters.end());
    if (movingShadow) {
        // The moving map is looked up only inside movingBox: only that much of it is cleared
        // and drawn, which spares the rasteriser most of the map each frame.
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        const auto texel = [&](float u, bool up) {
            const float t = u * static_cast<float>(sm);
            return std::clamp(static_cast<int>(up ? std::ceil(t) : std::floor(t)) + (up ? 1 : -1),
                              0, sm);
        };
        const int x0 = texel(movingBox.x, false), y0 = texel(movingBox.y, false);
        const int x1 = texel(movingBox.z, true), y1 = texel(movingBox.w, true);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        drawCasters(moving);
        gl::Disable(GL_SCISSOR_TEST);
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    shadowHash = hash;
    shadowValid = true;
}

// Cameras -------------------------------------------------------------------------------------

void GlRenderer::Impl::drawCamera(const FrameData& f, const CameraState& cam,
                                  const std::vector<uint8_t>* pick, int maxShadow,
                                  const PixelBox* clip, bool particles) {
    const CameraGeom g = geometryOf(cam);
    if (!g.ok) return;
    const PixelBox area = clip ? g.scissor.meet(*clip) : g.scissor;
    if (area.empty()) return;
    gl::Viewport(g.vx0, g.vy0, g.vw, g.vh);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    gl::DepthMask(GL_TRUE);
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (cam.clearsColor) {
        gl::ClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    gl::Clear(clear);

    const float fovY = g.fovY;
    const Mat4& proj = g.proj;
    const Vec3 camPos = g.camPos;
    const glm::mat3& toView = g.toView;
    const Mat4& viewProj = g.viewProj;

    // Lights: the shadow caster first, since the shader shadows light 0 only.
    Vec3 ambient(0);
    bool anyAmbient = false;
    std::vector<const LightState*> dirs;
    for (const LightState& l : f.lights) {
        if (l.kind == Light::Kind::Ambient) {
            ambient += l.color;
            anyAmbient = true;
        } else {
            dirs.push_back(&l);
        }
    }
    auto caster =
        std::find_if(dirs.begin(), dirs.end(), [](const LightState* l) { return l->castShadows; });
    const bool shadows = caster != dirs.end() && shadowValid;
    if (caster != dirs.end()) std::rotate(dirs.begin(), caster, caster + 1);
    if (dirs.size() > 2) dirs.resize(2);
    if (!anyAmbient) {
        ambient = dirs.empty() ? Vec3(1)
                               : Vec3(options.defaultAmbient.r, options.defaultAmbient.g,
                                      options.defaultAmbient.b);
    }
    Vec3 lightDir[2]{}, lightColor[2]{};
    for (size_t i = 0; i < dirs.size(); ++i) {
        lightDir[i] = dirs[i]->direction;
        lightColor[i] = dirs[i]->color;
    }
    Mat4 shadowMat(1);
    if (shadows) {
        Mat4 bias(0.5f);
        bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1);
        shadowMat = bias * shadowViewProj * glm::translate(Mat4(1), camPos - options.shadowCentre);
    }

    if (!meshProgs[1].tried && std::any_of(f.records.begin(), f.records.end(),
                                           [](const DrawRecord& r) { return r.translucent; })) {
        std::string error;
        if (!buildMeshProgram(1, error))
            lateErrors.push_back("translucent meshes are not drawn: " + error);
    }
    for (MeshProgram& mp : meshProgs) {
        if (!mp.ready) continue;
        gl::UseProgram(mp.p.id);
        gl::UniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl::UniformMatrix4fv(mp.shadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat));
        gl::Uniform3fv(mp.ambient, 1, glm::value_ptr(ambient));
        gl::Uniform1i(mp.lightCount, static_cast<GLint>(dirs.size()));
        gl::Uniform3fv(mp.light0Dir, 1, glm::value_ptr(lightDir[0]));
        gl::Uniform3fv(mp.light0Color, 1, glm::value_ptr(lightColor[0]));
        gl::Uniform3fv(mp.light1Dir, 1, glm::value_ptr(lightDir[1]));
        gl::Uniform3fv(mp.light1Color, 1, glm::value_ptr(lightColor[1]));
        gl::Uniform1f(mp.shadowStrength, dirs.empty() ? 1.0f : dirs[0]->shadowStrength);
        gl::Uniform4fv(mp.movingBox, 1, glm::value_ptr(movingBox));
    }
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, staticTex);
    gl::ActiveTexture(GL_TEXTURE3);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex);
    gl::ActiveTexture(GL_TEXTURE0);
    const GLint shadowMode = !shadows ? 0 : std::min(movingShadow ? 2 : 1, maxShadow);

    // Visible records with their view depth; the translucent ones are drawn last, far first.
    const float ty = std::tan(fovY * 0.5f), tx = ty * cam.aspect;
    const float ny = 1 / std::sqrt(1 + ty * ty), nx = 1 / std::sqrt(1 + tx * tx);
    struct Visible {
        const DrawRecord* r;
        Mat4 model;
        float depth;
        const GpuMesh* mesh;  // the record's, or its simpler version when it is small here
    };
    std::vector<Visible> visible;
    visible.reserve(f.records.size());
    for (size_t i = 0; i < f.records.size(); ++i) {
        const DrawRecord& r = f.records[i];
        if (pick && !(*pick)[i]) continue;
        Mat4 m = r.world;
        m[3] -= Vec4(camPos, 0);
        const Vec3 c = toView * Vec3(m * Vec4(r.mesh->centre, 1));
        const float rad = r.mesh->radius * maxScaleOf(m);
        if (clip &&
            sphereBox(g, cam, Vec3(r.world * Vec4(r.mesh->centre, 1)), rad).meet(area).empty()) {
            ++stats.meshesCulled;
            continue;
        }
        const bool outside = c.z + rad < cam.nearClip || c.z - rad > cam.farClip ||
                             (std::fabs(c.x) - c.z * tx) * nx > rad ||
                             (std::fabs(c.y) - c.z * ty) * ny > rad;
        if (outside) {
            ++stats.meshesCulled;
            continue;
        }
        const GpuMesh* gm = r.mesh;
        if (r.distant && c.z > cam.nearClip &&
            rad / (c.z * ty) * static_cast<float>(g.vh) < r.meshData->distantBelowPx)
            gm = r.distant;
        visible.push_back({&r, m, c.z, gm});
    }
    // Opaque meshes near to far, so that hidden pixels fail the depth test before shading.
    std::stable_partition(visible.begin(), visible.end(),
                          [](const Visible& v) { return !v.r->translucent; });
    auto firstTranslucent = std::find_if(visible.begin(), visible.end(),
                                         [](const Visible& v) { return v.r->translucent; });
    std::stable_sort(visible.begin(), firstTranslucent,
                     [](const Visible& a, const Visible& b) { return a.depth < b.depth; });
    std::stable_sort(firstTranslucent, visible.end(),
                     [](const Visible& a, const Visible& b) { return a.depth > b.depth; });

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_BLEND);
    // Meshes are wound so that cross(b - a, c - a) points out of the surface. Seen from
    // outside in a left-handed view that is clockwise on the screen; a mirroring transform
    // turns it round.
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    GLenum front = GL_CW;
    gl::FrontFace(front);
    GLuint bound = 0, program = 0;
    bool blending = false;
    for (const Visible& v : visible) {
        const DrawRecord& r = *v.r;
        if (r.translucent && !meshProgs[1].ready) break;  // they come last
        if (r.translucent && !blending) {
            gl::Enable(GL_BLEND);
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
            gl::DepthMask(GL_FALSE);
            blending = true;
        }
        const glm::mat3 m3(v.model);
        const GLenum wantFront = glm::determinant(m3) < 0 ? GL_CCW : GL_CW;
        if (wantFront != front) {
            gl::FrontFace(wantFront);
            front = wantFront;
        }
        const glm::mat3 nm = glm::transpose(glm::inverse(m3));
        const Color& col = r.color;
        const float color[4] = {col.r, col.g, col.b, col.a};
        const MeshProgram& mp = meshProgs[r.translucent ? 1 : 0];
        if (mp.p.id != program) {
            gl::UseProgram(mp.p.id);
            program = mp.p.id;
        }
        gl::UniformMatrix4fv(mp.model, 1, GL_FALSE, glm::value_ptr(v.model));
        gl::UniformMatrix3fv(mp.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        gl::Uniform4fv(mp.color, 1, color);
        gl::Uniform1i(mp.lit, r.unlit ? 0 : 1);
        gl::Uniform1i(mp.shadowed, r.receiveShadows ? shadowMode : 0);
        if (r.texture != bound) {
            gl::BindTexture(GL_TEXTURE_2D, r.texture);
            bound = r.texture;
        }
        gl::BindVertexArray(v.mesh->vao);
        gl::DrawElements(GL_TRIANGLES, v.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.meshesDrawn;
        if (v.mesh != r.mesh) ++stats.distantMeshes;
    }
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);

    // Particles: camera-facing quads built in view space, added onto what is behind them.
    particleVerts.clear();
    for (const ParticleState& p : f.particles) {
        if (!particles) break;
        const Vec3 c = toView * (p.position - camPos);
        if (c.z < cam.nearClip) continue;
        const float h = p.size * 0.5f;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : corners)
            particleVerts.push_back({c.x + k[0] * h, c.y + k[1] * h, c.z, k[0], k[1], p.color.r,
                                     p.color.g, p.color.b, p.color.a});
        ++stats.particles;
    }
    if (!particleVerts.empty() &&
        lateReady(particleProg, kParticleVs, kParticleFs, "particles are not drawn")) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        gl::DepthMask(GL_FALSE);
        gl::UseProgram(particleProg.p.id);
        if (particleProj < 0) particleProj = particleProg.p.loc("uProj");
        gl::UniformMatrix4fv(particleProj, 1, GL_FALSE, glm::value_ptr(proj));
        gl::BindVertexArray(particleVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
        gl::BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                       particleVerts.data(), GL_STREAM_DRAW);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
        ++stats.drawCalls;
        gl::DepthMask(GL_TRUE);
    }
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// Interface -----------------------------------------------------------------------------------

void GlRenderer::Impl::batchFor(GLuint sprite, GLuint glyphs) {
    // Items are drawn in list order; a batch ends only where a texture has to change.
    if (!uiBatches.empty()) {
        UiBatch& b = uiBatches.back();
        const bool spriteOk = !sprite || !b.sprite || b.sprite == sprite;
        const bool glyphsOk = !glyphs || !b.glyphs || b.glyphs == glyphs;
        if (spriteOk && glyphsOk) {
            if (sprite) b.sprite = sprite;
            if (glyphs) b.glyphs = glyphs;
            return;
        }
    }
    UiBatch b;
    b.first = static_cast<GLint>(uiVerts.size());
    b.sprite = sprite;
    b.glyphs = glyphs;
    uiBatches.push_back(b);
}

void GlRenderer::Impl::uiQuad(const Rect& r, const Color& c, float radius, float kind, float u0,
                              float v0, float u1, float v1, GLuint sprite, GLuint glyphs) {
    batchFor(sprite, glyphs);
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    const float cx = r.x + hw, cy = r.y + hh;
    // Shapes grow by a pixel so that their anti-aliased edge has room; glyph boxes are exact.
    const float grow = kind < 1.5f ? 1.0f : 0.0f;
    const float rad = std::clamp(radius, 0.0f, std::min(hw, hh));
    const float xs[2] = {r.x - grow, r.x + r.w + grow};
    const float ys[2] = {r.y - grow, r.y + r.h + grow};
    auto vert = [&](int i, int j) {
        const float x = xs[i], y = ys[j];
        const float fu = r.w > 0 ? (x - r.x) / r.w : 0, fv = r.h > 0 ? (y - r.y) / r.h : 0;
        uiVerts.push_back({x, y, u0 + (u1 - u0) * fu, v0 + (v1 - v0) * fv, c.r, c.g, c.b, c.a,
                           x - cx, y - cy, hw, hh, rad, kind});
    };
    vert(0, 0);
    vert(1, 0);
    vert(1, 1);
    vert(0, 0);
    vert(1, 1);
    vert(0, 1);
    uiBatches.back().count += 6;
}

void GlRenderer::Impl::drawUi(const FrameData& f) {
    uiVerts.clear();
    uiBatches.clear();
    for (size_t i = 0; i < f.ui.size(); ++i) {
        const UiDrawItem& it = f.ui[i];
        if (it.color.a <= 0) continue;
        switch (it.kind) {
            case UiDrawItem::Kind::Rect:
                uiQuad(it.rect, it.color, it.cornerPx, 0, 0, 0, 0, 0, 0, 0);
                break;
            case UiDrawItem::Kind::Sprite: {
                GpuTexture* t = textureFor(f.uiSprites[i]);
                // An unknown sprite shows as its plain rectangle.
                if (!t)
                    uiQuad(it.rect, it.color, it.cornerPx, 0, 0, 0, 0, 0, 0, 0);
                else
                    uiQuad(it.rect, it.color, it.cornerPx, 1, 0, 1, 1, 0, t->id, 0);
                break;
            }
            case UiDrawItem::Kind::Text: {
                if (!fonts.available()) break;
                glyphQuads.clear();
                FontCache::TextEnd end;
                const GlyphAtlas* atlas = fonts.layout(it.text, it.rect, it.fontPx, it.align, it.bold,
                                                       glyphQuads, it.ellipsis, it.caret ? &end : nullptr);
                if (atlas) {
                    const GLuint tex = atlasTexture(*atlas);
                    for (const GlyphQuad& q : glyphQuads)
                        uiQuad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, it.color, 0, 2, q.u0, q.v1,
                               q.u1, q.v0, 0, tex);
                }
                if (it.caret) {
                    const float w = std::max(2.0f, it.fontPx * 0.08f);
                    uiQuad({end.x + w * 0.5f, end.bottom, w, end.top - end.bottom}, it.color, 0, 0, 0, 0,
                           0, 0, 0, 0);
                }
                break;
            }
        }
    }
    stats.uiItems = static_cast<int>(f.ui.size());
    if (uiVerts.empty()) return;
    const Screen s = f.screen;
    gl::Viewport(0, 0, s.width, s.height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(uiProg.id);
    gl::Uniform2f(uiScreen, static_cast<float>(s.width), static_cast<float>(s.height));
    gl::BindVertexArray(uiVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)),
                   uiVerts.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : uiBatches) {
        if (b.count == 0) continue;
        gl::ActiveTexture(GL_TEXTURE2);
        gl::BindTexture(GL_TEXTURE_2D, b.glyphs ? b.glyphs : whiteTex);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, b.sprite ? b.sprite : whiteTex);
        gl::DrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats.drawCalls;
        ++stats.uiBatches;
    }
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// The frame -----------------------------------------------------------------------------------

void GlRenderer::Impl::draw(const FrameData& f, GLuint target) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, f.screen.width, f.screen.height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // What no camera covers (the bars of a letterboxed view) is black.
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraState& cam : f.cameras) drawCamera(f, cam);
    drawUi(f);
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::Impl::present(const FrameData& f) {
    const int w = f.screen.width, h = f.screen.height;
    if (stillTarget.ensure(w, h)) stillValid = false;
    // Where the frame is drawn: the window, or with multisampling a target resolved into it.
    GLuint out = 0;
    if (msaa) {
        msFrame.ensure(w, h, msaa);
        out = msFrame.fbo;
    }

    // What changed lately, and the key of the still picture.
    const size_t n = f.records.size();
    std::vector<uint8_t> still(n, 0);
    Hasher key;
    key.add(w);
    key.add(h);
    for (const CameraState& c : f.cameras) {
        key.add(c.pixelRect);
        key.add(c.aspect);
        key.add(c.fieldOfView);
        key.add(c.nearClip);
        key.add(c.farClip);
        key.add(c.position);
        key.add(c.rotation);
        key.add(c.clearColor);
        key.add(c.clearsColor);
    }
    for (const LightState& l : f.lights) {
        key.add(l.kind);
        key.add(l.color);
        key.add(l.direction);
        key.add(l.castShadows);
        key.add(l.shadowStrength);
    }
    key.add(shadowValid);
    key.add(staticHash);
    float floorY = 1e30f;
    for (size_t i = 0; i < n; ++i) {
        const DrawRecord& r = f.records[i];
        Hasher rh;
        rh.add(r.mesh);
        rh.add(r.meshData->revision);
        rh.add(r.texture);
        rh.add(r.textureData ? r.textureData->revision : 0);
        rh.add(r.world);
        rh.add(r.color);
        rh.add(r.castShadows);
        rh.add(r.receiveShadows);
        rh.add(r.unlit);
        const CasterTrack& t = follow(recordTracks, r.owner, rh.h);
        // A mesh whose shadow is in the moving map is drawn with the moving part: the still
        // picture leaves that map out.
        still[i] = frameNo - t.changed >= kSettleFrames &&
                   !(r.castShadows && movingShadow &&
                     std::binary_search(movingCasters.begin(), movingCasters.end(), r.owner));
        if (still[i]) {
            key.add(i);
            key.add(r.owner);
            key.add(rh.h);
        }
        const Vec3 c(r.world * Vec4(r.mesh->centre, 1));
        // The lowest point of the record's box in the scene: a flat table's sphere would reach
        // far below it, and every moving shadow would be swept down to there.
        const Vec3 hs = r.mesh->halfSize;
        floorY =
            std::min(floorY, c.y - std::fabs(r.world[0][1]) * hs.x -
                                 std::fabs(r.world[1][1]) * hs.y - std::fabs(r.world[2][1]) * hs.z);
    }
    forgetUnseen(recordTracks);

    // While the view itself moves (the key changes frame after frame, as in a camera move),
    // a kept picture would be made only to be thrown away: the frame is drawn whole, and the
    // picture is made again once the key holds.
    const bool keyMoved = key.h != lastKey;
    lastKey = key.h;
    const bool remake = !stillValid || key.h != stillKey;
    // With nothing standing still (the first frames of a scene) there is nothing to keep.
    const bool nothingStill = std::find(still.begin(), still.end(), 1) == still.end();
    // (The copy program's one sampler reads unit 0, where a sampler uniform starts.)
    if (nothingStill || (remake && keyMoved && keyMovedLast) ||
        !lateReady(copyProg, kCopyVs, kCopyFs, "frames are drawn whole")) {
        stillValid = false;
        draw(f, out);
        if (msaa) resolveFrame();
        ++stats.wholeFrames;
        return;
    }
    keyMovedLast = keyMoved;
    if (remake) {
        if (msaa) msStill.ensure(w, h, msaa);
        gl::BindFramebuffer(GL_FRAMEBUFFER, msaa ? msStill.fbo : stillTarget.fbo);
        gl::Viewport(0, 0, w, h);
        gl::Disable(GL_SCISSOR_TEST);
        gl::DepthMask(GL_TRUE);
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const CameraState& cam : f.cameras) drawCamera(f, cam, &still, 1, nullptr, false);
        if (msaa) msStill.resolveInto(stillTarget.fbo);
        stillKey = key.h;
        stillValid = true;
        ++stats.stillPictures;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, out);
    gl::Viewport(0, 0, w, h);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(copyProg.p.id);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, stillTarget.colour);
    gl::BindVertexArray(uiVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    gl::BindTexture(GL_TEXTURE_2D, 0);

    // Where something moves: the moving meshes, the shadows they throw (swept along the light
    // down to the lowest mesh), the particles.
    Vec3 lightDir(0);
    bool shadowLight = false;
    for (const LightState& l : f.lights)
        if (l.kind == Light::Kind::Directional && l.castShadows) {
            lightDir = l.direction;
            shadowLight = true;
            break;
        }
    PixelBox dirty;
    for (const CameraState& cam : f.cameras) {
        const CameraGeom g = geometryOf(cam);
        if (!g.ok) continue;
        for (size_t i = 0; i < n; ++i) {
            if (still[i]) continue;
            const DrawRecord& r = f.records[i];
            const Vec3 c(r.world * Vec4(r.mesh->centre, 1));
            const float rad = r.mesh->radius * maxScaleOf(r.world);
            dirty.join(sphereBox(g, cam, c, rad));
            if (r.castShadows && shadowLight && shadowValid && lightDir.y < -0.05f) {
                // Along the light as far as a point within the bounding sphere's reach of the
                // ray can lie above the floor (with room for the filtered lookup): every spot
                // the shadow can fall on is then within the boxes joined.
                const float dy = -lightDir.y;
                const float reach = std::min((c.y - floorY + rad * 1.1f + 0.1f) / dy, 200.0f);
                constexpr int kSteps = 6;
                for (int k = 1; k <= kSteps; ++k)
                    dirty.join(sphereBox(
                        g, cam, c + lightDir * (reach * static_cast<float>(k) / kSteps), rad));
            }
        }
        for (const ParticleState& p : f.particles)
            dirty.join(sphereBox(g, cam, p.position, p.size * 0.75f));
    }
    dirty = dirty.meet({0, 0, w, h});
    if (!dirty.empty()) {
        // Drawn from scratch inside the rectangle, as the whole frame would be.
        gl::Viewport(0, 0, w, h);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
        gl::DepthMask(GL_TRUE);
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const CameraState& cam : f.cameras) drawCamera(f, cam, nullptr, 2, &dirty, true);
        stats.redrawnPixels = (dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0);
    }
    drawUi(f);
    gl::Disable(GL_SCISSOR_TEST);
    if (msaa) resolveFrame();
}

void GlRenderer::Impl::resolveFrame() {
    if (!msaaChecked)
        for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {
        }  // what came before is not the resolve's
    msFrame.resolveInto(0);
    if (msaaChecked) return;
    // A driver may refuse to resolve into the window (OpenGL ES wants the same format on both
    // sides): then frames are drawn with one sample from the next one on, and that is logged.
    msaaChecked = true;
    if (gl::GetError() == GL_NO_ERROR) return;
    lateErrors.push_back("smooth edges are off: the driver cannot resolve samples into the window");
    msaa = 0;
    msFrame.release();
    msStill.release();
    stillValid = false;
    force = true;
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(SdlWindow& window, std::string& error,
                                               const RendererOptions& options) {
    auto impl = std::make_unique<Impl>(window, options);
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::render(Engine& engine) {
    Impl& m = *impl_;
    m.window.makeCurrent();
    if (beforeDraw) beforeDraw(engine);
    if (!m.fontError.empty() && !m.fontErrorLogged) {
        engine.log().write(m.fontError);
        m.fontErrorLogged = true;
    }
    ++m.frameNo;
    m.stats = {};

    // Gather the frame, and a hash of everything in it that decides the picture.
    FrameData f;
    f.screen = engine.screen();
    Hasher h;
    h.add(f.screen.width);
    h.add(f.screen.height);

    std::vector<Camera*> cameras = engine.findComponents<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras) {
        const CameraState cs{c->pixelRect(),
                             c->aspect(),
                             c->fieldOfView,
                             c->nearClip,
                             c->farClip,
                             c->transform().position(),
                             c->transform().rotation(),
                             c->clearColor,
                             c->clearsColor};
        h.add(cs.pixelRect);
        h.add(cs.aspect);
        h.add(cs.fieldOfView);
        h.add(cs.nearClip);
        h.add(cs.farClip);
        h.add(cs.position);
        h.add(cs.rotation);
        h.add(cs.clearColor);
        h.add(cs.clearsColor);
        f.cameras.push_back(cs);
    }

    Vec3 shadowDir(0);
    bool shadowLight = false;
    for (Light* l : engine.findComponents<Light>()) {
        const LightState ls{l->kind, Vec3(l->color.r, l->color.g, l->color.b) * l->intensity,
                            glm::normalize(l->transform().forward()), l->castShadows,
                            std::clamp(l->shadowStrength, 0.0f, 1.0f)};
        h.add(ls.kind);
        h.add(ls.shadowStrength);
        h.add(ls.color);
        h.add(ls.direction);
        h.add(ls.castShadows);
        if (!shadowLight && ls.kind == Light::Kind::Directional && ls.castShadows) {
            shadowDir = ls.direction;
            shadowLight = true;
        }
        f.lights.push_back(ls);
    }

    Hasher shadowHash;
    shadowHash.add(shadowDir);
    for (MeshRenderer* r : engine.findComponents<MeshRenderer>()) {
        GpuMesh* gm = m.meshFor(r->mesh);
        if (!gm) continue;
        GpuTexture* gt = m.textureFor(r->texture);
        DrawRecord rec{r,
                       r->mesh,
                       r->texture,
                       gm,
                       r->mesh->distant ? m.meshFor(r->mesh->distant) : nullptr,
                       gt ? gt->id : m.whiteTex,
                       r->object().transform().localToWorld(),
                       r->color,
                       r->castShadows,
                       r->receiveShadows,
                       r->unlit,
                       r->color.a < 1 || (gt && gt->translucent)};
        h.add(rec.mesh);
        h.add(r->mesh->revision);
        h.add(rec.texture);
        h.add(r->texture ? r->texture->revision : 0);
        h.add(rec.world);
        h.add(rec.color);
        h.add(rec.castShadows);
        h.add(rec.receiveShadows);
        h.add(rec.unlit);
        if (rec.castShadows && !rec.translucent) {
            shadowHash.add(rec.mesh);
            shadowHash.add(r->mesh->revision);
            shadowHash.add(rec.world);
        }
        f.records.push_back(std::move(rec));
    }

    // Live particles move every frame: their frames are always drawn, so they need no hash.
    for (ParticleSystem* ps : engine.findComponents<ParticleSystem>())
        for (const auto& p : ps->particles()) {
            const float fade = p.life > 0 ? std::clamp(1 - p.age / p.life, 0.0f, 1.0f) : 0;
            f.particles.push_back(
                {p.position, {p.color.r, p.color.g, p.color.b, p.color.a * fade}, p.size});
        }

    f.ui = engine.ui().drawList();
    auto& sprites = engine.service<SpriteRegistry>();
    f.uiSprites.resize(f.ui.size());
    for (size_t i = 0; i < f.ui.size(); ++i) {
        const UiDrawItem& it = f.ui[i];
        h.add(it.kind);
        h.add(it.rect);
        h.add(it.color);
        h.add(it.sprite);
        h.add(it.text);
        h.add(it.fontPx);
        h.add(it.align);
        h.add(it.bold);
        h.add(it.cornerPx);
        h.add(it.ellipsis);
        h.add(it.caret);
        if (it.kind == UiDrawItem::Kind::Sprite) {
            f.uiSprites[i] = sprites.find(it.sprite);
            h.add(f.uiSprites[i].get());
            h.add(f.uiSprites[i] ? f.uiSprites[i]->revision : 0);
        }
    }

    const bool damaged = m.window.takeDamaged();
    if (f.screen.width <= 0 || f.screen.height <= 0 ||
        (!m.force && !damaged && f.particles.empty() && m.haveFrame && h.h == m.lastHash)) {
        m.lastDrawn = false;
        return;
    }
    if (m.inFlight) {
        gl::ClientWaitSync(m.inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        gl::DeleteSync(m.inFlight);
        m.inFlight = nullptr;
    }
    if (shadowLight)
        m.renderShadow(f.records, shadowDir, shadowHash.h);
    else
        m.shadowValid = false;
    m.present(f);
    for (const std::string& e : m.lateErrors) engine.log().write(e);
    m.lateErrors.clear();
    if (m.keepPresented) {
        m.presentedW = f.screen.width;
        m.presentedH = f.screen.height;
        m.presented.resize(static_cast<size_t>(m.presentedW) * static_cast<size_t>(m.presentedH) *
                           4);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl::ReadPixels(0, 0, m.presentedW, m.presentedH, GL_RGBA, GL_UNSIGNED_BYTE,
                       m.presented.data());
    }
    m.window.swap();
#ifndef __EMSCRIPTEN__
    // WebGL may not wait on a fence, and the browser paces the frames it composes itself.
    m.inFlight = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    m.last = std::move(f);
    m.haveFrame = true;
    m.lastHash = h.h;
    m.lastDrawn = true;
    m.force = false;
    if (m.frameNo % 120 == 0) m.evictUnused();
}

void GlRenderer::keepPresentedFrames(bool keep) {
    impl_->keepPresented = keep;
    if (!keep) impl_->presented.clear();
}

bool GlRenderer::presentedFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (impl_->presented.empty()) return false;
    rgba = impl_->presented;
    width = impl_->presentedW;
    height = impl_->presentedH;
    return true;
}

int GlRenderer::samples() const { return impl_->msaa; }

bool GlRenderer::lastFrameDrawn() const {
    return impl_->lastDrawn;
}
void GlRenderer::forceRedraw() {
    impl_->force = true;
}
const GlRenderer::FrameStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::finish() {
    gl::Finish();
}

std::string GlRenderer::describe() const {
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(gl::GetString(e));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

bool GlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height, int sizeFactor) {
    Impl& m = *impl_;
    if (!m.haveFrame) return false;
    m.window.makeCurrent();
    // The window's buffer cannot be read once presented, so the frame is drawn again, from
    // its own copy of the scene, into a target of its own. Only captures pay for this.
    const FrameStats kept = m.stats;
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const int longest = std::max({1, m.last.screen.width, m.last.screen.height});
    const int k = std::clamp(sizeFactor, 1, std::max(1, static_cast<int>(maxSize) / longest));
    const FrameData* f = &m.last;
    FrameData scaled;
    if (k > 1) {
        // Everything measured in screen pixels grows by the factor; the scene itself is the
        // same, seen through the same cameras.
        const float s = static_cast<float>(k);
        scaled = m.last;
        scaled.screen = {m.last.screen.width * k, m.last.screen.height * k};
        for (CameraState& c : scaled.cameras)
            c.pixelRect = {c.pixelRect.x * s, c.pixelRect.y * s, c.pixelRect.w * s,
                           c.pixelRect.h * s};
        for (UiDrawItem& it : scaled.ui) {
            it.rect = {it.rect.x * s, it.rect.y * s, it.rect.w * s, it.rect.h * s};
            it.fontPx *= s;
            it.cornerPx *= s;
        }
        f = &scaled;
    }
    width = f->screen.width;
    height = f->screen.height;
    m.frame.ensure(width, height);
    if (m.msaa) {
        m.msCapture.ensure(width, height, m.msaa);
        m.draw(*f, m.msCapture.fbo);
        m.msCapture.resolveInto(m.frame.fbo);
    } else {
        m.draw(*f, m.frame.fbo);
    }
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m.frame.fbo);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // A larger picture's target is not kept for the next capture: it is many times the
    // window's memory.
    if (k > 1) {
        m.frame.release();
        m.msCapture.release();
    }
    m.stats = kept;
    return gl::GetError() == GL_NO_ERROR;
}

bool GlRenderer::capture(const std::string& pngPath, int sizeFactor) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    captureError_.clear();
    if (!readFrame(rgba, w, h, sizeFactor)) {
        captureError_ = "the picture could not be read back from the driver";
        return false;
    }
    // GL rows run from the bottom up, PNG rows from the top down; a screenshot is opaque.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(rgba.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    rgba.data() + static_cast<size_t>(h - 1 - y) * row, row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // Encoded in memory and written here: stb's own file writer takes a write that failed (a
    // full disk) for a picture saved.
    std::vector<uint8_t> png;
    const auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(to)->insert(static_cast<std::vector<uint8_t>*>(to)->end(), bytes,
                                                       bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), static_cast<int>(row))) {
        captureError_ = "the picture could not be encoded";
        return false;
    }
    captureError_ = impl_->options.save(pngPath, png.data(), png.size());
    return captureError_.empty();
}

}  // namespace ludo
