#pragma once
// The sound map: every preset of the cache as a marker at its place, over the background picture
// of the last rebuild. At zoom z the map is 1024 z pixels square and a place (x, y) sits at pixel
// (z x, z y), where the marker's top-left corner goes. Two exceptions keep every marker in sight: a
// marker whose place lies within its size of the right or bottom edge is drawn that much further
// in, so that it lies whole on the map; and a marker whose place lies less than half a marker
// from an earlier one's on both axes is drawn beside it, by whole half-markers, so that no marker
// covers another. A click on a marker selects its preset; a press on the empty map morphs between
// the four nearest visible markers; the popup menu offers a rebuild of the map.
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
  // The last place, on either axis, where a whole marker fits on the map.
  static constexpr float kLastPlace = static_cast<float>(kMapSize - PresetMapButton::kSize);
  // The least distance, on one axis at least, between the places two markers are drawn at.
  static constexpr float kSpread = static_cast<float>(PresetMapButton::kSize / 2);

  // A zoom and the view position at that zoom (the visible part's top-left corner).
  struct View {
    float zoom;
    juce::Point<int> position;
  };

  explicit CPresetMapComponent(ISoundMapSupport* support);
  ~CPresetMapComponent() override;

  void paint(juce::Graphics& g) override;
  void resized() override {}

  // Moves and sizes every marker for zoom z (markers of 16 z pixels, at most 32) and the map to
  // 1024 z pixels square, then repaints once.
  void setZoomFactor(float zoom);
  float getZoomFactor() const { return zoom_; }
  // The view that shows every marker whole in a square window of `viewSize` pixels (less the
  // scroll bars when the map is larger than that): the largest zoom from `largest` down to
  // `smallest`, in hundredths, at which they fit, and the position that centres them; the smallest
  // zoom when none fits. Zoom 1 from the top-left corner for a map without markers.
  View fittingView(double smallest, double largest, int viewSize, int scrollBarThickness) const;

  void setPresetSelector(IPresetSelector* selector) { selector_ = selector; }
  const CPresetCache& getPresetCache() const { return cache_; }
  const std::vector<std::unique_ptr<PresetMapButton>>& markers() const { return markers_; }
  // Where marker k is drawn, in map units: its preset's place but for the two exceptions above.
  juce::Point<float> drawnPlace(size_t k) const { return drawnPlaces_[k]; }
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
  // map's pixels, in no particular order; slots left empty are null. Nearness is measured from
  // the presets' places, where the map put them, whether or not a marker is drawn beside its place.
  void findNearestPresets(int x, int y, std::array<const CPresetCacheEntry*, kCorners>& entries,
                          std::array<juce::Point<float>, kCorners>& points) const;

  void mouseDown(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;

 private:
  // Marker k's bounds at zoom z.
  juce::Rectangle<int> markerBounds(size_t k, float zoom) const;

  CPresetCache cache_;
  juce::Image background_;
  IPresetSelector* selector_ = nullptr;
  float zoom_ = 1.0f;
  std::vector<std::unique_ptr<PresetMapButton>> markers_;
  std::vector<juce::Point<float>> drawnPlaces_;
};
