#pragma once
// The pixels of a CBitmap: the decoded picture, and the same picture with one colour made
// transparent, made when first asked for. A picture that lets nothing show through is kept
// without alpha, so that it is copied onto the kit's opaque pictures instead of blended.

#include <juce_graphics/juce_graphics.h>

#include "platform/gui/CColor.h"

namespace korvana::kit {

class Picture {
 public:
  explicit Picture(juce::Image image);

  const juce::Image& image() const { return image_; }
  // The picture with the pixels of `key` (red, green and blue) fully transparent.
  const juce::Image& withTransparent(const CColor& key);

 private:
  juce::Image image_;
  juce::Image keyed_;
  CColor keyedColor_ = kTransparentCColor;
};

}  // namespace korvana::kit
