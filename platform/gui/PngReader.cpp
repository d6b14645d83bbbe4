/*
 * Decodes PNG data into JUCE images through libpng's simplified interface. A file is first read
 * whole into memory and then takes the same path as bytes from memory: header, size check, pixels,
 * premultiplication. Each failure fills `error` and returns an invalid image.
 */
#include "platform/gui/PngReader.h"

#include <png.h>

#include <algorithm>

#include "platform/os/RegularFile.h"

namespace korvana::kit {

namespace {

// libpng's byte order that matches JUCE's ARGB pixels in memory.
#if JUCE_LITTLE_ENDIAN
constexpr png_uint_32 kPixelFormat = PNG_FORMAT_BGRA;
#else
constexpr png_uint_32 kPixelFormat = PNG_FORMAT_ARGB;
#endif

// Frees libpng's reading state on every way out.
class PngImage {
 public:
  // libpng checks the version when reading begins, and the zeroed remainder lets the destructor
  // free an image that was never opened.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image image{};
};

}  // namespace

juce::Image PngReader::decode(const void* bytes, std::size_t size, std::string& error, int mostSide) {
  PngImage png;
  // The simplified interface catches libpng's errors itself and answers 0 with a message.
  if (png_image_begin_read_from_memory(&png.image, bytes, size) == 0) {
    error = png.image.message;
    return {};
  }
  // A bound of zero or less becomes 0 and so refuses every picture; one above kMostSide is lowered
  // to it.
  const auto most = static_cast<png_uint_32>(std::clamp(mostSide, 0, kMostSide));
  if (png.image.width > most || png.image.height > most) {
    error = std::to_string(png.image.width) + " x " + std::to_string(png.image.height) + " pixels, more than " +
            std::to_string(most) + " x " + std::to_string(most);
    return {};
  }
  png.image.format = kPixelFormat;
  // The pixels start uncleared because libpng fills every row; the software type keeps them in
  // ordinary memory it can write to directly.
  juce::Image image(juce::Image::ARGB, static_cast<int>(png.image.width), static_cast<int>(png.image.height), false,
                    juce::SoftwareImageType());
  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
  if (png_image_finish_read(&png.image, nullptr, pixels.data, pixels.lineStride, nullptr) == 0) {
    error = png.image.message;
    return {};
  }
  // libpng delivers straight alpha while PixelARGB holds premultiplied colour: red 200 at alpha 0
  // must become 0.
  for (int y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
    for (int x = 0; x < pixels.width; ++x) row[x].premultiply();
  }
  return image;
}

juce::Image PngReader::readFile(const std::filesystem::path& path, std::string& error, int mostSide) {
  std::string bytes;
  const RegularFile::Status status = RegularFile::read(path, kMostFileBytes, bytes);
  if (status != RegularFile::Status::Ok) {
    error = RegularFile::describe(status);
    return {};
  }
  return decode(bytes.data(), bytes.size(), error, mostSide);
}

}  // namespace korvana::kit
