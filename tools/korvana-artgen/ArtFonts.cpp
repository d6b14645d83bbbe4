/*
 * Turns a wanted cap height into a font size for two embedded typefaces. The constructor loads
 * both faces and measures each one's capital H once; after that a request only divides by the
 * stored ratio.
 */
#include "tools/korvana-artgen/ArtFonts.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/os/EmbeddedResources.h"

namespace {

juce::Typeface::Ptr loadFace(const char* name) {
  const korvana::EmbeddedResource* file = korvana::EmbeddedResources::find(name);
  if (file == nullptr)
    throw std::runtime_error(std::string("font ") + name + " is not embedded: rebuild korvana-artgen");
  const auto bytes = file->bytes();
  return juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
}

// Height of the capital H of a font of height 1000, per unit of height.
float capRatio(const juce::Typeface::Ptr& face) {
  // An H with 729 units of ink gives 0.729, so asking for capitals 7 pixels tall yields a font
  // about 9.6 high.
  return ArtFonts::inkBounds(juce::Font(face).withHeight(1000.0f), "H").getHeight() / 1000.0f;
}

}  // namespace

juce::Rectangle<float> ArtFonts::inkBounds(const juce::Font& font, const juce::String& text) {
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(font, text, 0.0f, 0.0f);
  juce::Path outline;
  glyphs.createPath(outline);
  // Flattened, so that curve control points outside the letters do not count.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (juce::PathFlatteningIterator it(outline, {}, 0.01f); it.next();) {
    left = std::min({left, it.x1, it.x2});
    right = std::max({right, it.x1, it.x2});
    top = std::min({top, it.y1, it.y2});
    bottom = std::max({bottom, it.y1, it.y2});
  }
  // Without any outline, as for an empty string, the start values stay crossed and the result is
  // an empty rectangle.
  if (left > right) return {};
  return {left, top, right - left, bottom - top};
}

// Members initialise in declaration order, so the faces must stay declared ahead of the ratios
// measured from them.
ArtFonts::ArtFonts()
    : regular_(loadFace("DejaVuSans.ttf")),
      bold_(loadFace("DejaVuSans-Bold.ttf")),
      regularCapRatio_(capRatio(regular_)),
      boldCapRatio_(capRatio(bold_)) {}

juce::Font ArtFonts::sized(const juce::Typeface::Ptr& face, float ratio, float capHeight) const {
  return juce::Font(face).withHeight(capHeight / ratio);
}

juce::Font ArtFonts::regular(float capHeight) const {
  return sized(regular_, regularCapRatio_, capHeight);
}

juce::Font ArtFonts::bold(float capHeight) const { return sized(bold_, boldCapRatio_, capHeight); }
