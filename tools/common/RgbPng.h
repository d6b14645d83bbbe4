#pragma once
// PNG files of screen pictures, written with libpng (the tools that act as X11 hosts link no JUCE).

#include <cstdint>
#include <string>
#include <vector>

namespace RgbPng {

// Writes `width` × `height` pixels given as red, green, blue bytes, row by row; false when the file
// cannot be written or the bytes do not fill the picture.
bool write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace RgbPng
