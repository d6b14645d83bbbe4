#pragma once
// The toolbar's pictures and the learn controls': save, save as, the preset menus' buttons, the
// name fields' display background, previous and next, the MIDI LED, import, export, cable
// animation, the three page buttons, the window-size buttons, the sound map, the learn menu and
// the learn button. Stacked pictures hold the released or off image above the pressed or on one.

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "tools/korvana-artgen/ArtCatalogue.h"
#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"

namespace ToolbarPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture);

}  // namespace ToolbarPainter
