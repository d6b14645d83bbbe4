#pragma once
// Where the marks printed under a fader or around a knob lie: the fader's slot and ticks, the
// knob's ring of ticks, and the box that holds them. The panel printer draws them from here, and
// the print plan keeps every text clear of the box.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"

struct ScaleGeometry {
  // A knob's travel, in radians from straight down, clockwise on the screen.
  static constexpr float kKnobStartAngle = 0.5233333f;
  static constexpr float kKnobEndAngle = 5.7566667f;

  struct Mark {
    juce::Point<float> from, to;
    float thickness = 1.0f;
  };
  std::vector<Mark> marks;        // ticks, panel coordinates
  juce::Rectangle<float> slot;    // a fader's slot; empty for a knob
  juce::Point<float> low, high;   // a fader's cursor centre at values 0 and 1
  float slotRadius = 0;
  juce::Rectangle<int> box;       // the pixels the slot and the marks touch

  // The track and ticks printed under a slider.
  static ScaleGeometry fader(const EditorLayout::WidgetRow& slider);
  // The ring of ticks printed around a knob whose film strip has none of its own, or nothing.
  static std::optional<ScaleGeometry> knob(const EditorLayout::WidgetRow& knob);
  // The marks printed for a row, if it has any.
  static std::optional<ScaleGeometry> of(const EditorLayout::WidgetRow& row);
};
