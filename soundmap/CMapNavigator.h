#pragma once
// The mini-map of the sound map, with a small red-outlined marker on the instrument's current
// preset.

#include <memory>

#include "soundmap/PresetMapButton.h"
#include "soundmap/ViewportNavigator.h"

class CMapNavigator : public ViewportNavigator {
 public:
  static constexpr int kMarkerSize = 9;

  explicit CMapNavigator(ListenedViewport* viewport);
  ~CMapNavigator() override;

  // Shows the marker on the entry's place (hides it for null).
  void highlightPreset(const CPresetCacheEntry* entry);
  const PresetMapButton& marker() const { return *marker_; }

 private:
  std::unique_ptr<PresetMapButton> marker_;
};
