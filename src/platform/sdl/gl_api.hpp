/*
 * Keeps one list of OpenGL functions and expands it wherever they are needed: here into extern
 * pointers, in gl_api.cpp into their definitions and into the lookups of load(). A call such as
 * gl::BindTexture goes through a variable that is null until load() has filled it, so load() comes
 * first, with the context current, and again for a new context. Some pointers end up at counting
 * wrappers with the same signature, so callers do nothing extra to be counted; the totals gather
 * in one shared Counts.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded through SDL from whatever driver made the
// context (desktop GL 3.3 core or GL ES 3.0). Every one of them exists in both APIs with the
// same signature, so the renderer's calls are valid on either. Only the renderer includes this.
#ifdef __EMSCRIPTEN__
// WebGL 2 is OpenGL ES 3.0: the browser build takes the types and names from the ES header.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>
// The ES header's name for the entry points' calling convention.
#ifndef APIENTRY
#define APIENTRY GL_APIENTRY
#endif
#else
#include <GL/glcorearb.h>
#endif

#include <cstdint>
#include <string>

// Each entry gives the pointer type from the GL header and the function's name without its prefix;
// X is a macro defined just before an expansion and undefined after it. X(PFNGLCLEARPROC, Clear)
// becomes an extern declaration below, a null definition in gl_api.cpp, and there a lookup of
// "glClear", so the name must be spelt exactly as GL spells it. One new line here declares,
// defines and loads a function. load() gives up at the first entry that resolves to null, in this
// order, so keep to functions both APIs have.
#define LUDO_GL_FUNCTIONS(X)                                                             \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                             \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                               \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                         \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                       \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                         \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                           \
    X(PFNGLCLEARPROC, Clear)                                                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                   \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                             \
    X(PFNGLCREATESHADERPROC, CreateShader)                                               \
    X(PFNGLCULLFACEPROC, CullFace)                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                             \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                     \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                     \
    X(PFNGLDISABLEPROC, Disable)                                                         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                   \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                 \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                               \
    X(PFNGLENABLEPROC, Enable)                                                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                         \
    X(PFNGLFINISHPROC, Finish)                                                           \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                     \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                           \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                         \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                               \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                     \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                   \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                         \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                         \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                           \
    X(PFNGLGETERRORPROC, GetError)                                                       \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                 \
    X(PFNGLGETSTRINGPROC, GetString)                                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                 \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                   \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                 \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)           \
    X(PFNGLSCISSORPROC, Scissor)                                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                               \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                   \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                             \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                     \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                     \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                     \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                   \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                   \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                       \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                 \
    X(PFNGLVIEWPORTPROC, Viewport)

namespace ludo::gl {

// Only declares; the one definition of each pointer is in gl_api.cpp, so many files could include
// this without duplicate symbols. As these are variables and not functions, load() can change what
// they point at while the program runs.
#define LUDO_GL_DECLARE(type, name) extern type name;
// No semicolon follows because the macro supplies one after each declaration. Names such as Clear,
// Enable and Finish are common words, which the namespace keeps apart from others.
LUDO_GL_FUNCTIONS(LUDO_GL_DECLARE)
#undef LUDO_GL_DECLARE

// Loads every entry point of the current context; false with the first missing name.
bool load(std::string* missing);

// What the renderer asked of the driver since the start, counted where the calls go out: a
// program, a picture (on its unit) or a draw target bound in place of another, and draws.
struct Counts {
    // A bind counts only when it differs from the last one seen, while each DrawArrays or
    // DrawElements call counts whatever its size. Using program 3, 3 again and then 5 right after
    // a load adds 2 to programs. Pictures are compared per unit: right after a load, texture 7 on
    // unit 0 and then on unit 2 adds 2, and once more on unit 0 adds nothing. Binding 0 in place
    // of something else is a change too, and a framebuffer bound for reading alone adds nothing to
    // targets.
    uint64_t programs = 0, textures = 0, targets = 0, draws = 0;
};
// load() forgets the bindings but leaves these totals as they are, so the cost of one frame is the
// difference between two readings. The increments are plain, not atomic, so GL calls and readings
// belong on one thread.
extern Counts counts;

}  // namespace ludo::gl
