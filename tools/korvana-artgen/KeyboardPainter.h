#pragma once
// The 28 slices of the on-screen keyboard: the whole keyboard drawn in perspective (its back
// edge 42 pixels narrower than its front, as the component's own note arithmetic undoes it), cut
// into the slices' columns. Frame i of a slice darkens its first, middle and last key by bits 2, 1
// and 0 of i. The key outlines follow the component's note arithmetic: white keys 690 / 29
// pixels apart from x 5, black keys over the back part down to row 73.

#include <juce_graphics/juce_graphics.h>

#include <set>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace KeyboardPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec);

// The whole keyboard, 693 x 126, with the given notes pressed.
juce::Image keyboard(const std::set<int>& pressed);

}  // namespace KeyboardPainter
