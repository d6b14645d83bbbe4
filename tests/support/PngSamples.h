#pragma once
// PNG files for the tests of the programs that read pictures: valid pictures of any size in any of
// libpng's pixel formats, the damaged forms that files found on disk take (a flipped bit, a cut
// file, a header that declares a huge picture), and the programs' reader for the pictures they
// write.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/PngReader.h"

namespace PngSamples {

using Bytes = std::vector<unsigned char>;

// A width × height picture in libpng's `format` (PNG_FORMAT_RGBA, ...) from its components, row by
// row; empty when libpng refuses.
inline Bytes encode(int width, int height, png_uint_32 format, const Bytes& components) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  if (png_image_write_get_memory_size(image, size, 0, components.data(), 0, nullptr) == 0) return {};
  Bytes bytes(size);
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, components.data(), 0, nullptr) == 0) return {};
  bytes.resize(size);
  return bytes;
}

// An opaque width × height picture whose pixel (x, y) is (x, y, 90), both taken modulo 256.
inline Bytes picture(int width, int height) {
  Bytes rgb;
  rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<unsigned char>(x));
      rgb.push_back(static_cast<unsigned char>(y));
      rgb.push_back(90);
    }
  }
  return encode(width, height, PNG_FORMAT_RGB, rgb);
}

// The bytes with bit `bit` flipped (bit 0 is the lowest of the first byte).
inline Bytes flipped(Bytes bytes, size_t bit) {
  bytes[bit / 8] = static_cast<unsigned char>(bytes[bit / 8] ^ (1u << (bit % 8)));
  return bytes;
}

// The first `size` bytes.
inline Bytes cut(const Bytes& bytes, size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

inline void appendChunk(Bytes& bytes, const char* type, const Bytes& data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(length >> shift));
  const size_t typeAt = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0L, bytes.data() + typeAt, static_cast<uInt>(bytes.size() - typeAt)));
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(crc >> shift));
}

// A well-formed file of one header (width, height, bit depth, colour type), the rows' bytes
// compressed in one block of pixel data, and the end.
inline Bytes assemble(uint32_t width, uint32_t height, unsigned char depth, unsigned char colourType,
                      const Bytes& rows) {
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  for (uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(value >> shift));
  }
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  appendChunk(bytes, "IHDR", header);
  Bytes pixels(compressBound(static_cast<uLong>(rows.size())));
  uLongf size = static_cast<uLongf>(pixels.size());
  compress(pixels.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  pixels.resize(size);
  appendChunk(bytes, "IDAT", pixels);
  appendChunk(bytes, "IEND", {});
  return bytes;
}

// A header that declares an 8-bit RGB picture of width × height, followed by the compressed data
// of a few bytes only: the pixels it declares are nowhere.
inline Bytes declaring(uint32_t width, uint32_t height) { return assemble(width, height, 8, 2, Bytes(64, 0)); }

// A valid black picture of width × height at one bit per pixel: a few kilobytes, however many
// pixels it holds.
inline Bytes blank(uint32_t width, uint32_t height) {
  const size_t rowBytes = 1 + (static_cast<size_t>(width) + 7) / 8;  // the filter byte, then the bits
  return assemble(width, height, 1, 0, Bytes(rowBytes * height, 0));
}

// Where each chunk lies: from its length field to the end of its check sum.
struct Chunk {
  std::string type;
  size_t begin;
  size_t end;
};
inline std::vector<Chunk> chunks(const Bytes& bytes) {
  std::vector<Chunk> found;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const size_t length = (size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) |
                          size_t{bytes[at + 3]};
    found.push_back({std::string(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8),
                     at, at + 12 + length});
    at += 12 + length;
  }
  return found;
}

// A picture file read as the programs read one; an invalid image when it holds none.
inline juce::Image read(const std::filesystem::path& path) {
  std::string error;
  return korvana::kit::PngReader::readFile(path, error);
}

inline void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The damaged forms of one small picture that every reader must refuse without harm, by name.
struct Damage {
  const char* name;
  Bytes bytes;
};
inline std::vector<Damage> damagedPictures() {
  const Bytes valid = picture(16, 12);
  size_t pixelsAt = 0;
  for (const Chunk& chunk : chunks(valid)) {
    if (chunk.type == "IDAT" && pixelsAt == 0) pixelsAt = chunk.begin + 8;
  }
  return {
      {"a flipped bit in the pixel data", flipped(valid, (pixelsAt + 5) * 8 + 3)},
      {"a flipped bit in the header", flipped(valid, (8 + 8 + 2) * 8)},
      {"a file cut in its pixel data", cut(valid, pixelsAt + 10)},
      {"a file cut in its header", cut(valid, 20)},
      {"a header declaring 1000000 x 1000000", declaring(1000000, 1000000)},
      {"a valid picture wider than 8192", picture(8193, 1)},
      {"a valid picture taller than 8192", picture(1, 8193)},
      {"no picture at all", {'h', 'e', 'l', 'l', 'o'}},
  };
}

}  // namespace PngSamples
