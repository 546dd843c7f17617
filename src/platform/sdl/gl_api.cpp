#include "platform/sdl/gl_api.hpp"

#include <SDL.h>

#include <string>

namespace ludo::gl {

#define LUDO_GL_DEFINE(type, name) type name = nullptr;
LUDO_GL_FUNCTIONS(LUDO_GL_DEFINE)
#undef LUDO_GL_DEFINE

bool load(std::string* missing) {
#define LUDO_GL_LOAD(type, name)                                      \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    LUDO_GL_FUNCTIONS(LUDO_GL_LOAD)
#undef LUDO_GL_LOAD
    return true;
}

}  // namespace ludo::gl
