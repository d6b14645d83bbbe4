#pragma once
// The two faces every text of the kit is drawn with, DejaVu Sans and DejaVu Sans Bold, made from
// the font files embedded in the binary (never the machine's fonts).

#include <juce_graphics/juce_graphics.h>

namespace korvana::kit {

juce::Typeface::Ptr regularTypeface();
juce::Typeface::Ptr boldTypeface();
// The face at an em size of `size` pixels.
juce::Font kitFont(int size, bool bold);

}  // namespace korvana::kit
