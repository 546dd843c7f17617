# The browser build (emscripten): SDL2 and Bullet come from LUDO_WEB_DEPS, built for WebAssembly
# by scripts/build-web; GLM, fmt (header-only), nlohmann-json, CLI11 and stb are Debian's
# header-only packages, seen through a folder that holds links to those headers alone (the
# rest of /usr/include is the host's C library, which must not reach a WebAssembly build).
# The targets carry the native build's names, so the source folders are the same for both.
if(NOT LUDO_WEB_DEPS)
  message(FATAL_ERROR "LUDO_WEB_DEPS: the folder scripts/build-web installs SDL2 and Bullet into")
endif()

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir glm fmt nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${host_headers})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${host_headers})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(ludo_fmt INTERFACE)
target_link_libraries(ludo_fmt INTERFACE fmt::fmt)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${host_headers})

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${LUDO_WEB_DEPS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${LUDO_WEB_DEPS}/lib/libSDL2.a)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${LUDO_WEB_DEPS}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${LUDO_WEB_DEPS}/lib/libBulletDynamics.a ${LUDO_WEB_DEPS}/lib/libBulletCollision.a
  ${LUDO_WEB_DEPS}/lib/libLinearMath.a)
# WebGL 2 is linked by the program's flags.
add_library(OpenGL::GL INTERFACE IMPORTED)

# This emscripten's C++ library (libc++ 13) has coroutines only under std::experimental;
# web/compat gives them the standard names.
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/web/compat -Wno-deprecated-experimental-coroutine)

# Link-time optimisation across the game and Bullet (scripts/build-web compiles Bullet with
# -flto too): the browser's match about 5 % quicker and its WebAssembly 37 KB smaller, the
# same results (optimisation changes no floating-point rule here).
add_compile_options($<$<CONFIG:Release>:-flto>)
add_link_options($<$<CONFIG:Release>:-flto>)
