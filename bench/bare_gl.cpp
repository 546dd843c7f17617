// The floor under every frame measurement: an SDL2 window with the game's window options and
// an OpenGL 3.3 core context that only clears and presents. Runs the number of frames given as
// its first argument (default 600) and prints only the wall clock at its first present
// ("first present at N", microseconds since 1970); time the rest from outside. With a second
// argument S it runs for S seconds instead, at most 60 frames a second (as vsync would).
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench_gl.hpp"

int main(int argc, char** argv) {
    long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
    const double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : 0;
    if (seconds > 0) frames = 1L << 40;
    SDL_GLContext context = nullptr;
    SDL_Window* window = bench::openWindow(context);
    if (!window) return 1;
    bool running = true;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (long i = 0; i < frames && running; ++i) {
        if (seconds > 0) {
            const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
            if (now >= seconds) break;
            const double next = static_cast<double>(i) / 60.0;
            if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
        }
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        glClearColor(0.12f, 0.14f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (i == 0) {
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            std::printf("first present at %lld\n",
                        static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
        }
    }
    glFinish();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
