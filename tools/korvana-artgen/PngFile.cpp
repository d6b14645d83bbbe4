/*
 * Flattens a picture into packed bytes of straight colour, with pure green reserved for
 * transparent pixels, and passes them to libpng's simplified writer.
 */
#include "tools/korvana-artgen/PngFile.h"

#include <png.h>

#include <cstring>

namespace PngFile {

std::vector<unsigned char> pixels(const juce::Image& picture, bool withAlpha) {
  // Makes the PixelARGB cast below valid for a picture of any format.
  const juce::Image image = picture.convertedToFormat(juce::Image::ARGB);
  const int w = image.getWidth();
  const int h = image.getHeight();
  const int channels = withAlpha ? 4 : 3;
  std::vector<unsigned char> out(static_cast<size_t>(w) * static_cast<size_t>(h) * channels);
  const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
  size_t i = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const juce::PixelARGB c = reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y))->getUnpremultiplied();
      unsigned char r = c.getRed(), g = c.getGreen(), b = c.getBlue(), a = c.getAlpha();
      // Without an alpha channel no pixel counts as transparent, so only the change from 255 to
      // 254 can apply.
      if (!withAlpha) a = 255;
      if (a == 0) {
        r = 0, g = 255, b = 0;
      } else if (r == 0 && g == 255 && b == 0) {
        g = 254;  // keep it visible to a reader that keys on pure green
      }
      out[i++] = r;
      out[i++] = g;
      out[i++] = b;
      if (withAlpha) out[i++] = a;
    }
  }
  return out;
}

bool write(const juce::Image& image, bool withAlpha, const std::string& path) {
  std::vector<unsigned char> bytes = pixels(image, withAlpha);
  png_image png;
  // libpng expects the struct zeroed before its fields are set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.getWidth());
  png.height = static_cast<png_uint_32>(image.getHeight());
  png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The stride of 0 means rows without padding, as pixels() lays them out: 100 RGBA pixels take
  // 400 bytes.
  const int ok = png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr);
  png_image_free(&png);
  return ok != 0;
}

}  // namespace PngFile
