#pragma once
// One sheet with every picture for review by eye: each on a checkerboard (which shows its
// transparent pixels) with its name beneath; film strips of many frames laid out as a grid of
// their frames.

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtGenerator.h"

namespace ContactSheet {

juce::Image compose(const std::vector<const Picture*>& pictures, const ArtFonts& fonts);

}  // namespace ContactSheet
