#pragma once
// The two faces every text of the kit is drawn with, DejaVu Sans and DejaVu Sans Bold, made from
// the font files embedded in the binary (never the machine's fonts).

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace korvana::kit {

juce::Typeface::Ptr regularTypeface();
juce::Typeface::Ptr boldTypeface();
// The face at an em size of `size` pixels.
juce::Font kitFont(int size, bool bold);
// The width in pixels of `text` (UTF-8) drawn in that face.
int textWidth(const std::string& text, int size, bool bold);
// `text` as it fits in `width` pixels in that face: whole when it fits, else cut between
// characters and ended with an ellipsis ("…"), or the ellipsis alone when no character fits.
std::string fittedText(const std::string& text, int width, int size, bool bold);

}  // namespace korvana::kit
