#pragma once
// The switch styles' strips (switches, lamps and push buttons) and the jack pictures. Row 0 of a
// switch is off or released, row 1 on or pressed (for the reversed push-button styles the widget
// shows row 1 while held); lamps are dark in row 0 and lit in row 1. The modulation input's strip
// shows a socket ringed by its amount, frame 31 standing also for "no cable"; the plug covers a
// socket whose default connection is bypassed.

#include <juce_graphics/juce_graphics.h>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace SwitchPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec);

}  // namespace SwitchPainter
