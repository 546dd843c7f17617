#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/sdl/gl_parts.hpp"

namespace ludo::gl_parts {

// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; only this
// header differs between the two.
const char* const kDesktopHeader = "#version 330 core\n";
const char* const kEsHeader =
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
const char* const kMeshVs = R"(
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

const char* const kMeshFs = R"(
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

const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

const char* const kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const kParticleVs = R"(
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

const char* const kParticleFs = R"(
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

const char* const kUiVs = R"(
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
const char* const kUiFs = R"(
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
const char* const kCopyVs = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* const kCopyFs = R"(
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0); }
)";

namespace {
// How a picture is sampled, set before its first level arrives. A software rasteriser builds
// a shader's code anew for every combination of filters, wrapping and level count it samples
// with, at the first draw that meets it: pictures that share these share that code.
void setSampling(bool mipmaps, bool mirrored, GLint maxLevel) {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = mirrored ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

bool sameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void GpuStore::start() {
    // The program for translucent meshes waits for the first of them: most frames, the first
    // among them, have none.
    submitMeshProgram(0);
    submit(depthProg, depthPending_, kDepthVs, kDepthFs);
    submit(uiProg, uiPending_, kUiVs, kUiFs);

    // What an untextured mesh samples: white wherever and however it is read, so it is made
    // like the board's picture (two levels, sampled as a mipmapped picture that is not
    // mirrored), and the meshes with and without a picture draw with the same code.
    const uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    gl::GenTextures(1, &whiteTex_);
    gl::BindTexture(GL_TEXTURE_2D, whiteTex_);
    setSampling(true, false, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::GenVertexArrays(1, &emptyVao_);
}

bool GpuStore::finishStart(std::string& error) {
    // The error is told once.
    if (startChecked_) return startError_.empty();
    startChecked_ = true;
    if (!finishMeshProgram(0, startError_) || !finish(depthProg, depthPending_, startError_) ||
        !finish(uiProg, uiPending_, startError_)) {
        error = startError_;
        return false;
    }
    depthMvp = depthProg.loc("uMvp");
    uiScreen = uiProg.loc("uScreen");
    gl::UseProgram(uiProg.id);
    gl::Uniform1i(uiProg.loc("uSprite"), 0);
    gl::Uniform1i(uiProg.loc("uGlyphs"), 2);
    return true;
}

void GpuStore::release() {
    for (auto& [k, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    for (auto& [k, a] : atlases_) gl::DeleteTextures(1, &a.id);
    meshes_.clear();
    textures_.clear();
    atlases_.clear();
    gl::DeleteTextures(1, &whiteTex_);
    gl::DeleteVertexArrays(1, &emptyVao_);
    for (Program* p : {&depthProg, &particleProg.p, &uiProg, &copyProg.p}) gl::DeleteProgram(p->id);
    for (MeshProgram& mp : meshProgs) gl::DeleteProgram(mp.p.id);
}

void GpuStore::submit(Program& p, PendingProgram& pending, const char* vs, const char* fs,
                      const char* defines) {
    const char* header = s_.gles ? kEsHeader : kDesktopHeader;
    auto stage = [&](GLenum type, const char* body) {
        GLuint sh = gl::CreateShader(type);
        const char* parts[] = {header, defines, body};
        gl::ShaderSource(sh, 3, parts, nullptr);
        gl::CompileShader(sh);
        return sh;
    };
    pending.vs = stage(GL_VERTEX_SHADER, vs);
    pending.fs = stage(GL_FRAGMENT_SHADER, fs);
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, pending.vs);
    gl::AttachShader(p.id, pending.fs);
    gl::LinkProgram(p.id);
}

bool GpuStore::finish(Program& p, PendingProgram& pending, std::string& error) {
    GLint ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A stage that did not compile says more than the link does.
        char log[2048] = {};
        for (GLuint sh : {pending.vs, pending.fs}) {
            GLint compiled = 0;
            gl::GetShaderiv(sh, GL_COMPILE_STATUS, &compiled);
            if (!compiled) {
                gl::GetShaderInfoLog(sh, sizeof log, nullptr, log);
                error = std::string("shader: ") + log;
                break;
            }
        }
        if (error.empty()) {
            gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
            error = std::string("program: ") + log;
        }
    }
    gl::DeleteShader(pending.vs);
    gl::DeleteShader(pending.fs);
    pending = {};
    return ok != 0;
}

bool GpuStore::compile(Program& p, const char* vs, const char* fs, std::string& error,
                       const char* defines) {
    PendingProgram pending;
    submit(p, pending, vs, fs, defines);
    return finish(p, pending, error);
}

void GpuStore::submitMeshProgram(int i) {
    const char* variants[2] = {"", "#define ALPHA_TEST\n"};
    MeshProgram& mp = meshProgs[i];
    submit(mp.p, mp.pending, kMeshVs, kMeshFs, variants[i]);
}

bool GpuStore::buildMeshProgram(int i, std::string& error) {
    if (!meshProgs[i].pending.vs) submitMeshProgram(i);
    return finishMeshProgram(i, error);
}

void GpuStore::submitLate() {
    if (!copyProg.tried && !copyProg.pending.vs)
        submit(copyProg.p, copyProg.pending, kCopyVs, kCopyFs);
    if (!particleProg.tried && !particleProg.pending.vs)
        submit(particleProg.p, particleProg.pending, kParticleVs, kParticleFs);
    if (!meshProgs[1].tried && !meshProgs[1].pending.vs) submitMeshProgram(1);
}

bool GpuStore::built(const Program& p) const {
    constexpr GLenum kCompletionStatus = 0x91B1;  // GL_COMPLETION_STATUS_KHR
    if (!parallelCompile) return true;
    GLint done = 0;
    gl::GetProgramiv(p.id, kCompletionStatus, &done);
    return done != 0;
}

bool GpuStore::finishMeshProgram(int i, std::string& error) {
    MeshProgram& mp = meshProgs[i];
    mp.tried = true;
    if (!finish(mp.p, mp.pending, error)) return false;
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

bool GpuStore::lateReady(LateProgram& lp, const char* vs, const char* fs, const char* without) {
    if (!lp.tried) {
        lp.tried = true;
        std::string error;
        if (!lp.pending.vs) submit(lp.p, lp.pending, vs, fs);
        lp.ready = finish(lp.p, lp.pending, error);
        if (!lp.ready) s_.lateErrors.push_back(std::string(without) + ": " + error);
    }
    return lp.ready;
}

GpuMesh* GpuStore::meshFor(const std::shared_ptr<const Mesh>& m) {
    if (!m || m->indices.empty() || m->vertices.empty()) return nullptr;
    GpuMesh& g = meshes_[m.get()];
    g.lastUsed = s_.frameNo;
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
    ++s_.stats.uploads;
    return &g;
}

int GpuStore::pictureSideLimit() const {
    return std::max(s_.screenLongSide, s_.options.largestWindowSide);
}

GpuTexture* GpuStore::textureFor(const std::shared_ptr<const Texture>& t) {
    if (!t) return nullptr;
    if (auto it = textures_.find(t.get()); it != textures_.end()) {
        GpuTexture& g = it->second;
        // A picture sent smaller than it is goes again, whole enough, once the window has
        // grown past what was sent, if its pixels are still here.
        const bool grown = g.sentSide > 0 && pictureSideLimit() > g.sentSide && !t->pixels.empty();
        if (g.id && g.revision == t->revision && sameOwner(g.owner, t) && !grown) {
            g.lastUsed = s_.frameNo;
            return &g;
        }
    }
    if (t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4)
        return nullptr;
    GpuTexture& g = textures_[t.get()];
    g.lastUsed = s_.frameNo;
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
    // A mipmapped picture larger than the window is sent from its first level that fits: a
    // view can show no more of it than the window has pixels.
    const int limit = pictureSideLimit();
    size_t skip = 0;
    while (limit > 0 && skip < levels.size() &&
           std::max(t->width >> skip, t->height >> skip) > limit)
        ++skip;
    g.sentSide = skip == 0 ? 0 : std::max(t->width >> skip, t->height >> skip);
    // The filter and the number of levels are set before the first level arrives, so that the
    // driver allocates the whole chain at once instead of the first level alone, then the
    // chain, holding both until the next draw.
    setSampling(t->mipmaps, t->mirroredRepeat, static_cast<GLint>(levels.size() - skip));
    int lw = t->width, lh = t->height;
    for (size_t level = 0; level < skip; ++level) {
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
    }
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   skip == 0 ? t->pixels.data() : levels[skip - 1].data());
    for (size_t level = skip; level < levels.size(); ++level) {
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
        gl::TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level - skip + 1), GL_RGBA8, lw, lh, 0,
                       GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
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
    ++s_.stats.uploads;
    // The pictures are made mutable and handed out as const; the option says nothing else
    // will read these pixels.
    if (s_.options.releaseUploadedPixels) {
        auto& mine = const_cast<Texture&>(*t);
        std::vector<uint8_t>().swap(mine.pixels);
        std::vector<std::vector<uint8_t>>().swap(mine.mipLevels);
    }
    return &g;
}

GLuint GpuStore::atlasTexture(GlyphAtlas& a) {
    GpuAtlas& g = atlases_[&a];
    if (g.id && g.revision == a.revision) return g.id;
    const bool fresh = !g.id;
    if (fresh) gl::GenTextures(1, &g.id);
    gl::ActiveTexture(GL_TEXTURE2);
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    if (fresh || g.w != a.width || g.h != a.height) {
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                       a.pixels.data());
        g.w = a.width;
        g.h = a.height;
    } else if (a.dirtyBottom > a.dirtyTop) {
        // Only the rows new glyphs went into.
        gl::TexSubImage2D(
            GL_TEXTURE_2D, 0, 0, a.dirtyTop, a.width, a.dirtyBottom - a.dirtyTop, GL_RED,
            GL_UNSIGNED_BYTE,
            a.pixels.data() + static_cast<size_t>(a.dirtyTop) * static_cast<size_t>(a.width));
    }
    a.dirtyTop = a.dirtyBottom = 0;
    if (fresh) {
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl::ActiveTexture(GL_TEXTURE0);
    g.revision = a.revision;
    ++s_.stats.uploads;
    return g.id;
}

void GpuStore::evictUnused() {
    // Uploads whose data has gone stay a few seconds, in case the same data comes back.
    constexpr uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired() && s_.frameNo - it->second.lastUsed > kKeepFrames) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired() && s_.frameNo - it->second.lastUsed > kKeepFrames) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ludo::gl_parts
