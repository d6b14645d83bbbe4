#pragma once
// JUCE's graphics on a context's surface, with the context's clip as its one saved state.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

#include "platform/gui/CRect.h"
#include "platform/gui/Surface.h"

namespace korvana::kit {

class Painter {
 public:
  explicit Painter(Surface& surface) : graphics(surface.image()) { graphics.saveState(); }

  void clipTo(const CRect& deviceClip) {
    graphics.restoreState();
    graphics.saveState();
    graphics.reduceClipRegion(deviceClip.left, deviceClip.top, std::max(0, deviceClip.getWidth()),
                              std::max(0, deviceClip.getHeight()));
  }

  juce::Graphics graphics;
};

}  // namespace korvana::kit
