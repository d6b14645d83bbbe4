#pragma once
// The colours of the three skins: 0 graphite (dark panel, light print, amber accents),
// 1 aluminium (light grey panel, black print, blue accents), 2 ivory (cream panel, brown print,
// oxblood accents). Widgets (knobs, caps, switches, lamps) look the same on every skin.

#include <juce_graphics/juce_graphics.h>

struct Palette {
  juce::Colour base;          // panel between the plates
  juce::Colour plate;         // module plates
  juce::Colour plateLight;    // plate edge facing up and left
  juce::Colour plateShadow;   // plate edge facing down and right
  juce::Colour ink;           // legends and scales
  juce::Colour accent;        // title tabs, badge
  juce::Colour accentInk;     // letters on the accent
  juce::Colour slot;          // fader slots
  juce::Colour slotRim;
  juce::Colour outputBacking; // the square behind an output socket
  juce::Colour outputEdge;
  juce::Colour strip;         // the toolbar strip and the badge strip
  juce::Colour stripInk;
  juce::Colour door;          // trap doors
  juce::Colour doorLight;
  juce::Colour doorShadow;
  float grain;                // strength of the brushed grain, in levels of 255
};

const Palette& palette(int skin);
