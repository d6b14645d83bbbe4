#pragma once
// The two faces every printed text uses, taken from the fonts embedded in this program, and the
// sizes that give a wanted cap height: the panel print never goes below 7 pixels of capitals.

#include <juce_graphics/juce_graphics.h>

class ArtFonts {
 public:
  // Loads DejaVu Sans and DejaVu Sans Bold from the embedded registry; throws std::runtime_error
  // when the program was built without them.
  ArtFonts();

  // A face sized so that its capitals are capHeight pixels tall.
  juce::Font regular(float capHeight) const;
  juce::Font bold(float capHeight) const;

  static constexpr float kMinCapHeight = 7.0f;

  // The bounds of the letters' outlines of a line of text whose baseline starts at the origin.
  static juce::Rectangle<float> inkBounds(const juce::Font& font, const juce::String& text);

  // The pixels a text's letters are printed in. Round letters overshoot the capitals' top and the
  // baseline by a fraction of a pixel; the printer clips that off rather than leave a faint row.
  static juce::Rectangle<int> inkPixels(juce::Rectangle<float> ink) {
    return ink.reduced(0.25f).getSmallestIntegerContainer();
  }

 private:
  juce::Font sized(const juce::Typeface::Ptr& face, float capRatio, float capHeight) const;

  juce::Typeface::Ptr regular_;
  juce::Typeface::Ptr bold_;
  float regularCapRatio_ = 0;  // cap height per unit of font height
  float boldCapRatio_ = 0;
};
