#pragma once
// Marks a function that every frame runs, the frames in which nothing happens included. The
// compiler keeps such functions side by side, apart from the rest of the code: a still frame
// comes after a wait in which the caches went cold, and brings back fewer pages and lines of
// code that way.
#if defined(__GNUC__) || defined(__clang__)
#define LUDO_EVERY_FRAME __attribute__((hot))
#else
#define LUDO_EVERY_FRAME
#endif
