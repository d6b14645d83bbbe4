#pragma once
// The pictures the preset browser and the morph view embed under their symbols' names: the
// compass rose (512 x 512, opaque, its North, East, South and West points ending at (256, 32),
// (480, 256), (256, 480) and (32, 256)), the morph cursor (16 x 16, its hot spot the pixel
// (8, 8)), the zoom buttons (34 x 23), the bar's and the filter's buttons (38 x 23) in their
// normal, pressed and "on" states, the tools button (24 x 24) and the bar's background (640 x 30).

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <string>

#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"

namespace BrowserPainter {

struct Symbol {
  const char* name;
  int width;
  int height;
  bool alpha;
};

std::span<const Symbol> symbols();
juce::Image paint(const Symbol& symbol, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture);

// The compass rose's four points, North, East, South and West.
inline constexpr int kCompassPoints[4][2] = {{256, 32}, {480, 256}, {256, 480}, {32, 256}};

}  // namespace BrowserPainter
