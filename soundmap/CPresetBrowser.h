#pragma once
// The preset browser: one of three views of the map's presets (the sound map, the list, the
// compass morph view) in a 512 x 512 area under the bar, with the mini-map, the zoom control and
// the instrument filter at the right; the map opens at the largest zoom that shows every marker.
// It keeps a history of the presets it showed (back and forward), four snapshot memories (the
// morph view's corners, by compass point: North, East, South, West), and offers a tools menu
// behind a hidden button.
//
// Choosing a preset in the browser loads it into the instrument; a change made elsewhere
// (externalLoadPreset) is followed without loading anything. Every entry pointer it holds points
// into the map view's cache, which does not change while the browser lives: a rebuilt map comes
// with a new browser (forceReloading closes this one).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "soundmap/CInstSelectorComponent.h"
#include "soundmap/CMapNavigator.h"
#include "soundmap/CMorpherComponent.h"
#include "soundmap/CPresetBrowserBar.h"
#include "soundmap/CPresetListComponent.h"
#include "soundmap/CPresetMapComponent.h"
#include "soundmap/IPresetSelector.h"
#include "soundmap/ListenedViewport.h"
#include "soundmap/SliderExt.h"

class CPresetBrowser : public juce::Component,
                       public juce::ChangeListener,
                       public juce::ActionListener,
                       public IPresetSelector,
                       public juce::Slider::Listener,
                       public juce::Button::Listener {
 public:
  static constexpr int kWidth = 640;
  // The bar's 30 rows and the views' 512: the whole layout, the filter's all/none button included.
  static constexpr int kHeight = 542;
  static constexpr double kMinimumZoom = 0.5;
  static constexpr double kMaximumZoom = 5.0;
  enum View { kMapView = 0, kListView = 1, kMorphView = 2 };
  // Memories by compass point.
  enum Corner { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3, kCornerCount = 4 };

  static constexpr const char* kNotEnoughTitle = "Not Enough Snapshots";
  static constexpr const char* kNotEnoughForMorphing =
      "You have to take at least two snapshots before entering the morphing view";
  static constexpr const char* kNotEnoughForComparing =
      "You have to take at least two snapshots before comparing presets";

  static constexpr const char* zoomout_png = "zoomout.png";
  static constexpr const char* zoomoutdown_png = "zoomoutdown.png";
  static constexpr const char* zoomin_png = "zoomin.png";
  static constexpr const char* zoomindown_png = "zoomindown.png";
  static constexpr const char* zoomactual_png = "zoomactual.png";
  static constexpr const char* zoomactualdown_png = "zoomactualdown.png";
  static constexpr const char* zoomfill_png = "zoomfill.png";
  static constexpr const char* zoomfilldown_png = "zoomfilldown.png";

  explicit CPresetBrowser(ISoundMapSupport* support);
  ~CPresetBrowser() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  void changeListenerCallback(juce::ChangeBroadcaster* source) override;
  // The commands of the bar and of the morph view's corners.
  void actionListenerCallback(const juce::String& command) override;
  void forceReloading() override;
  // Makes the entry the current one; loads it into the instrument and tells the editor, unless the
  // instrument already changed to it (external). A call made while another runs is dropped.
  virtual void loadPreset(const CPresetCacheEntry* entry, bool external);
  void selectPreset(const CPresetCacheEntry* entry) override;
  virtual void externalSelectPreset(const CPresetCacheEntry* entry);
  void sliderValueChanged(juce::Slider* slider) override;
  void buttonClicked(juce::Button* button) override;

  // A preset change made elsewhere, by id; ignored when the map does not know the preset.
  void externalLoadPreset(int presetId);
  void setView(int view);
  View getView() const;
  void saveSnap(int index);
  void loadSnap(int index);
  // The "Generation settings" dialog; true when the user confirmed it.
  bool editMapSettings(CPresetCache& cache);

  const CPresetCacheEntry* currentEntry() const { return current_; }
  const std::vector<const CPresetCacheEntry*>& backHistory() const { return back_; }
  const std::vector<const CPresetCacheEntry*>& forwardHistory() const { return forward_; }
  const std::array<const CPresetCacheEntry*, kCornerCount>& snapshots() const { return snapshots_; }

  CPresetMapComponent& mapView() { return *map_; }
  CPresetListComponent& listView() { return *list_; }
  CMorpherComponent& morphView() { return *morph_; }
  ListenedViewport& mapViewport() { return *viewport_; }
  CInstSelectorComponent& filter() { return *filter_; }
  CMapNavigator& miniMap() { return *navigator_; }
  SliderExt& zoomSlider() { return *zoomSlider_; }
  CPresetBrowserBar& bar() { return *bar_; }
  juce::ImageButton& zoomOutButton() { return *zoomOut_; }
  juce::ImageButton& zoomInButton() { return *zoomIn_; }
  juce::ImageButton& zoomActualButton() { return *zoomActual_; }
  juce::ImageButton& zoomFillButton() { return *zoomFill_; }

 private:
  void showEveryMarker();
  void choose(const CPresetCacheEntry* entry, bool external);
  int filledSnapshots() const;
  void reZoom(double zoom);
  void showToolsMenu();
  void rebuildMapHere();
  void updateHistoryButtons();

  ISoundMapSupport* support_;
  std::vector<const CPresetCacheEntry*> back_;
  std::vector<const CPresetCacheEntry*> forward_;
  const CPresetCacheEntry* current_ = nullptr;
  std::array<const CPresetCacheEntry*, kCornerCount> snapshots_{};
  int loadingGuard_ = 0;
  std::unique_ptr<CPresetListComponent> list_;
  std::unique_ptr<CMorpherComponent> morph_;
  std::unique_ptr<ListenedViewport> viewport_;
  CPresetMapComponent* map_;  // the viewport's viewed component, owned by it
  std::unique_ptr<CInstSelectorComponent> filter_;
  std::unique_ptr<CMapNavigator> navigator_;
  std::unique_ptr<SliderExt> zoomSlider_;
  std::unique_ptr<CPresetBrowserBar> bar_;
  std::unique_ptr<juce::ImageButton> zoomOut_;
  std::unique_ptr<juce::ImageButton> zoomIn_;
  std::unique_ptr<juce::ImageButton> zoomActual_;
  std::unique_ptr<juce::ImageButton> zoomFill_;
};
