#pragma once
// The trap doors' eight pictures per skin, from closed (frame 0, covering its whole rectangle) to
// nearly open (frame 7). The door hangs from its top edge and swings out towards the viewer: each
// frame shows less of it, its lower edge, with the grip above the door's hit zone, rising and
// widening in perspective; what the door no longer covers is transparent, so the controls under
// it show.

#include <juce_graphics/juce_graphics.h>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace DoorPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec);

}  // namespace DoorPainter
