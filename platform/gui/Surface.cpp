/*
 * Holds a picture as an opaque software image and saves one as PNG. Construction and resizing both
 * make a fresh image through one helper, so no earlier pixels survive a resize.
 */
#include "platform/gui/Surface.h"

#include <memory>

namespace korvana::kit {

namespace {
// Opaque: pictures drawn on it need no blending of their own pixels, and it copies to another
// picture or to the window row by row.
juce::Image filledImage(int width, int height, const CColor& background) {
  // Each side is at least 1: a size of 0 by -5 gives a 1 by 1 picture. The image starts cleared to
  // black, which a transparent background leaves.
  juce::Image image(juce::Image::RGB, std::max(width, 1), std::max(height, 1), true, juce::SoftwareImageType());
  if (background != kTransparentCColor) image.clear(image.getBounds(), opaqueColour(background));
  return image;
}
}  // namespace

juce::Colour opaqueColour(const CColor& color) { return juce::Colour(color.red, color.green, color.blue); }

Surface::Surface(int width, int height, const CColor& background)
    : image_(filledImage(width, height, background)) {}

void Surface::resize(int width, int height, const CColor& background) {
  image_ = filledImage(width, height, background);
}

CColor Surface::pixel(int x, int y) const {
  // Inside the picture alpha reads 255; outside it JUCE answers transparent black, alpha 0.
  const juce::Colour c = image_.getPixelAt(x, y);
  return CColor{c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
}

bool writePng(const juce::Image& image, const std::string& path) {
  const juce::Image rgb = image.convertedToFormat(juce::Image::RGB);
  const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str())));
  // JUCE's file stream appends to an existing file, so the old one must go first.
  file.deleteFile();
  auto stream = std::unique_ptr<juce::FileOutputStream>(file.createOutputStream());
  if (stream == nullptr || stream->failedToOpen()) return false;
  juce::PNGImageFormat png;
  if (!png.writeImageToStream(rgb, *stream)) return false;
  stream->flush();
  return stream->getStatus().wasOk();
}

}  // namespace korvana::kit
