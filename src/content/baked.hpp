#pragma once
// Pictures painted ahead, when the program was built (bake_pictures), and read at the start
// instead of painted: a file per picture in the folder setMaking() names, its pixels (RGBA8,
// row 0 first) and then, for a mipmapped picture, its smaller levels, as prepareForUpload()
// makes them. Nothing else is in the file: one of any other size is not read.
#include <memory>
#include <string>

#include "platform/render.hpp"

namespace ludo::content {

// The file of the picture with this name in the folder.
std::string bakedPath(const std::string& folder, const std::string& name);
// The picture as the file holds it, or null when there is no such file or its size is not
// the picture's.
std::shared_ptr<Texture> readBaked(const std::string& folder, const std::string& name, int width,
                                   int height, bool mipmaps);
// Writes a picture that has its pixels (and its levels, if mipmapped); false if it cannot.
bool writeBaked(const std::string& folder, const Texture& t);

}  // namespace ludo::content
