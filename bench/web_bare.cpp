// The floor under the browser build's measurements (bench/web_bench.mjs): SDL2 with a WebGL 2
// context on the game's own page, made as the game makes its window, that only clears and
// presents on the page's animation frames. It tells the page its frames as the game does.
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>

#include <cstdio>

// In src/platform/web/library_ludo.js, as for the game.
extern "C" void ludoFramesDone(double count);

namespace {

SDL_Window* window = nullptr;
double frames = 0;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.12f, 0.14f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    ludoFramesDone(++frames);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("Ludo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 0);
    // The first frame at once, as the game draws its own.
    frame();
    return 0;
}
