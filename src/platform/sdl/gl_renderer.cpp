#include "platform/sdl/gl_renderer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <stb/stb_image_write.h>

#include "platform/every_frame.hpp"
#include "platform/os.hpp"
#include "platform/sdl/gl_parts.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/services.hpp"

namespace ludo {

namespace gl_parts {

CameraGeom geometryOf(const FrameCamera& cam) {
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
PixelBox sphereBox(const CameraGeom& g, const FrameCamera& cam, Vec3 centre, float radius) {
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

// The screen's size, the cameras and the lights: what decides every pixel of a frame.
void addViewAndLights(Hasher& h, const FrameData& f) {
    h.add(f.screen.width);
    h.add(f.screen.height);
    for (const FrameCamera& c : f.cameras) {
        h.add(c.pixelRect);
        h.add(c.aspect);
        h.add(c.fieldOfView);
        h.add(c.nearClip);
        h.add(c.farClip);
        h.add(c.position);
        h.add(c.rotation);
        h.add(c.clearColor);
        h.add(c.clearsColor);
    }
    for (const FrameLight& l : f.lights) {
        h.add(l.kind);
        h.add(l.color);
        h.add(l.direction);
        h.add(l.castShadows);
        h.add(l.shadowStrength);
    }
}

}  // namespace gl_parts

using namespace gl_parts;

struct GlRenderer::Impl {
    SdlWindow& window;
    Shared s;
    GpuStore gpu{s};
    ShadowPass shadow{s, gpu};
    StillPicture still;
    InterfaceBatches ui{s, gpu};

    // With multisampling, frames and the still picture are drawn into these first.
    int msaa = 0;
    bool msaaChecked = false;
    MultisampleTarget msFrame, msCapture;
    void resolveFrame();  // the multisampled frame into the window

    // Captures draw the last frame again into this target and read it back; presented frames
    // go straight to the window.
    OffscreenTarget frame;
    FrameData last;                                // the last presented frame
    std::vector<DrawRecord> lastRecords, records;  // its meshes as the GPU holds them; this frame's
    bool haveFrame = false;
    bool lateSubmitted = false;      // the late programs are with the driver (prepareAhead())
    bool boxClearsPrepared = false;  // prepareAhead() has made its clears inside a box
    std::vector<uint8_t> standing_;  // per record of a presented frame: whether it stands still
    std::vector<PixelBox> bars_;     // draw()'s: what its one camera does not cover

    GLuint particleVao = 0, particleVbo = 0;
    std::vector<ParticleVertex> particleVerts;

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

    Impl(SdlWindow& w, const RendererOptions& o) : window(w) {
        s.options = o;
        s.gles = w.gles();
    }
    ~Impl();

    bool init(std::string& error);
    // The frame's meshes on the GPU (uploaded where new or changed), into `records`.
    void resolve(const FrameData& f);
    // A hash of everything in the frame that decides the picture, and of the shadow casters.
    uint64_t pictureHash(const FrameData& f, uint64_t& casters) const;

    void draw(const FrameData& f, const std::vector<DrawRecord>& records, GLuint target);
    void present(const FrameData& f, const std::vector<DrawRecord>& records);
    // The whole of a picture (a texture of the window's size) drawn into a target, or only
    // inside `clip`.
    void copyPicture(GLuint picture, GLuint target, int w, int h, const PixelBox* clip);
    // Where the interface differs from the composed picture's: the old and new places of every
    // item that changed, came or went.
    PixelBox changedInterface(const FrameData& f) const;
    // Draws a camera's view. `pick`, when given, says which records (by index) to draw;
    // `maxShadow` 1 leaves the moving casters' shadow out; `clip`, when given, is the only
    // window rectangle to draw into (records wholly outside it are skipped).
    void drawCamera(const FrameData& f, const std::vector<DrawRecord>& records,
                    const FrameCamera& cam, const std::vector<uint8_t>* pick = nullptr,
                    int maxShadow = 2, const PixelBox* clip = nullptr, bool particles = true,
                    bool clears = true);
};

GlRenderer::Impl::~Impl() {
    window.makeCurrent();
    if (inFlight) gl::DeleteSync(inFlight);
    gpu.release();
    shadow.release();
    still.release();
    ui.release();
    frame.release();
    msFrame.release();
    msCapture.release();
    gl::DeleteVertexArrays(1, &particleVao);
    gl::DeleteBuffers(1, &particleVbo);
}

bool GlRenderer::Impl::init(std::string& error) {
    std::string missing;
    if (!gl::load(&missing)) {
        error = "OpenGL function missing: " + missing;
        return false;
    }
    gpu.start();
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);

    // Smooth edges where the driver affords them: a software rasteriser pays for every sample.
    {
        int want = s.options.samples;
        if (want < 0)
            if (const char* env = std::getenv("LUDO_SAMPLES")) want = std::atoi(env);
        if (want < 0) {
            std::string name = s.options.driverName;
            if (const auto* r = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
                r && name.empty())
                name = r;
            for (auto& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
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
            gl::GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, s.gles ? GL_BACK : kBackLeft,
                                                    GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
            if (gl::GetError() == GL_NO_ERROR && alpha == 0) msFrame.format = GL_RGB8;
        }
    }

#ifdef __EMSCRIPTEN__
    // The browser then says whether a program is built without waiting for it (built()).
    gpu.parallelCompile = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                            "KHR_parallel_shader_compile");
#endif
    if (!shadow.init(error) || !ui.init(error)) return false;

    gl::GenVertexArrays(1, &particleVao);
    gl::GenBuffers(1, &particleVbo);
    gl::BindVertexArray(particleVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    floatAttribute(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, x));
    floatAttribute(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, cx));
    floatAttribute(2, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, r));
    gl::BindVertexArray(0);

    if (!s.options.checkProgramsLater && !gpu.finishStart(error)) return false;
    if (gl::GetError() != GL_NO_ERROR) {
        error = "OpenGL error while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::Impl::resolve(const FrameData& f) {
    records.clear();
    for (const FrameMesh& fm : f.meshes) {
        GpuMesh* gm = gpu.meshFor(fm.mesh);
        if (!gm) continue;
        GpuTexture* gt = gpu.textureFor(fm.texture);
        records.push_back({&fm, gm, fm.mesh->distant ? gpu.meshFor(fm.mesh->distant) : nullptr,
                           gt ? gt->id : gpu.whiteTexture(),
                           fm.color.a < 1 || (gt && gt->translucent)});
    }
}

namespace {

// What a drawn mesh looks like, for the hashes that tell whether a picture changed.
void addLook(Hasher& h, const DrawRecord& r) {
    h.add(r.mesh);
    h.add(r.src->mesh->revision);
    h.add(r.texture);
    h.add(r.src->texture ? r.src->texture->revision : 0);
    h.add(r.src->world);
    h.add(r.src->color);
    h.add(r.src->castShadows);
    h.add(r.src->receiveShadows);
    h.add(r.src->unlit);
}

}  // namespace

uint64_t GlRenderer::Impl::pictureHash(const FrameData& f, uint64_t& casters) const {
    Hasher h;
    addViewAndLights(h, f);
    Hasher shadowHash;
    const FrameLight* sl = f.shadowLight();
    shadowHash.add(sl ? sl->direction : Vec3(0));
    for (const DrawRecord& r : records) {
        addLook(h, r);
        if (r.src->castShadows && !r.translucent) {
            shadowHash.add(r.mesh);
            shadowHash.add(r.src->mesh->revision);
            shadowHash.add(r.src->world);
        }
    }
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
            h.add(f.uiSprites[i].get());
            h.add(f.uiSprites[i] ? f.uiSprites[i]->revision : 0);
        }
    }
    casters = shadowHash.h;
    return h.h;
}

// Cameras -------------------------------------------------------------------------------------

void GlRenderer::Impl::drawCamera(const FrameData& f, const std::vector<DrawRecord>& records,
                                  const FrameCamera& cam, const std::vector<uint8_t>* pick,
                                  int maxShadow, const PixelBox* clip, bool particles,
                                  bool clears) {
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
    if (clears) gl::Clear(clear);

    const float fovY = g.fovY;
    const Mat4& proj = g.proj;
    const Vec3 camPos = g.camPos;
    const glm::mat3& toView = g.toView;
    const Mat4& viewProj = g.viewProj;

    // Lights: the shadow caster first, since the shader shadows light 0 only.
    Vec3 ambient(0);
    bool anyAmbient = false;
    std::vector<const FrameLight*> dirs;
    for (const FrameLight& l : f.lights) {
        if (l.kind == Light::Kind::Ambient) {
            ambient += l.color;
            anyAmbient = true;
        } else {
            dirs.push_back(&l);
        }
    }
    auto caster =
        std::find_if(dirs.begin(), dirs.end(), [](const FrameLight* l) { return l->castShadows; });
    const bool shadows = caster != dirs.end() && shadow.valid();
    if (caster != dirs.end()) std::rotate(dirs.begin(), caster, caster + 1);
    if (dirs.size() > 2) dirs.resize(2);
    if (!anyAmbient) {
        ambient = dirs.empty() ? Vec3(1)
                               : Vec3(s.options.defaultAmbient.r, s.options.defaultAmbient.g,
                                      s.options.defaultAmbient.b);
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
        shadowMat =
            bias * shadow.viewProj() * glm::translate(Mat4(1), camPos - s.options.shadowCentre);
    }

    if (!gpu.meshProgs[1].tried && std::any_of(records.begin(), records.end(),
                                               [](const DrawRecord& r) { return r.translucent; })) {
        std::string error;
        if (!gpu.buildMeshProgram(1, error))
            s.lateErrors.push_back("translucent meshes are not drawn: " + error);
    }
    // The translucent meshes' program only where there are some; the opaque one last, as the
    // draws begin with it.
    const bool translucent = std::any_of(records.begin(), records.end(),
                                         [](const DrawRecord& r) { return r.translucent; });
    for (int i : {1, 0}) {
        GpuStore::MeshProgram& mp = gpu.meshProgs[i];
        if (!mp.ready || (i == 1 && !translucent)) continue;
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
        gl::Uniform4fv(mp.movingBox, 1, glm::value_ptr(shadow.movingBox()));
    }
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadow.stillMap());
    gl::ActiveTexture(GL_TEXTURE3);
    gl::BindTexture(GL_TEXTURE_2D, shadow.movingMap());
    gl::ActiveTexture(GL_TEXTURE0);
    const GLint shadowMode = !shadows ? 0 : std::min(shadow.movingShadow() ? 2 : 1, maxShadow);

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
    visible.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const DrawRecord& r = records[i];
        if (pick && !(*pick)[i]) continue;
        Mat4 m = r.src->world;
        m[3] -= Vec4(camPos, 0);
        const Vec3 c = toView * Vec3(m * Vec4(r.mesh->centre, 1));
        const float rad = r.mesh->radius * maxScaleOf(m);
        if (clip && sphereBox(g, cam, Vec3(r.src->world * Vec4(r.mesh->centre, 1)), rad)
                        .meet(area)
                        .empty()) {
            ++s.stats.meshesCulled;
            continue;
        }
        const bool outside = c.z + rad < cam.nearClip || c.z - rad > cam.farClip ||
                             (std::fabs(c.x) - c.z * tx) * nx > rad ||
                             (std::fabs(c.y) - c.z * ty) * ny > rad;
        if (outside) {
            ++s.stats.meshesCulled;
            continue;
        }
        const GpuMesh* gm = r.mesh;
        if (r.distant && c.z > cam.nearClip &&
            rad / (c.z * ty) * static_cast<float>(g.vh) < r.src->mesh->distantBelowPx)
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
        if (r.translucent && !gpu.meshProgs[1].ready) break;  // they come last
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
        const Color& col = r.src->color;
        const float color[4] = {col.r, col.g, col.b, col.a};
        const GpuStore::MeshProgram& mp = gpu.meshProgs[r.translucent ? 1 : 0];
        if (mp.p.id != program) {
            gl::UseProgram(mp.p.id);
            program = mp.p.id;
        }
        gl::UniformMatrix4fv(mp.model, 1, GL_FALSE, glm::value_ptr(v.model));
        gl::UniformMatrix3fv(mp.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        gl::Uniform4fv(mp.color, 1, color);
        gl::Uniform1i(mp.lit, r.src->unlit ? 0 : 1);
        gl::Uniform1i(mp.shadowed, r.src->receiveShadows ? shadowMode : 0);
        if (r.texture != bound) {
            gl::BindTexture(GL_TEXTURE_2D, r.texture);
            bound = r.texture;
        }
        gl::BindVertexArray(v.mesh->vao);
        gl::DrawElements(GL_TRIANGLES, v.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++s.stats.drawCalls;
        ++s.stats.meshesDrawn;
        if (v.mesh != r.mesh) ++s.stats.distantMeshes;
    }
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);

    // Particles: camera-facing quads built in view space, added onto what is behind them.
    particleVerts.clear();
    for (const FrameParticle& p : f.particles) {
        if (!particles) break;
        const Vec3 c = toView * (p.position - camPos);
        if (c.z < cam.nearClip) continue;
        const float h = p.size * 0.5f;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : corners)
            particleVerts.push_back({c.x + k[0] * h, c.y + k[1] * h, c.z, k[0], k[1], p.color.r,
                                     p.color.g, p.color.b, p.color.a});
        ++s.stats.particles;
    }
    if (!particleVerts.empty() &&
        gpu.lateReady(gpu.particleProg, kParticleVs, kParticleFs, "particles are not drawn")) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        gl::DepthMask(GL_FALSE);
        gl::UseProgram(gpu.particleProg.p.id);
        if (gpu.particleProj < 0) gpu.particleProj = gpu.particleProg.p.loc("uProj");
        gl::UniformMatrix4fv(gpu.particleProj, 1, GL_FALSE, glm::value_ptr(proj));
        gl::BindVertexArray(particleVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
        gl::BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                       particleVerts.data(), GL_STREAM_DRAW);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
        ++s.stats.drawCalls;
        gl::DepthMask(GL_TRUE);
    }
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// The frame -----------------------------------------------------------------------------------

void GlRenderer::Impl::draw(const FrameData& f, const std::vector<DrawRecord>& records,
                            GLuint target) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, f.screen.width, f.screen.height);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // What no camera covers (the bars of a letterboxed view) is black. A software rasteriser
    // clears inside a box by drawing a quad, with shaders of its own to build at the first
    // frame: a single camera that clears to a colour has the whole target cleared to it
    // instead, clears nothing itself, and its bars are painted black under the interface,
    // with the interface's own program.
    const FrameCamera* only =
        f.cameras.size() == 1 && f.cameras[0].clearsColor ? &f.cameras[0] : nullptr;
    PixelBox inside;
    if (only) {
        const CameraGeom g = geometryOf(*only);
        inside = g.ok ? g.scissor.meet({0, 0, f.screen.width, f.screen.height}) : PixelBox{};
        if (inside.empty()) only = nullptr;
    }
    const Color clear = only ? only->clearColor : Color{0, 0, 0, 1};
    gl::ClearColor(clear.r, clear.g, clear.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const FrameCamera& cam : f.cameras)
        drawCamera(f, records, cam, nullptr, 2, nullptr, true, !only);
    bars_.clear();
    if (only) {
        const int w = f.screen.width, h = f.screen.height;
        bars_ = {{0, 0, w, inside.y0},
                 {0, inside.y1, w, h},
                 {0, inside.y0, inside.x0, inside.y1},
                 {inside.x1, inside.y0, w, inside.y1}};
    }
    ui.draw(f, &bars_);
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::Impl::present(const FrameData& f, const std::vector<DrawRecord>& records) {
    const int w = f.screen.width, h = f.screen.height;
    // Where the frame is drawn: the window, or with multisampling a target resolved into it.
    GLuint out = 0;
    if (msaa) {
        msFrame.ensure(w, h, msaa);
        out = msFrame.fbo;
    }

    // What changed lately, and the key of the still picture.
    const size_t n = records.size();
    std::vector<uint8_t>& standing = standing_;
    standing.assign(n, 0);
    Hasher key;
    addViewAndLights(key, f);
    key.add(shadow.valid());
    key.add(shadow.stillHash());
    float floorY = 1e30f;
    for (size_t i = 0; i < n; ++i) {
        const DrawRecord& r = records[i];
        Hasher rh;
        addLook(rh, r);
        const CasterTrack& t = still.recordTracks.follow(r.src->owner, rh.h, s.frameNo);
        // A mesh whose shadow is in the moving map is drawn with the moving part: the still
        // picture leaves that map out.
        standing[i] = s.frameNo - t.changed >= kSettleFrames &&
                      !(r.src->castShadows && shadow.movesNow(r.src->owner));
        if (standing[i]) {
            key.add(i);
            key.add(r.src->owner);
            key.add(rh.h);
        }
        const Vec3 c(r.src->world * Vec4(r.mesh->centre, 1));
        // The lowest point of the record's box in the scene: a flat table's sphere would reach
        // far below it, and every moving shadow would be swept down to there.
        const Vec3 hs = r.mesh->halfSize;
        floorY = std::min(floorY, c.y - std::fabs(r.src->world[0][1]) * hs.x -
                                      std::fabs(r.src->world[1][1]) * hs.y -
                                      std::fabs(r.src->world[2][1]) * hs.z);
    }
    still.recordTracks.forgetUnseen(s.frameNo);

    // While the view itself moves (the key changes frame after frame, as in a camera move),
    // a kept picture would be made only to be thrown away: the frame is drawn whole, and the
    // picture is made again once the key holds.
    const bool keyMoved = key.h != still.lastKey;
    still.lastKey = key.h;
    bool remake = !still.valid || key.h != still.key;
    // With nothing standing still (the first frames of a scene) there is nothing to keep.
    const bool nothingStill = std::find(standing.begin(), standing.end(), 1) == standing.end();
    // (The copy program's one sampler reads unit 0, where a sampler uniform starts.)
    if (nothingStill || (remake && keyMoved && still.keyMovedLast) ||
        !gpu.lateReady(gpu.copyProg, kCopyVs, kCopyFs, "frames are drawn whole")) {
        still.valid = false;
        still.composedValid = false;
        draw(f, records, out);
        if (msaa) resolveFrame();
        ++s.stats.wholeFrames;
        return;
    }
    // Made only now, when first drawn into: a first frame, drawn whole, does not wait for it.
    if (still.target.ensure(w, h)) {
        still.valid = false;
        remake = true;
    }
    still.keyMovedLast = keyMoved;
    if (remake) {
        if (msaa) still.samples.ensure(w, h, msaa);
        gl::BindFramebuffer(GL_FRAMEBUFFER, msaa ? still.samples.fbo : still.target.fbo);
        gl::Viewport(0, 0, w, h);
        gl::Disable(GL_SCISSOR_TEST);
        gl::DepthMask(GL_TRUE);
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const FrameCamera& cam : f.cameras)
            drawCamera(f, records, cam, &standing, 1, nullptr, false);
        if (msaa) still.samples.resolveInto(still.target.fbo);
        still.key = key.h;
        still.valid = true;
        still.composedValid = false;
        ++s.stats.stillPictures;
    }
    // Where something moves: the moving meshes, the shadows they throw (swept along the light
    // down to the lowest mesh), the particles.
    Vec3 lightDir(0);
    bool shadowLight = false;
    for (const FrameLight& l : f.lights)
        if (l.kind == Light::Kind::Directional && l.castShadows) {
            lightDir = l.direction;
            shadowLight = true;
            break;
        }
    PixelBox dirty;
    for (const FrameCamera& cam : f.cameras) {
        const CameraGeom g = geometryOf(cam);
        if (!g.ok) continue;
        for (size_t i = 0; i < n; ++i) {
            if (standing[i]) continue;
            const DrawRecord& r = records[i];
            const Vec3 c(r.src->world * Vec4(r.mesh->centre, 1));
            const float rad = r.mesh->radius * maxScaleOf(r.src->world);
            dirty.join(sphereBox(g, cam, c, rad));
            if (r.src->castShadows && shadowLight && shadow.valid() && lightDir.y < -0.05f) {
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
        for (const FrameParticle& p : f.particles)
            dirty.join(sphereBox(g, cam, p.position, p.size * 0.75f));
    }
    dirty = dirty.meet({0, 0, w, h});

    // With nothing in the scene moving (and no samples to resolve), the frame is drawn into the
    // composed picture, and there only where the interface changed since the last one.
    const bool compose = !msaa && dirty.empty();
    ui.prepare(f, compose);
    PixelBox area{0, 0, w, h};
    GLuint target = out;
    if (compose) {
        if (still.composed.ensure(w, h) || still.composedKey != still.key)
            still.composedValid = false;
        if (still.composedValid) area = changedInterface(f).meet(area);
        target = still.composed.fbo;
    } else {
        still.composedValid = false;
    }
    if (!area.empty()) {
        copyPicture(still.target.colour, target, w, h, &area);
        if (!dirty.empty()) {
            // Drawn from scratch inside the rectangle, as the whole frame would be.
            gl::Viewport(0, 0, w, h);
            gl::Enable(GL_SCISSOR_TEST);
            gl::Scissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
            gl::DepthMask(GL_TRUE);
            gl::ClearColor(0, 0, 0, 1);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (const FrameCamera& cam : f.cameras)
                drawCamera(f, records, cam, nullptr, 2, &dirty, true);
            s.stats.redrawnPixels = (dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0);
        }
        ui.submit(f.screen, compose ? &area : nullptr);
        if (compose) s.stats.redrawnPixels = (area.x1 - area.x0) * (area.y1 - area.y0);
    }
    gl::Disable(GL_SCISSOR_TEST);
    if (compose) {
        copyPicture(still.composed.colour, out, w, h, nullptr);
        still.composedValid = true;
        still.composedKey = still.key;
        still.composedUi = f.ui;
        still.composedSprites.clear();
        for (const auto& t : f.uiSprites)
            still.composedSprites.emplace_back(t.get(), t ? t->revision : 0);
        still.composedBounds = ui.itemBounds();
    }
    if (msaa) resolveFrame();
}

void GlRenderer::Impl::copyPicture(GLuint picture, GLuint target, int w, int h,
                                   const PixelBox* clip) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, w, h);
    scissorTo(clip);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(gpu.copyProg.p.id);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, picture);
    gl::BindVertexArray(gpu.emptyVertexArray());
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++s.stats.drawCalls;
    // The picture stays bound: every draw that samples unit 0 binds its own first.
}

PixelBox GlRenderer::Impl::changedInterface(const FrameData& f) const {
    const auto same = [](const UiDrawItem& a, const UiDrawItem& b) {
        return a.kind == b.kind && a.rect == b.rect && a.color == b.color && a.sprite == b.sprite &&
               a.text == b.text && a.fontPx == b.fontPx && a.align == b.align && a.bold == b.bold &&
               a.cornerPx == b.cornerPx && a.ellipsis == b.ellipsis && a.caret == b.caret;
    };
    const std::vector<UiDrawItem>& before = still.composedUi;
    const std::vector<PixelBox>& now = ui.itemBounds();
    PixelBox changed;
    for (size_t i = 0; i < std::max(before.size(), f.ui.size()); ++i) {
        if (i < before.size() && i < f.ui.size() && same(before[i], f.ui[i]) &&
            still.composedSprites[i] ==
                std::pair<const Texture*, uint64_t>(f.uiSprites[i].get(),
                                                    f.uiSprites[i] ? f.uiSprites[i]->revision : 0))
            continue;
        if (i < before.size()) changed.join(still.composedBounds[i]);
        if (i < f.ui.size()) changed.join(now[i]);
    }
    return changed;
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
    s.lateErrors.push_back(
        "smooth edges are off: the driver cannot resolve samples into the window");
    msaa = 0;
    msFrame.release();
    still.samples.release();
    still.valid = false;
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

bool GlRenderer::programsReady(std::string& error) {
    impl_->window.makeCurrent();
    return impl_->gpu.finishStart(error);
}

void GlRenderer::render(const FrameData& f, Log& log) {
    Impl& m = *impl_;
    m.window.makeCurrent();
    if (std::string e = m.ui.takeFontError(); !e.empty()) log.write(e);
    if (std::string e; !m.gpu.finishStart(e)) {
        if (!e.empty()) log.write("nothing is drawn: " + e);  // the first time only
        m.lastDrawn = false;
        return;
    }
    ++m.s.frameNo;
    m.s.screenLongSide = std::max(f.screen.width, f.screen.height);
    m.s.stats = {};
    const gl::Counts before = gl::counts;
    const auto counted = [&m, &before] {
        GlRenderer::FrameStats& st = m.s.stats;
        st.driverDraws = static_cast<int>(gl::counts.draws - before.draws);
        st.programChanges = static_cast<int>(gl::counts.programs - before.programs);
        st.textureChanges = static_cast<int>(gl::counts.textures - before.textures);
        st.targetChanges = static_cast<int>(gl::counts.targets - before.targets);
    };

    m.resolve(f);
    uint64_t casters = 0;
    const uint64_t hash = m.pictureHash(f, casters);
    const bool damaged = m.window.takeDamaged();
    if (f.screen.width <= 0 || f.screen.height <= 0 ||
        (!m.force && !damaged && f.particles.empty() && m.haveFrame && hash == m.lastHash)) {
        m.lastDrawn = false;
        return;
    }
    if (m.inFlight) {
        gl::ClientWaitSync(m.inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        gl::DeleteSync(m.inFlight);
        m.inFlight = nullptr;
    }
    if (const FrameLight* sl = f.shadowLight())
        m.shadow.render(m.records, sl->direction, casters);
    else
        m.shadow.invalidate();
    m.present(f, m.records);
    for (const std::string& e : m.s.lateErrors) log.write(e);
    m.s.lateErrors.clear();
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
    // The frame is kept for captures, its records pointing into the copy.
    m.last = f;
    std::swap(m.lastRecords, m.records);
    for (DrawRecord& r : m.lastRecords)
        r.src = &m.last.meshes[static_cast<size_t>(r.src - f.meshes.data())];
    m.haveFrame = true;
    m.lastHash = hash;
    m.lastDrawn = true;
    m.force = false;
    if (m.s.frameNo % 120 == 0) m.gpu.evictUnused();
    counted();
}

LUDO_EVERY_FRAME void GlRenderer::unchanged() {
    // Counted as a frame all the same: what stands still settles by frames.
    ++impl_->s.frameNo;
    impl_->s.stats = {};
    impl_->lastDrawn = false;
}

LUDO_EVERY_FRAME bool GlRenderer::wantsFrame() const {
    const Impl& m = *impl_;
    return m.force || !m.haveFrame || m.window.damaged();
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

int GlRenderer::samples() const {
    return impl_->msaa;
}

bool GlRenderer::prepareAhead() {
    Impl& m = *impl_;
    if (!m.haveFrame) return true;
    GpuStore& gpu = m.gpu;
    const bool copy = !gpu.copyProg.tried, particles = !gpu.particleProg.tried;
    if (m.boxClearsPrepared && !copy && !particles && gpu.meshProgs[1].tried) return false;
    m.window.makeCurrent();
    // The first frame clears only whole targets and makes no target it does not draw into:
    // the still shadow map and picture, and the clears inside a box that later frames make
    // (the moving shadow's, a camera's over the still picture and the window), come first,
    // with the programs handed over.
    if (!m.boxClearsPrepared) {
        m.boxClearsPrepared = true;
        m.shadow.prepareAhead();
        if (m.still.target.ensure(m.last.screen.width, m.last.screen.height)) m.still.valid = false;
        for (GLuint target : {m.still.target.fbo, m.msaa ? m.msFrame.fbo : 0u}) {
            gl::BindFramebuffer(GL_FRAMEBUFFER, target);
            gl::Enable(GL_SCISSOR_TEST);
            gl::Scissor(0, 0, 0, 0);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl::Disable(GL_SCISSOR_TEST);
        }
        if (!copy && !particles && gpu.meshProgs[1].tried) return false;
    }
    // All handed to the driver at once, then each made in a later call once the driver has
    // built it: a browser builds them in its graphics process, and asking before would wait.
    if (!m.lateSubmitted) {
        m.lateSubmitted = true;
        gpu.submitLate();
        return true;
    }
    if (!gpu.built(copy ? gpu.copyProg.p : particles ? gpu.particleProg.p : gpu.meshProgs[1].p))
        return true;
    // The copy is drawn as a frame draws it, from the still picture's target, which is
    // therefore made here if no frame has made it yet.
    if (copy && m.still.target.ensure(m.last.screen.width, m.last.screen.height))
        m.still.valid = false;
    // Each drawn as a frame draws it, into a scissor box that holds no pixel.
    GLuint out = 0;
    if (m.msaa) out = m.msFrame.fbo;
    gl::BindFramebuffer(GL_FRAMEBUFFER, out);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 0, 0, 0);
    gl::BindVertexArray(gpu.emptyVertexArray());
    if (copy) {
        if (gpu.lateReady(gpu.copyProg, kCopyVs, kCopyFs, "frames are drawn whole")) {
            gl::Disable(GL_DEPTH_TEST);
            gl::Disable(GL_BLEND);
            gl::Disable(GL_CULL_FACE);
            gl::UseProgram(gpu.copyProg.p.id);
            gl::ActiveTexture(GL_TEXTURE0);
            gl::BindTexture(GL_TEXTURE_2D, m.still.target.colour);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            gl::BindTexture(GL_TEXTURE_2D, 0);
        }
    } else if (particles) {
        if (gpu.lateReady(gpu.particleProg, kParticleVs, kParticleFs, "particles are not drawn")) {
            gl::Enable(GL_DEPTH_TEST);
            gl::Enable(GL_BLEND);
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            gl::DepthMask(GL_FALSE);
            gl::UseProgram(gpu.particleProg.p.id);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            gl::DepthMask(GL_TRUE);
            gl::Disable(GL_BLEND);
            gl::Disable(GL_DEPTH_TEST);  // as a frame leaves it
        }
    } else {
        std::string error;
        if (!gpu.buildMeshProgram(1, error))
            m.s.lateErrors.push_back("translucent meshes are not drawn: " + error);
    }
    gl::Disable(GL_SCISSOR_TEST);
    gl::UseProgram(0);
    gl::BindVertexArray(0);
    return true;
}

LUDO_EVERY_FRAME bool GlRenderer::lastFrameDrawn() const {
    return impl_->lastDrawn;
}
void GlRenderer::forceRedraw() {
    impl_->force = true;
}
const GlRenderer::FrameStats& GlRenderer::stats() const {
    return impl_->s.stats;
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
    const FrameStats kept = m.s.stats;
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
        for (FrameCamera& c : scaled.cameras)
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
        m.draw(*f, m.lastRecords, m.msCapture.fbo);
        m.msCapture.resolveInto(m.frame.fbo);
    } else {
        m.draw(*f, m.lastRecords, m.frame.fbo);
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
    m.s.stats = kept;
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
        static_cast<std::vector<uint8_t>*>(to)->insert(
            static_cast<std::vector<uint8_t>*>(to)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), static_cast<int>(row))) {
        captureError_ = "the picture could not be encoded";
        return false;
    }
    captureError_ = impl_->s.options.save(pngPath, png.data(), png.size());
    return captureError_.empty();
}

}  // namespace ludo
