#pragma once
// A preset's marker: a small shape in the colour of its instrument type (the shape is type mod 6),
// filled with a gradient from a bright centre, outlined in grey, or in red while toggled on (the
// highlighted presets). The map view puts one per cache entry; the filter's legend, the list's
// name cells, the mini-map and the morph view's corners use entry-less ones of a given type.

#include <juce_gui_basics/juce_gui_basics.h>

#include "soundmap/CPresetCacheEntry.h"

class PresetMapButton : public juce::ShapeButton {
 public:
  static constexpr int kSize = 16;
  static constexpr int kShapeCount = 6;

  // Without an entry, of type 0.
  explicit PresetMapButton(const juce::String& name);
  // For an entry (its type is the entry's), or of type `typeIndex` when the entry is null.
  PresetMapButton(const CPresetCacheEntry* entry, int typeIndex);
  ~PresetMapButton() override;

  // Size 16 x 16, the entry's name as tooltip, the shape and colours of the type.
  void init(const CPresetCacheEntry* entry);
  static int getShape(int type);
  // The shape's outline in a 16 x 16 box.
  static const juce::Path& shapePath(int shape);

  const CPresetCacheEntry* entry() const { return entry_; }
  int type() const;
  // Takes the shape and colours of another type, keeping its size.
  void setType(int type);
  float zoomFactor() const { return zoomFactor_; }
  void setZoomFactor(float zoom) { zoomFactor_ = zoom; }

  // Moves the marker as one of a batch: a negative size counts as 0, and nothing happens when the
  // bounds are already these. The caller repaints once for the whole batch.
  void setBoundsFast(int x, int y, int width, int height);

  void paintButton(juce::Graphics& g, bool mouseOver, bool pressed) override;

 private:
  void applyType(bool resizeToShape);

  const CPresetCacheEntry* entry_ = nullptr;
  int typeIndex_ = 0;
  float zoomFactor_ = 1.0f;
};
