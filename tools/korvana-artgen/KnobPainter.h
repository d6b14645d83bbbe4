#pragma once
// The knob styles' film strips and overlays. Rotary knobs: a black cap on a knurled skirt with a
// white pointer; frame k of 64 points at 0.5233333 + (k + 0.5) / 64 x (5.7566667 - 0.5233333)
// radians, measured from straight down and growing clockwise on the screen, the knob's own
// arithmetic. Wheels: ridged cylinders in a dark slot, their ridges and centre mark rolling with
// the value (a strip with reversed frames is drawn so that its reversed rows still show the value).
// The two-frame style is a toggle lever. Overlays are soft shadows.

#include <juce_graphics/juce_graphics.h>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace KnobPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec);

}  // namespace KnobPainter
