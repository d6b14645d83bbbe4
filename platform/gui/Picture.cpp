/*
 * Prepares a bitmap's pixels for drawing and caches a single colour-keyed variant of them. Asking
 * for another key rebuilds that cache in place, so a reference returned earlier then shows the new
 * key's picture.
 */
#include "platform/gui/Picture.h"

namespace korvana::kit {

namespace {

bool isOpaque(const juce::Image& image) {
  if (!image.hasAlphaChannel()) return true;
  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (pixels.getPixelColour(x, y).getAlpha() != 255) return false;
    }
  }
  return true;
}

juce::Image withoutNeedlessAlpha(const juce::Image& image) {
  return image.isValid() && isOpaque(image) ? image.convertedToFormat(juce::Image::RGB) : image;
}

}  // namespace

Picture::Picture(juce::Image image) : image_(withoutNeedlessAlpha(image)) {}

const juce::Image& Picture::withTransparent(const CColor& key) {
  if (key == kTransparentCColor || !image_.isValid()) return image_;
  if (keyed_.isValid() && keyedColor_ == key) return keyed_;
  // JUCE images share their pixels, and converting an ARGB image to ARGB hands back the same ones,
  // so without the copy the keying would write into image_.
  keyed_ = image_.createCopy().convertedToFormat(juce::Image::ARGB);
  keyedColor_ = key;
  {
    const juce::Image::BitmapData pixels(keyed_, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const juce::Colour c = pixels.getPixelColour(x, y);
        if (c.getRed() == key.red && c.getGreen() == key.green && c.getBlue() == key.blue) {
          pixels.setPixelColour(x, y, juce::Colours::transparentBlack);
        }
      }
    }
  }
  // When no pixel matched the key, an opaque picture loses the alpha channel it was given for
  // keying.
  keyed_ = withoutNeedlessAlpha(keyed_);
  return keyed_;
}

}  // namespace korvana::kit
