#pragma once
// The toolkit buttons' pictures: the tracking section's edit buttons, and the curve window's curve
// buttons (numbered, in the curve's colour), tool buttons (a pictogram of each tool) and undo and
// redo buttons with their disabled pictures. Row 0 is the normal status, row 1 the pressed or
// selected one.

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "tools/korvana-artgen/ArtCatalogue.h"
#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"

namespace ButtonPainter {

bool paints(int id);
juce::Image paint(int id, const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture);

// A rounded button face, raised (row 0) or lit and pressed (row 1); shared with the toolbar.
void face(juce::Graphics& g, juce::Rectangle<float> r, bool pressed);

// The colour of tracking curve n (0 red, 1 green, 2 blue, 3 white).
juce::Colour curveColour(int n);

}  // namespace ButtonPainter
