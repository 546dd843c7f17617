// What this machine's OpenGL driver charges the drawing thread for each kind of change between
// two draws, apart from the game: bare_gl's window, then frames of two tiny draws with one thing
// changed between them (or a round trip through a depth-only target, as a shadow map is drawn),
// timed in CPU time of the calling thread. A software rasteriser does all its state handling on
// that thread, so these figures, not triangle counts, set the cost of a game frame there.
//   bench/driver_costs [frames per case]   (default 400)
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "bench_gl.hpp"

namespace {

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// A small square near the window's corner, as a strip of four vertices.
const char* kVs =
    "void main() {\n"
    "  vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));\n"
    "  gl_Position = vec4(c * 0.1 - 0.5, 0.0, 1.0);\n"
    "}\n";
const char* kFsA =
    "uniform sampler2D t; out vec4 c;\n"
    "void main() { c = texture(t, gl_FragCoord.xy / 64.0); }\n";
const char* kFsB =
    "uniform sampler2D t; out vec4 c;\n"
    "void main() { c = texture(t, gl_FragCoord.xy / 32.0) * 0.5; }\n";

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
    // As the game does: four rasteriser threads on a machine of more than four cores.
    if (std::thread::hardware_concurrency() > 4) setenv("LP_NUM_THREADS", "4", 0);
    SDL_GLContext context = nullptr;
    SDL_Window* window = bench::openWindow(context);
    if (!window) return 1;

    const GLuint a = bench::program(kVs, kFsA), b = bench::program(kVs, kFsB);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    std::vector<unsigned char> pixels(64 * 64 * 4, 90);
    GLuint tex[2];
    glGenTextures(2, tex);
    for (GLuint t : tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    // Depth-only targets of two sizes, as shadow maps are.
    struct DepthTarget {
        GLuint fbo = 0, tex = 0;
        int size = 0;
    };
    DepthTarget targets[2] = {{0, 0, 1024}, {0, 0, 256}};
    for (DepthTarget& d : targets) {
        glGenFramebuffers(1, &d.fbo);
        glGenTextures(1, &d.tex);
        glBindTexture(GL_TEXTURE_2D, d.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, d.size, d.size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.tex, 0);
        glDrawBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLint unit = glGetUniformLocation(a, "t");
    auto draw = [] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); };
    auto roundTrip = [&](const DepthTarget& d) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
        glViewport(0, 0, d.size, d.size);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 64, 64);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 540, 960);
    };

    struct Case {
        const char* what;
        std::function<void()> between;  // after the first draw of a frame
    };
    const Case cases[] = {
        {"one draw a frame (the base)", [] {}},
        {"a second draw, nothing changed", [&] { draw(); }},
        {"a uniform set",
         [&] {
             glUniform1i(unit, 0);
             draw();
         }},
        {"another program",
         [&] {
             glUseProgram(b);
             draw();
         }},
        {"blending switched on",
         [&] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             draw();
         }},
        {"another texture",
         [&] {
             glBindTexture(GL_TEXTURE_2D, tex[1]);
             draw();
         }},
        {"a depth-only 1024 x 1024 target and back", [&] { roundTrip(targets[0]); }},
        {"a depth-only 256 x 256 target and back", [&] { roundTrip(targets[1]); }},
    };
    double base = 0;
    for (const Case& c : cases) {
        auto frame = [&] {
            glUseProgram(a);
            glBindTexture(GL_TEXTURE_2D, tex[0]);
            glDisable(GL_BLEND);
            draw();
            c.between();
            SDL_GL_SwapWindow(window);
        };
        for (int i = 0; i < 30; ++i) frame();  // the driver's shader variants are made here
        glFinish();
        const double t0 = threadMicros();
        for (int i = 0; i < frames; ++i) frame();
        const double perFrame = (threadMicros() - t0) / frames;
        glFinish();
        if (&c == &cases[0]) base = perFrame;
        // Each frame changes the state there and, at its start, back.
        std::printf("%-42s %7.1f us a frame, %+7.1f us over the base\n", c.what, perFrame,
                    perFrame - base);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
