/*
 * Runs the program with the parsed options unless parsing already gave an exit status.
 */
#include "app/program.hpp"

int main(int argc, char** argv) {
    ludo::app::Options options;
    if (int status = ludo::app::parseOptions(argc, argv, options); status >= 0) return status;
    return ludo::app::run(options);
}
