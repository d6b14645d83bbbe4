#pragma once
// Where the print of a panel goes, worked out from the panel's rows once for all skins: the legend
// of every control and jack, the plates of the modules and their titles. Legends sit beside their
// control (below jacks and knobs, above sliders, ...), or once beside a column or row of controls
// that share the same legend; none covers a control, a jack, a zone or another text. A plate is
// the smallest set of rectangles around its module's controls and legends that stays clear of the
// other modules; its title goes above it, or into the nearest free place on it.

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
