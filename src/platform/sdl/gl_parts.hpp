#pragma once
// The OpenGL renderer's parts, each with one job: what the GPU holds (GpuStore: meshes,
// pictures, glyph atlases, programs), the shadow maps (ShadowPass), the kept picture of what
// stands still (StillPicture) and the interface's batched quads (InterfaceBatches). Only the
// renderer's own files include this.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/frame.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/gl_renderer.hpp"

namespace ludo::gl_parts {

using FrameStats = GlRenderer::FrameStats;

// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; only the
// header differs between the two.
extern const char* const kDesktopHeader;
extern const char* const kEsHeader;
extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kUiVs;
extern const char* const kUiFs;
extern const char* const kCopyVs;
extern const char* const kCopyFs;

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
    int sentSide = 0;  // the longer side of the largest level sent, when smaller than the picture
};

struct GpuAtlas {
    uint64_t revision = 0;
    GLuint id = 0;
    int w = 0, h = 0;
};

// A frame's mesh as the GPU holds it.
struct DrawRecord {
    const FrameMesh* src;  // owner, mesh data, transform, colour and flags
    GpuMesh* mesh;
    GpuMesh* distant;  // the mesh's simpler version, or null
    GLuint texture;
    bool translucent;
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

// Draws go only inside the box, or (null) anywhere.
inline void scissorTo(const PixelBox* clip) {
    if (clip) {
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
    } else {
        gl::Disable(GL_SCISSOR_TEST);
    }
}

CameraGeom geometryOf(const FrameCamera& cam);
// The window pixels a sphere (scene centre, radius) may cover in a camera: its bounding cube
// projected, a pixel of margin round it; the whole camera when it reaches behind the near
// plane.
PixelBox sphereBox(const CameraGeom& g, const FrameCamera& cam, Vec3 centre, float radius);
float maxScaleOf(const Mat4& m);

// A mesh (and a shadow caster) counts as standing still once it has not changed for this
// many frames.
constexpr uint64_t kSettleFrames = 30;

// A record followed from frame to frame by its owner: the hash of what it draws, and the
// frame that hash last changed.
struct CasterTrack {
    uint64_t hash = 0;
    uint64_t changed = 0;  // frame the hash last changed
    uint64_t seen = 0;
};
struct Tracks {
    std::unordered_map<const void*, CasterTrack> byOwner;
    // The owner's track, its `changed` moved to this frame when the hash differs from last time.
    CasterTrack& follow(const void* owner, uint64_t hash, uint64_t frameNo) {
        CasterTrack& t = byOwner[owner];
        if (t.seen == 0 || t.hash != hash) {
            t.hash = hash;
            t.changed = frameNo;
        }
        t.seen = frameNo;
        return t;
    }
    // Drops the tracks of owners not seen this frame.
    void forgetUnseen(uint64_t frameNo) {
        std::erase_if(byOwner, [&](const auto& kv) { return kv.second.seen != frameNo; });
    }
};

// An off-screen target: an RGBA8 colour texture (to be read back or drawn from) and a depth
// buffer unless it is only ever drawn into with the depth test off, made again when the size
// changes.
struct OffscreenTarget {
    bool withDepth = true;
    GLuint fbo = 0, colour = 0, depth = 0;
    int w = 0, h = 0;
    // True when the target was (re)made and holds nothing yet.
    bool ensure(int width, int height) {
        if (fbo && width == w && height == h) return false;
        if (!fbo) {
            gl::GenFramebuffers(1, &fbo);
            gl::GenTextures(1, &colour);
            if (withDepth) gl::GenRenderbuffers(1, &depth);
        }
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, colour);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        if (withDepth) {
            gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
            gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                        GL_RENDERBUFFER, depth);
        }
        w = width;
        h = height;
        return true;
    }
    void release() {
        gl::DeleteFramebuffers(1, &fbo);
        gl::DeleteTextures(1, &colour);
        if (depth) gl::DeleteRenderbuffers(1, &depth);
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
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    depth);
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

// What the parts share: the options, the frame's counters and number, and the failures
// that are logged after the frame.
struct Shared {
    RendererOptions options;
    bool gles = false;
    FrameStats stats;
    uint64_t frameNo = 0;
    int screenLongSide = 0;  // the window's longer side in pixels, as of the last frame
    std::vector<std::string> lateErrors;
};

// What the GPU holds: uploaded meshes, pictures and glyph atlases (kept while their data
// lives, and a few seconds after), the white texel untextured meshes sample, and the programs.
// Shaders and a program handed to the driver, whose status is not asked yet.
struct PendingProgram {
    GLuint vs = 0, fs = 0;
};

class GpuStore {
  public:
    explicit GpuStore(Shared& s) : s_(s) {}
    // Hands the programs every frame needs to the driver, without waiting for them: a browser
    // builds them in its graphics process meanwhile, until finishStart() asks how that went
    // (once; again it gives the first answer).
    void start();
    bool finishStart(std::string& error);
    void release();

    GpuMesh* meshFor(const std::shared_ptr<const Mesh>& m);
    GpuTexture* textureFor(const std::shared_ptr<const Texture>& t);
    // The longest side a picture is sent at: the window's, or the largest it can grow to.
    int pictureSideLimit() const;
    // Uploads what changed of the atlas (its changed rows, or all of it once it grew).
    GLuint atlasTexture(GlyphAtlas& a);
    void evictUnused();
    GLuint whiteTexture() const { return whiteTex_; }
    // A vertex array with nothing bound, for draws that make their vertices in the shader.
    GLuint emptyVertexArray() const { return emptyVao_; }

    struct MeshProgram {
        Program p;
        GLint model, normalMat, viewProj, shadowMat, color, ambient, lightCount, light0Dir,
            light0Color, light1Dir, light1Color, lit, shadowed, movingBox, shadowStrength;
        bool tried = false, ready = false;
        PendingProgram pending;
    };
    // Made when first needed (the first frame of a scene needs neither, and each program
    // costs the start a few milliseconds in a software driver). Without the copy program the
    // still picture is not kept and every frame is drawn whole; without the particle program
    // particles are left out. Either failure is logged once.
    struct LateProgram {
        Program p;
        bool tried = false, ready = false;
        PendingProgram pending;  // handed to the driver by submitLate(), not yet asked
    };
    MeshProgram meshProgs[2];  // [alphaTest]
    Program depthProg, uiProg;
    LateProgram particleProg, copyProg;
    GLint depthMvp = -1, particleProj = -1, uiScreen = -1;

    bool buildMeshProgram(int i, std::string& error);
    // Hands the late programs not made yet to the driver, without waiting; whoever needs one
    // first (prepareAhead(), a frame) then waits for it only as long as it is still building.
    void submitLate();
    // Whether the driver has built the program, where it says so without waiting for it
    // (KHR_parallel_shader_compile); true where it cannot.
    bool built(const Program& p) const;
    bool parallelCompile = false;
    void submitMeshProgram(int i);
    bool finishMeshProgram(int i, std::string& error);
    // A program made on its first use; false when it cannot be (`without` says what that
    // means, in the log).
    bool lateReady(LateProgram& lp, const char* vs, const char* fs, const char* without);
    bool compile(Program& p, const char* vs, const char* fs, std::string& error,
                 const char* defines = "");
    // compile() in two halves: the driver's work, then its outcome.
    void submit(Program& p, PendingProgram& pending, const char* vs, const char* fs,
                const char* defines = "");
    bool finish(Program& p, PendingProgram& pending, std::string& error);

  private:
    Shared& s_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<const GlyphAtlas*, GpuAtlas> atlases_;
    GLuint whiteTex_ = 0, emptyVao_ = 0;
    PendingProgram depthPending_, uiPending_;
    bool startChecked_ = false;
    std::string startError_;
};

// The shadow of the casters that have stood still for a while is kept in its own map
// (staticTex) and drawn again only when that set changes; the ones that moved lately go into
// a second map (shadowTex), and the meshes take the darker of the two. Most frames that move
// anything move the die or one piece, so the other pieces, the board and the table are not
// drawn again each frame. (Copying the still map into the moving one each frame would be
// simpler for the shader, but a depth copy is slow in software.)
class ShadowPass {
  public:
    ShadowPass(Shared& s, GpuStore& gpu) : s_(s), gpu_(gpu) {}
    bool init(std::string& error);
    void release();
    // Draws the maps again where the casters changed; `hash` covers every caster's mesh and
    // transform and the light's direction.
    void render(const std::vector<DrawRecord>& records, Vec3 lightDir, uint64_t hash);
    void invalidate() { valid_ = false; }
    // For the time between frames, after the first: makes the still map, and clears the
    // moving map inside an empty box (a software rasteriser draws such a clear as a quad, whose
    // shaders it then builds ahead of need).
    void prepareAhead();

    bool valid() const { return valid_; }
    bool movingShadow() const { return movingShadow_; }
    uint64_t stillHash() const { return staticHash_; }
    // Whether the owner's caster is drawn into the moving map this frame.
    bool movesNow(const void* owner) const {
        return movingShadow_ &&
               std::binary_search(movingCasters_.begin(), movingCasters_.end(), owner);
    }
    const Mat4& viewProj() const { return shadowViewProj_; }
    const Vec4& movingBox() const { return movingBox_; }
    GLuint stillMap() const { return noStill_ ? noStillTex_ : staticTex_; }
    GLuint movingMap() const { return shadowTex_ ? shadowTex_ : noStillTex_; }

  private:
    Shared& s_;
    GpuStore& gpu_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLuint staticFbo_ = 0, staticTex_ = 0;    // made for the first caster that stands still
    GLuint noStillTex_ = 0, noStillFbo_ = 0;  // what is looked up while none does
    bool noStill_ = true;
    bool movingShadow_ = false;  // shadowTex holds casters this frame
    uint64_t shadowHash_ = 0, staticHash_ = 0;
    bool valid_ = false, staticValid_ = false;
    Tracks casterTracks_;                     // hash: mesh, revision and world transform
    std::vector<const void*> movingCasters_;  // the owners drawn into shadowTex, sorted
    Mat4 shadowViewProj_{1};  // shadow-centre-relative scene space to shadow-map space
    Vec4 movingBox_{0};       // where the moving casters' shadows can fall, in map coordinates
};

// The picture of the meshes that stand still, as the cameras see them (no particles, no
// interface), kept between frames. A presented frame copies it to the window and draws again
// only the rectangle where something moves (the die and its shadow, a walking piece,
// particles), then the interface: while a die rolls, the other pieces, the board and the table
// cost nothing, and when only a label changes no mesh is drawn at all. A record counts as
// still once it has not changed for kSettleFrames frames; the picture is made again when the
// still set, a camera, a light, the still shadow or the size changes.
struct StillPicture {
    OffscreenTarget target;
    MultisampleTarget samples;  // drawn into first, with multisampling
    uint64_t key = 0;
    bool valid = false;
    uint64_t lastKey = 0;       // the picture's key in the last drawn frame
    bool keyMovedLast = false;  // and whether it had changed from the one before
    Tracks recordTracks;        // hash: everything of the record that decides its pixels
    // The last frame as presented, while nothing in the scene moves: the still picture with
    // the interface over it. A frame in which only some of the interface changed is drawn
    // into it only where that changed (the items' old and new places), and copied whole to
    // the window, whose own picture does not outlive a swap. Only copies and the interface
    // are drawn into it, with the depth test off.
    OffscreenTarget composed{.withDepth = false};
    bool composedValid = false;
    uint64_t composedKey = 0;  // the still picture's key it was made over
    std::vector<UiDrawItem> composedUi;
    std::vector<std::pair<const Texture*, uint64_t>> composedSprites;
    std::vector<PixelBox> composedBounds;
    void release() {
        target.release();
        samples.release();
        composed.release();
    }
};

// The interface drawn as quads in as few draws as the textures allow.
class InterfaceBatches {
  public:
    InterfaceBatches(Shared& s, GpuStore& gpu) : s_(s), gpu_(gpu) {}
    // A missing font is not an error: text is then not drawn, and fontError() says why.
    bool init(std::string& error);
    void release();
    // `black`, when given, are window boxes painted opaque black under the interface, in the
    // same draw.
    void draw(const FrameData& f, const std::vector<PixelBox>* black = nullptr);
    // draw() in two steps: the frame's quads made (the texts laid out), then drawn, only
    // inside `clip` when it is given.
    void prepare(const FrameData& f, bool bounds = false);
    void submit(const Screen& s, const PixelBox* clip = nullptr);
    // The window pixels each item of the last frame prepared with `bounds` covers (empty for
    // one that draws nothing), a pixel of margin round its quads.
    const std::vector<PixelBox>& itemBounds() const { return bounds_; }
    // Why text is not drawn, once; empty when it is, or once said.
    std::string takeFontError();

  private:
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
    void quad(const Rect& r, const Color& c, float radius, float kind, float u0, float v0, float u1,
              float v1, GLuint sprite, GLuint glyphs);
    void batchFor(GLuint sprite, GLuint glyphs);
    // The frame's quads and batches; every text's glyphs from `glyphs`, the atlas's texture.
    void build(const FrameData& f, GLuint glyphs, bool bounds);

    Shared& s_;
    GpuStore& gpu_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<UiVertex> verts_;
    std::vector<UiBatch> batches_;
    std::vector<GlyphQuad> glyphQuads_;
    std::vector<PixelBox> bounds_;
    const std::vector<PixelBox>* black_ = nullptr;  // draw()'s, while it builds
    FontCache fonts_;
    std::string fontError_;
    bool fontErrorSaid_ = false;
};

// A float attribute of n components at a byte offset into vertices of the given size.
inline void floatAttribute(GLuint i, GLint n, size_t stride, size_t offset) {
    gl::EnableVertexAttribArray(i);
    gl::VertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(offset));
}

}  // namespace ludo::gl_parts
