# Bullet for the native build. Debian's own source of Bullet (scripts/install-deps unpacks it
# into build-deps/bullet) is compiled here once per build folder as three static libraries, the
# ones the game links: a physics step runs some tenth faster than through Debian's shared
# libraries (no calls through the PLT, inlined into the game where a Release build links with
# link-time optimisation). Without that source the game links Debian's shared libraries.
#
# The numbers must stay those of Debian's build, bit for bit: single precision as Debian's
# libbullet-dev (pkg-config gives no BT_USE_DOUBLE_PRECISION), no fast-math, and no contraction
# of a multiply and an add into one rounding, whatever instruction set a compiler is told of.
set(LUDO_BULLET_SOURCE "${CMAKE_SOURCE_DIR}/build-deps/bullet" CACHE PATH
    "Bullet's source folder, compiled for the game; empty or missing: Debian's shared libraries")

# Profile-guided optimisation (scripts/build-pgo): "generate" builds a game that writes where
# its time goes into LUDO_PROFILE_DIR, "use" builds one laid out and inlined by those counts.
# Both the game and the Bullet compiled here; neither changes a number the code computes.
set(LUDO_PROFILE "" CACHE STRING "Profile-guided optimisation: empty, generate or use")
set(LUDO_PROFILE_DIR "${CMAKE_BINARY_DIR}/profile" CACHE PATH "Where the profile is written and read")
set(ludo_profile_flags "")
if(LUDO_PROFILE STREQUAL "generate")
  set(ludo_profile_flags -fprofile-generate -fprofile-update=single -fprofile-dir=${LUDO_PROFILE_DIR})
elseif(LUDO_PROFILE STREQUAL "use")
  # Code the training did not run (the window, the menu's corners) is optimised as usual.
  set(ludo_profile_flags -fprofile-use -fprofile-partial-training -Wno-missing-profile
      -fprofile-dir=${LUDO_PROFILE_DIR})
elseif(NOT LUDO_PROFILE STREQUAL "")
  message(FATAL_ERROR "LUDO_PROFILE: empty, generate or use, not '${LUDO_PROFILE}'")
endif()
add_compile_options(${ludo_profile_flags})
add_link_options(${ludo_profile_flags})

if(LUDO_BULLET_SOURCE AND EXISTS "${LUDO_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  include(ExternalProject)
  set(bullet_dir ${CMAKE_BINARY_DIR}/bullet)
  set(bullet_libs
    ${bullet_dir}/src/BulletDynamics/libBulletDynamics.a
    ${bullet_dir}/src/BulletCollision/libBulletCollision.a
    ${bullet_dir}/src/LinearMath/libLinearMath.a)
  set(bullet_flags -ffp-contract=off -ffunction-sections -fdata-sections ${ludo_profile_flags})
  # Objects that carry both the compiled code and the compiler's own form: a program linked
  # with link-time optimisation inlines Bullet into the game, any other links the code as is.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release")
    list(APPEND bullet_flags -flto=auto -ffat-lto-objects)
  endif()
  list(JOIN bullet_flags " " bullet_flags)
  set(bullet_targets BulletDynamics BulletCollision LinearMath)
  # Through make's own variable the inner build shares the outer one's jobs (-jN).
  if(CMAKE_GENERATOR MATCHES "Make")
    set(bullet_build $(MAKE) ${bullet_targets})
  else()
    set(bullet_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${bullet_targets})
  endif()
  ExternalProject_Add(bullet_libraries
    SOURCE_DIR ${LUDO_BULLET_SOURCE}
    BINARY_DIR ${bullet_dir}
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DCMAKE_AR=${CMAKE_CXX_COMPILER_AR}
      -DCMAKE_RANLIB=${CMAKE_CXX_COMPILER_RANLIB}
      "-DCMAKE_CXX_FLAGS=${bullet_flags}"
      "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG"
      -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
      -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
      -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF
      -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
      -DBUILD_BULLET3=OFF -Wno-dev
    BUILD_COMMAND ${bullet_build}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${bullet_libs}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
  # Under the name pkg-config's target has, so that the folders link one name either way.
  add_library(ludo_bullet INTERFACE)
  add_dependencies(ludo_bullet bullet_libraries)
  target_include_directories(ludo_bullet SYSTEM INTERFACE ${LUDO_BULLET_SOURCE}/src)
  target_link_libraries(ludo_bullet INTERFACE ${bullet_libs})
  add_library(PkgConfig::BULLET ALIAS ludo_bullet)
  set(LUDO_BULLET_BUILT ON)
  message(STATUS "Bullet: compiled from ${LUDO_BULLET_SOURCE}")
else()
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
  set(LUDO_BULLET_BUILT OFF)
  message(STATUS "Bullet: Debian's shared libraries (no source in '${LUDO_BULLET_SOURCE}')")
endif()

# The whole-match programs of a Release build link with link-time optimisation when Bullet is
# compiled here: it is the inlining of Bullet's small functions into the game's and into each
# other that wins; the game's own code alone links no faster this way.
include(CheckIPOSupported)
check_ipo_supported(RESULT LUDO_IPO LANGUAGES CXX)
function(ludo_whole_program_optimised target)
  if(LUDO_BULLET_BUILT AND LUDO_IPO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endfunction()
