#pragma once
// Where the print of a panel goes, worked out from the panel's rows once for all skins: the legend
// of every control and jack, the plates of the modules and their titles.
//
// Legends sit beside their control (below jacks and knobs, above sliders, ...), or once beside a
// column or row of controls that share the same legend; a line, or a grid, of like controls prints
// its legends on one side at one size where it can, and a stack of faders lists its legends before
// them, so that like modules print alike. Of the places along one side, a legend takes one whose
// plate stays within the plate its module's controls make, where there is one: no text pushes a
// bump of plate out towards a neighbour. Every text keeps clear of what lies around it: 3 pixels
// above or below a jack's socket and 2 beside it, 3 from a printed scale, 2 from any other control
// or zone, 4 beside and 3 above or below another text (a title counts with its tab). A plate is
// the smallest set of rectangles around its module's controls and texts that stays clear of the
// other modules, and holds each of its texts with 4 pixels of plate around it.
//
// A module's title sits below it: under the module's lowest print in the columns the title's tab
// spans and 10 pixels either side, centred under the module as nearly as the neighbours allow. Where the panel leaves no
// room below (the modules that end at the bottom of a trap door), the title sits above the
// module's highest print in those columns the same way. A title that finds no room either way takes
// its place before the legends, a row of legends away from the controls, and the legends are
// placed again around it. No legend passes its module's title. Titles a few rows apart then line
// up where they can.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtFonts.h"

// Legends written "~sine", "~saw", "~square" and "~triangle" print the waveform's pictogram.
inline bool isPictogram(const std::string& legend) { return !legend.empty() && legend[0] == '~'; }
inline constexpr juce::Point<float> kPictogramSize{11.0f, 7.0f};

// The bed printed around the on-screen keyboard: a few pixels beyond its component, felt above.
inline EditorLayout::Rect keybedRect(const EditorLayout::Rect& keys) {
  return {keys.x - 6, keys.y - 9, keys.width + 12, keys.height + 14};
}

struct PrintedText {
  enum class Role { Legend, Title, Pictogram };
  std::string text;
  juce::Font font;
  juce::Point<float> pen;       // start of the baseline, panel coordinates
  juce::Rectangle<float> ink;   // the glyphs' bounds, panel coordinates
  Role role = Role::Legend;
  std::string module;
  juce::Rectangle<int> box;     // what must stay clear: the ink's pixels, or a title's tab
};

struct Plate {
  std::string module;
  juce::RectangleList<int> area;  // panel coordinates
};

struct PanelPlan {
  EditorLayout::PanelId panel;
  std::vector<PrintedText> texts;
  std::vector<Plate> plates;
  std::vector<std::string> failures;  // legends and titles that found no room
};

PanelPlan planPanel(EditorLayout::PanelId panel, const ArtFonts& fonts);
