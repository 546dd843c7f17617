#pragma once
// What SDL's disk audio driver wrote: a file of 32-bit float samples, channels interleaved.
#include <filesystem>
#include <fstream>
#include <vector>

namespace ludo::testing {

inline std::vector<float> readDiskAudio(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    return samples;
}

}  // namespace ludo::testing
