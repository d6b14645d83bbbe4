#pragma once
// The faders' cursors and their shadow overlays, at their slider styles' cursor sizes. Caps are
// narrower than their cursor rectangle where jacks overlap the faders, and the stepped caps keep
// their body off the pixels that the smallest styles push outside their own rectangle.

#include <juce_graphics/juce_graphics.h>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace SliderPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec);

}  // namespace SliderPainter
