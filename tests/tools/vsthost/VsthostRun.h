#pragma once
// Runs the built vsthost for the tests, and reads the pictures it writes.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

struct VsthostRun {
  int status = -1;
  std::string output;  // standard output and error

  bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// `environment` goes before the command ("DISPLAY= ", ...).
inline VsthostRun runVsthost(const std::string& arguments, const std::string& environment = "") {
  const ToolRun run = runShell(environment + "'" KORVANA_BINARY_DIR "/bin/vsthost' " + arguments + " 2>&1");
  return {run.exit, run.out};
}

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  uint32_t at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

// The picture of a PNG file; empty when it cannot be read.
inline RgbPicture readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  RgbPicture picture;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return picture;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) return picture;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.rgb = std::move(rgb);
  return picture;
}
