// What the first frame of any shadowed, lit, textured 3D picture with text costs on this
// machine's OpenGL driver, apart from the game: bare_gl's window and context, then the least
// such a frame needs — a depth pass into a shadow map, one lit, textured triangle that looks
// the map up, one blended textured quad (a glyph) — each with its own small program, and the
// present. Prints the wall clock at its first present ("first present at N", microseconds since
// 1970) like bare_gl, and with -v the milliseconds each step took; -s leaves the shadow out,
// -t the text (each a first picture with less in it than the game's). With -g it adds what the
// game's own picture asks the driver to hold and do, and nothing of the game's code: the
// pictures it sends before its first frame, at their sizes and formats and with their smaller
// levels, before the first present; after it the pictures a match sends later (the die, icons),
// and its window-sized kept pictures each made and drawn into once (the still picture with its
// depth buffer, which the game makes and first draws into once the scene stands still, and the
// composed picture, made only then), and the window shown again from them.
// bench/window_bench.sh runs it beside bare_gl and the game.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench_gl.hpp"

namespace {

long long wallUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool verbose = false;
long long last = 0;
void step(const char* what) {
    const long long now = wallUs();
    if (verbose && last) std::fprintf(stderr, "%-10s %6.1f ms\n", what, (now - last) / 1000.0);
    last = now;
}

const char* kDepthVs =
    "layout(location = 0) in vec3 aPos;\n"
    "void main() { gl_Position = vec4(aPos, 1.0); }\n";
const char* kDepthFs = "out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
const char* kLitVs =
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "uniform vec3 uLight;\n"
    "out vec2 vUv; out vec3 vShadow; out float vLight;\n"
    "void main() {\n"
    "  vUv = aPos.xy * 0.5 + 0.5; vShadow = vec3(vUv, aPos.z * 0.5 + 0.5);\n"
    "  vLight = max(dot(aNormal, -uLight), 0.0);\n"
    "  gl_Position = vec4(aPos, 1.0);\n"
    "}\n";
const char* kLitFs =
    "in vec2 vUv; in vec3 vShadow; in float vLight;\n"
    "uniform sampler2D uTex; uniform sampler2DShadow uShadow;\n"
    "out vec4 c;\n"
    "void main() {\n"
    "  vec4 t = texture(uTex, vUv);\n"
    "  c = vec4(t.rgb * (0.3 + vLight * texture(uShadow, vShadow)), t.a);\n"
    "}\n";
const char* kTextVs =
    "layout(location = 0) in vec3 aPos;\n"
    "out vec2 vUv;\n"
    "void main() { vUv = aPos.xy * 0.5 + 0.5; gl_Position = vec4(aPos, 1.0); }\n";
const char* kTextFs =
    "in vec2 vUv; uniform sampler2D uGlyphs; out vec4 c;\n"
    "void main() { c = vec4(1.0, 1.0, 1.0, texture(uGlyphs, vUv).r); }\n";
// A kept picture onto another target of its size, as the game copies its own.
const char* kCopyVs =
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
const char* kCopyFs =
    "uniform sampler2D uPicture; out vec4 c;\n"
    "void main() { c = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0); }\n";

// A picture as the game sends it to the driver: the first level it sends and how many smaller
// ones follow it (each half the one before, down to 1 x 1), and how many of its rows go again
// in the same frame (the glyph atlas, whose first rows a later text of the first frame adds to).
struct Picture {
    const char* what;
    int width, height;
    GLenum format;  // GL_RGBA8 or, for the glyph atlas, GL_R8
    int smaller;
    int rowsAgain = 0;
};
// Read from the running game by bench/gl_uploads.sh (a Release build, 540 x 960 offscreen):
// what it sends before its first present (ludo --scene LudoGame --frames 1), in that order...
constexpr Picture kFirstPictures[] = {
    {"white", 2, 2, GL_RGBA8, 1},
    {"board", 1024, 1024, GL_RGBA8, 10},
    {"table", 512, 512, GL_RGBA8, 9},
    {"glyphs", 1024, 512, GL_R8, 0, 23},
};
constexpr size_t kBoard = 1, kGlyphAtlas = 3;
// ...and what a four-computer match of 600 frames (the run whose peak memory window_bench.sh
// measures) sends besides: the die and the icons.
constexpr Picture kLaterPictures[] = {
    {"die", 384, 256, GL_RGBA8, 8},  {"icon", 128, 128, GL_RGBA8, 7},
    {"icon", 128, 128, GL_RGBA8, 7}, {"icon", 128, 128, GL_RGBA8, 7},
    {"icon", 128, 128, GL_RGBA8, 7}, {"icon", 128, 128, GL_RGBA8, 7},
};

// Sends each picture the way the game's renderer does: the filter and the number of levels
// before the first level, so that the driver allocates the whole chain at once. The pixels
// come from one buffer the size of the largest level.
template <size_t N>
std::vector<GLuint> sendPictures(const Picture (&list)[N]) {
    size_t most = 0;
    for (const Picture& p : list)
        most = std::max(most, static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
    // Never written: a block this large is fresh zero pages, which the kernel maps to its one
    // shared page as they are read, so that the peak memory holds the driver's copies alone
    // and not this program's pixels (the game's own pixels are the game's cost).
    unsigned char* const pixels = static_cast<unsigned char*>(std::calloc(most, 1));
    std::vector<GLuint> textures(N);
    glGenTextures(static_cast<GLsizei>(N), textures.data());
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = 0; i < N; ++i) {
        const Picture& p = list[i];
        const GLenum layout = p.format == GL_R8 ? GL_RED : GL_RGBA;
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        p.smaller > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, p.smaller);
        int w = p.width, h = p.height;
        for (int level = 0; level <= p.smaller; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, p.format, w, h, 0, layout, GL_UNSIGNED_BYTE, pixels);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        if (p.rowsAgain > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 1, p.width, p.rowsAgain, layout, GL_UNSIGNED_BYTE,
                            pixels);
    }
    std::free(pixels);
    return textures;
}

// A window-sized target with an RGBA8 colour texture, and a depth buffer if asked for.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
};
Target makeTarget(int width, int height, bool withDepth) {
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.colour);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  t.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    bool shadow = true, text = true, game = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-g") == 0) game = true;
        if (std::strcmp(argv[i], "-v") == 0) verbose = true;
        if (std::strcmp(argv[i], "-s") == 0) shadow = false;
        if (std::strcmp(argv[i], "-t") == 0) text = false;
    }
    SDL_GLContext context = nullptr;
    SDL_Window* window = bench::openWindow(context);
    if (!window) return 1;
    step("window");

    const GLuint depthProg = shadow ? bench::program(kDepthVs, kDepthFs) : 0;
    const GLuint litProg = bench::program(kLitVs, kLitFs);
    const GLuint textProg = text ? bench::program(kTextVs, kTextFs) : 0;
    const GLuint copyProg = game ? bench::program(kCopyVs, kCopyFs) : 0;
    step("programs");

    // A triangle with normals, and a 64 x 64 texture (also used as the glyph coverage).
    const float tri[] = {-0.8f, -0.8f, 0.5f, 0,    1,    0,    0.8f, -0.8f, 0.5f,
                         0,     1,     0,    0.0f, 0.8f, 0.5f, 0,    1,     0};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLuint shadowTex = 0, shadowFbo = 0;
    glGenTextures(1, &shadowTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1024, 1024, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    step("buffers");

    // The game draws its first frame straight into the window (nothing stands still yet) and
    // makes its still picture's target after it.
    std::vector<GLuint> pictures;
    Target still, composed;
    int width = 0, height = 0;
    if (game) {
        pictures = sendPictures(kFirstPictures);
        step("pictures");
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
    auto bindPicture = [&](size_t i) {
        if (!game) return;  // the 64 x 64 texture stays on unit 0
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pictures[i]);
    };

    glViewport(0, 0, 1024, 1024);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (shadow) {
        glUseProgram(depthProg);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    step("depth draw");

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 540, 960);
    glClearColor(0.12f, 0.14f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(litProg);
    glUniform1i(glGetUniformLocation(litProg, "uTex"), 0);
    glUniform1i(glGetUniformLocation(litProg, "uShadow"), 1);
    glUniform3f(glGetUniformLocation(litProg, "uLight"), 0, -1, 0);
    bindPicture(kBoard);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    step("lit draw");

    auto drawText = [&] {
        if (!text) return;
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(textProg);
        glUniform1i(glGetUniformLocation(textProg, "uGlyphs"), 0);
        bindPicture(kGlyphAtlas);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    drawText();
    step("text draw");

    SDL_GL_SwapWindow(window);
    std::printf("first present at %lld\n", wallUs());
    step("present");

    if (game) {
        // What the game sends in later frames, then the frame of a scene that stands still: the
        // still picture drawn, the composed picture made of it and the text, the window shown
        // from that.
        sendPictures(kLaterPictures);
        step("pictures 2");
        still = makeTarget(width, height, true);
        step("still made");
        glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(litProg);
        bindPicture(kBoard);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        step("still draw");
        composed = makeTarget(width, height, false);
        glBindFramebuffer(GL_FRAMEBUFFER, composed.fbo);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(copyProg);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, still.colour);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        drawText();
        step("composed");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glUseProgram(copyProg);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, composed.colour);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        step("present 2");
    }
    glFinish();
    step("finish");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
