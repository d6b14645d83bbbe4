#pragma once
// The sound map: every preset of the cache as a marker at its place, over the background picture
// of the last rebuild. At zoom z the map is 1024 z pixels square and a place (x, y) sits at pixel
// (z x, z y), where the marker's top-left corner goes. A click on a marker selects its preset; a
// press on the empty map morphs between the four nearest visible markers; the popup menu offers
// a rebuild of the map.
//
// The cache is loaded once, when the map is made: the markers, the list and the morph views keep
// pointers to its entries.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "soundmap/CMorpherUtil.h"
#include "soundmap/CPresetCache.h"
#include "soundmap/IPresetSelector.h"
#include "soundmap/PresetMapButton.h"

class CPresetMapComponent : public juce::Component, public juce::Button::Listener, public CMorpherUtil {
 public:
  static constexpr int kMapSize = 1024;
  static constexpr int kMostMarkerSize = 32;
  static constexpr const char* kRebuildItem = "Rebuild map...";
  static constexpr int kNoCorner = 100000;

  explicit CPresetMapComponent(ISoundMapSupport* support);
  ~CPresetMapComponent() override;

  void paint(juce::Graphics& g) override;
  void resized() override {}

  // Moves and sizes every marker for zoom z (markers of 16 z pixels, at most 32) and the map to
  // 1024 z pixels square, then repaints once.
  void setZoomFactor(float zoom);
  float getZoomFactor() const { return zoom_; }

  void setPresetSelector(IPresetSelector* selector) { selector_ = selector; }
  const CPresetCache& getPresetCache() const { return cache_; }
  const std::vector<std::unique_ptr<PresetMapButton>>& markers() const { return markers_; }
  bool hasBackground() const { return background_.isValid(); }

  void buttonClicked(juce::Button* button) override;
  void buttonStateChanged(juce::Button*) override {}

  // A marker is visible exactly when the mask shows its type.
  void updateInstVisibility(int mask);
  // The markers of the entries (null ones ignored) are toggled on, every other off; with `show`
  // those turned on are also made visible, filtered out or not.
  void highlightPresets(const CPresetCacheEntry* const* entries, int count, bool show);
  // The preset the browser loaded: its marker alone is highlighted, and the morph trail goes.
  void highlightPreset(const CPresetCacheEntry* entry);

  // The four visible markers nearest to pixel (x, y) of the map, each with its centre in the
  // map's pixels, in no particular order; slots left empty are null.
  void findNearestPresets(int x, int y, std::array<const CPresetCacheEntry*, kCorners>& entries,
                          std::array<juce::Point<float>, kCorners>& points) const;

  void mouseDown(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;

 private:
  CPresetCache cache_;
  juce::Image background_;
  IPresetSelector* selector_ = nullptr;
  float zoom_ = 1.0f;
  std::vector<std::unique_ptr<PresetMapButton>> markers_;
};
