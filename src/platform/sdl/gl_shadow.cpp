#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/sdl/gl_parts.hpp"

namespace ludo::gl_parts {

namespace {

// A depth map of side x side texels compared as a shadow map looks it up, and the target that
// draws into it.
bool makeMap(GLuint& tex, GLuint& fbo, int side) {
    gl::GenTextures(1, &tex);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    // 16 bits resolve the light's 120 units of depth to 2 thousandths, well inside the shadow
    // bias, at half the memory of 24.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, side, side, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_SHORT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

}  // namespace

bool ShadowPass::init(std::string& error) {
    // The maps are made when first drawn into, or between frames after the first
    // (prepareAhead()); where one has nothing to shadow with (no caster stands still, none has
    // moved yet) the shaders look up one texel that shadows nothing, which a map cleared and
    // left empty would give all over.
    if (!makeMap(noStillTex_, noStillFbo_, 1)) {
        error = "shadow map framebuffer incomplete";
        return false;
    }
    // Cleared (to the farthest depth) as the still map is before its casters are drawn.
    gl::BindFramebuffer(GL_FRAMEBUFFER, noStillFbo_);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void ShadowPass::release() {
    gl::DeleteTextures(1, &shadowTex_);
    gl::DeleteFramebuffers(1, &shadowFbo_);
    gl::DeleteTextures(1, &staticTex_);
    gl::DeleteFramebuffers(1, &staticFbo_);
    gl::DeleteTextures(1, &noStillTex_);
    gl::DeleteFramebuffers(1, &noStillFbo_);
}

void ShadowPass::prepareAhead() {
    // Made like the stand-in, whose target was complete.
    const int sm = std::max(64, s_.options.shadowMapSize);
    if (!staticTex_) makeMap(staticTex_, staticFbo_, sm);
    if (!shadowTex_) makeMap(shadowTex_, shadowFbo_, sm);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 0, 0, 0);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Disable(GL_SCISSOR_TEST);
}

void ShadowPass::render(const std::vector<DrawRecord>& records, Vec3 lightDir, uint64_t hash) {
    s_.stats.shadowPass = true;
    const int sm = std::max(64, s_.options.shadowMapSize);
    const float ext = s_.options.shadowHalfExtent;
    const float dist = 60;
    // Light space is built about the shadow's centre, not the scene's origin.
    const Vec3 up = std::fabs(lightDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAtLH(-lightDir * dist, Vec3(0), up);
    const Mat4 proj = glm::orthoLH_NO(-ext, ext, -ext, ext, 0.5f, dist * 2);
    shadowViewProj_ = proj * view;
    // Casters are sorted again once the moving ones have all stood still long enough, so
    // that they join the still map and the moving one empties.
    bool settled = movingShadow_;
    for (const void* o : movingCasters_) {
        auto t = casterTracks_.byOwner.find(o);
        if (t != casterTracks_.byOwner.end() && s_.frameNo - t->second.changed < kSettleFrames)
            settled = false;
    }
    if (valid_ && hash == shadowHash_ && !settled) return;

    // Where nothing made the moving map between frames, the second frame drawn makes it.
    if (!shadowTex_ && valid_) makeMap(shadowTex_, shadowFbo_, sm);
    // A caster counts as still once its transform has not changed for kSettleFrames frames.
    const Vec3 centre = s_.options.shadowCentre;
    const float reach = ext * 1.5f + 1;
    struct Caster {
        const DrawRecord* r;
        Mat4 mvp;
    };
    std::vector<Caster> still, moving;
    Hasher stillHash;
    stillHash.add(lightDir);
    for (const DrawRecord& r : records) {
        if (!r.src->castShadows || r.translucent) continue;
        Hasher ch;
        ch.add(r.mesh);
        ch.add(r.src->mesh->revision);
        ch.add(r.src->world);
        const CasterTrack& t = casterTracks_.follow(r.src->owner, ch.h, s_.frameNo);
        Mat4 m = r.src->world;
        m[3] -= Vec4(centre, 0);
        const Vec3 c(m * Vec4(r.mesh->centre, 1));
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        // Only what can throw a shadow into the covered square is drawn.
        const Vec3 lc(view * Vec4(c, 1));
        const float rad = r.mesh->radius * scale;
        if (std::fabs(lc.x) - rad > reach || std::fabs(lc.y) - rad > reach) continue;
        // Until the moving map is made (between frames, after the first), the casters that
        // move are drawn with the still ones, into the still map, which is cleared whole: the
        // moving map is cleared only inside a box, which a software rasteriser draws as a quad
        // with shaders of its own. The lookups give the same shadow either way.
        if (s_.frameNo - t.changed < kSettleFrames && shadowTex_) {
            // In map coordinates, with a texel and a half of room for the filtered lookup.
            const float half = rad / ext * 0.5f + 1.5f / static_cast<float>(sm);
            const Vec2 uv = Vec2(lc.x, lc.y) / ext * 0.5f + 0.5f;
            movingBox_ = moving.empty()
                             ? Vec4(uv - half, uv + half)
                             : Vec4(glm::min(Vec2(movingBox_), uv - half),
                                    glm::max(Vec2(movingBox_.z, movingBox_.w), uv + half));
            moving.push_back({&r, shadowViewProj_ * m});
        } else {
            still.push_back({&r, shadowViewProj_ * m});
            stillHash.add(r.src->owner);
            stillHash.add(t.hash);
        }
    }
    casterTracks_.forgetUnseen(s_.frameNo);

    gl::Viewport(0, 0, sm, sm);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(gpu_.depthProg.id);
    auto drawCasters = [&](const std::vector<Caster>& list) {
        for (const Caster& k : list) {
            gl::UniformMatrix4fv(gpu_.depthMvp, 1, GL_FALSE, glm::value_ptr(k.mvp));
            const GpuMesh* gm = k.r->distant ? k.r->distant : k.r->mesh;
            gl::BindVertexArray(gm->vao);
            gl::DrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
            ++s_.stats.drawCalls;
            ++s_.stats.shadowCasters;
        }
    };
    if (!staticValid_ || stillHash.h != staticHash_) {
        // Made like the stand-in, whose target was complete (in a scene's first frame).
        if (!still.empty() && !staticTex_) makeMap(staticTex_, staticFbo_, sm);
        if (!still.empty()) {
            gl::BindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
            gl::Clear(GL_DEPTH_BUFFER_BIT);
            drawCasters(still);
        }
        noStill_ = still.empty();
        staticHash_ = stillHash.h;
        staticValid_ = true;
    }
    movingShadow_ = !moving.empty();
    movingCasters_.clear();
    for (const Caster& k : moving) movingCasters_.push_back(k.r->src->owner);
    std::sort(movingCasters_.begin(), movingCasters_.end());
    if (movingShadow_) {
        // The moving map is looked up only inside movingBox_: only that much of it is cleared
        // and drawn, which spares the rasteriser most of the map each frame.
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        const auto texel = [&](float u, bool up) {
            const float t = u * static_cast<float>(sm);
            return std::clamp(static_cast<int>(up ? std::ceil(t) : std::floor(t)) + (up ? 1 : -1),
                              0, sm);
        };
        const int x0 = texel(movingBox_.x, false), y0 = texel(movingBox_.y, false);
        const int x1 = texel(movingBox_.z, true), y1 = texel(movingBox_.w, true);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        drawCasters(moving);
        gl::Disable(GL_SCISSOR_TEST);
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    shadowHash_ = hash;
    valid_ = true;
}

}  // namespace ludo::gl_parts
