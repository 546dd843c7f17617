// referee [--game-over] TRACE...: replays each trace against the rules; one line for each
// trace that breaks one (where, and which rule), exit status 1 if any does.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "referee/referee.hpp"

int main(int argc, char** argv) {
    bool gameOverRequired = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--game-over") == 0) {
        gameOverRequired = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: referee [--game-over] TRACE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::printf("%s: cannot be read: %s\n", argv[i], std::strerror(errno));
            status = 1;
            continue;
        }
        const std::string problem = ludo::referee::check(in, gameOverRequired);
        if (!problem.empty()) {
            std::printf("%s: %s\n", argv[i], problem.c_str());
            status = 1;
        }
    }
    return status;
}
