#include "platform/gui/Picture.h"

namespace korvana::kit {

const juce::Image& Picture::withTransparent(const CColor& key) {
  if (key == kTransparentCColor || !image_.isValid()) return image_;
  if (keyed_.isValid() && keyedColor_ == key) return keyed_;
  keyed_ = image_.createCopy();
  keyedColor_ = key;
  const juce::Image::BitmapData pixels(keyed_, juce::Image::BitmapData::readWrite);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const juce::Colour c = pixels.getPixelColour(x, y);
      if (c.getRed() == key.red && c.getGreen() == key.green && c.getBlue() == key.blue) {
        pixels.setPixelColour(x, y, juce::Colours::transparentBlack);
      }
    }
  }
  return keyed_;
}

}  // namespace korvana::kit
