// What the first frame of any shadowed, lit, textured 3D picture with text costs on this
// machine's OpenGL driver, apart from the game: bare_gl's window and context, then the least
// such a frame needs — a depth pass into a shadow map, one lit, textured triangle that looks
// the map up, one blended textured quad (a glyph) — each with its own small program, and the
// present. Prints the wall clock at its first present ("first present at N", microseconds since
// 1970) like bare_gl, and with -v the milliseconds each step took; -s leaves the shadow out,
// -t the text (each a first picture with less in it than the game's). bench/window_bench.sh
// runs it beside bare_gl and the game.
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    bool shadow = true, text = true;
    for (int i = 1; i < argc; ++i) {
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
    glDrawArrays(GL_TRIANGLES, 0, 3);
    step("lit draw");

    if (text) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(textProg);
        glUniform1i(glGetUniformLocation(textProg, "uGlyphs"), 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    step("text draw");

    SDL_GL_SwapWindow(window);
    std::printf("first present at %lld\n", wallUs());
    step("present");
    glFinish();
    step("finish");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
