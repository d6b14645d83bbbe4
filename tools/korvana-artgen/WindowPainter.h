#pragma once
// The curve editor window's picture (title bar, close box, the frame around the plot) and the MIDI
// control set-up window's: its background, which stays dark wherever the window writes its white
// texts, the choice fields' background, the clear and NRPN buttons, the range faders' track and
// cursor, and the close button.

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "tools/korvana-artgen/ArtCatalogue.h"
#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"

namespace WindowPainter {

juce::Image paint(int id, const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture);

}  // namespace WindowPainter
