/*
 * Checks that the buffer holds exactly three bytes per pixel, 12 for a 2 × 2 picture, before
 * libpng reads it.
 */
#include "tools/common/RgbPng.h"

#include <png.h>

namespace RgbPng {

bool write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 means packed rows, without padding.
  const int written = png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&png);
  return written != 0;
}

}  // namespace RgbPng
