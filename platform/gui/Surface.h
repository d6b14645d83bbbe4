#pragma once
// The picture behind a frame or an offscreen context: an opaque JUCE image (red, green and blue,
// no alpha: what is drawn on it is drawn opaque). Tools and tests reach the pixels through it; the
// kit's public headers never show JUCE.

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CRect.h"

namespace korvana::kit {

// The JUCE colour of a pen, fill or font colour: opaque whatever its alpha.
juce::Colour opaqueColour(const CColor& color);

// Writes the picture as an RGB PNG file (alpha dropped); false when it cannot be written.
bool writePng(const juce::Image& image, const std::string& path);

class Surface {
 public:
  // Filled with `background`, black when it is transparent.
  Surface(int width, int height, const CColor& background);

  int getWidth() const { return image_.getWidth(); }
  int getHeight() const { return image_.getHeight(); }
  CRect bounds() const { return {0, 0, getWidth(), getHeight()}; }
  juce::Image& image() { return image_; }
  const juce::Image& image() const { return image_; }

  // A new picture of the new size, filled with the background (black for a transparent one).
  void resize(int width, int height, const CColor& background);
  CColor pixel(int x, int y) const;

 private:
  juce::Image image_;
};

}  // namespace korvana::kit
