/*
 * Resolves each OpenGL function pointer by name through SDL, then swaps six of them for wrappers
 * that tally binds and draws before passing the call on unchanged. load() needs a current context
 * and must succeed before calls go through the pointers, which start null. The wrappers share the
 * last-bound records at file scope, so the tallies hold only for binds made through these
 * pointers.
 */
#include "platform/sdl/gl_api.hpp"

#include <SDL.h>

#include <string>
#include <utility>

namespace ludo::gl {

#define LUDO_GL_DEFINE(type, name) type name = nullptr;
LUDO_GL_FUNCTIONS(LUDO_GL_DEFINE)
#undef LUDO_GL_DEFINE

Counts counts;

namespace {

// The driver's own entry points behind the counted ones, and what each last bound.
PFNGLUSEPROGRAMPROC driverUseProgram = nullptr;
PFNGLACTIVETEXTUREPROC driverActiveTexture = nullptr;
PFNGLBINDTEXTUREPROC driverBindTexture = nullptr;
PFNGLBINDFRAMEBUFFERPROC driverBindFramebuffer = nullptr;
PFNGLDRAWARRAYSPROC driverDrawArrays = nullptr;
PFNGLDRAWELEMENTSPROC driverDrawElements = nullptr;
// All bits set stands for no known binding; 0 would not do, since binding 0 is a real call that
// unbinds.
constexpr GLuint kUnknown = ~GLuint{0};
GLuint boundProgram = kUnknown, boundTarget = kUnknown;
GLuint activeUnit = 0;
GLuint boundTextures[32];

void APIENTRY countedUseProgram(GLuint program) {
    if (program != boundProgram) ++counts.programs;
    boundProgram = program;
    driverUseProgram(program);
}
void APIENTRY countedActiveTexture(GLenum unit) {
    // GL_TEXTURE0 + 3 gives 3; the remainder keeps the index inside boundTextures.
    activeUnit = (unit - GL_TEXTURE0) % 32;
    driverActiveTexture(unit);
}
void APIENTRY countedBindTexture(GLenum target, GLuint texture) {
    if (texture != boundTextures[activeUnit]) ++counts.textures;
    boundTextures[activeUnit] = texture;
    driverBindTexture(target, texture);
}
void APIENTRY countedBindFramebuffer(GLenum target, GLuint framebuffer) {
    // GL_FRAMEBUFFER sets both the draw and the read binding, so only a bind for reading alone
    // leaves the draw target as it was.
    if (target != GL_READ_FRAMEBUFFER) {
        if (framebuffer != boundTarget) ++counts.targets;
        boundTarget = framebuffer;
    }
    driverBindFramebuffer(target, framebuffer);
}
void APIENTRY countedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++counts.draws;
    driverDrawArrays(mode, first, count);
}
void APIENTRY countedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++counts.draws;
    driverDrawElements(mode, count, type, indices);
}

}  // namespace

bool load(std::string* missing) {
#define LUDO_GL_LOAD(type, name)                                      \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    LUDO_GL_FUNCTIONS(LUDO_GL_LOAD)
#undef LUDO_GL_LOAD
    // A new context binds nothing yet that we know of.
    boundProgram = boundTarget = kUnknown;
    activeUnit = 0;
    for (GLuint& t : boundTextures) t = kUnknown;
    // The expansion above has just stored the driver's own pointers again, so a second load wraps
    // the new context's functions and not the wrappers themselves.
    if (UseProgram != countedUseProgram) {
        driverUseProgram = std::exchange(UseProgram, countedUseProgram);
        driverActiveTexture = std::exchange(ActiveTexture, countedActiveTexture);
        driverBindTexture = std::exchange(BindTexture, countedBindTexture);
        driverBindFramebuffer = std::exchange(BindFramebuffer, countedBindFramebuffer);
        driverDrawArrays = std::exchange(DrawArrays, countedDrawArrays);
        driverDrawElements = std::exchange(DrawElements, countedDrawElements);
    }
    return true;
}

}  // namespace ludo::gl
