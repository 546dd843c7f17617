// Paints the pictures the game would otherwise paint at its start, into files it reads
// instead (content/baked.hpp). The browser build runs it under Node.js as it is built, so that
// the files come from the same WebAssembly, and the same maths, as the game that reads them.
//   bake_pictures FOLDER
#include <cstdio>

#include "content/baked.hpp"
#include "content/models.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bake_pictures FOLDER\n");
        return 2;
    }
    for (const auto& t : {ludo::content::boardTexture(), ludo::content::tableTexture()})
        if (!ludo::content::writeBaked(argv[1], *t)) {
            std::fprintf(stderr, "bake_pictures: cannot write %s\n",
                         ludo::content::bakedPath(argv[1], t->name).c_str());
            return 1;
        }
    return 0;
}
