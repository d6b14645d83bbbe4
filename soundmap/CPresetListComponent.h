#pragma once
// The list view of the browser: a four-column table (Name, Instrument, Author, Snap) of the
// presets of the map's cache that the instrument filter shows, sortable by any column, with the
// browser's current preset highlighted. Selecting another row, with the mouse or the keys, asks
// the browser to load that preset.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "soundmap/CPresetCache.h"
#include "soundmap/IPresetSelector.h"
#include "soundmap/PresetMapButton.h"

class CPresetListComponent : public juce::Component, public juce::TableListBoxModel {
 public:
  static constexpr int kSize = 512;
  static constexpr int kNameColumn = 1;
  static constexpr int kInstrumentColumn = 2;
  static constexpr int kAuthorColumn = 3;
  static constexpr int kSnapColumn = 4;
  static constexpr int kSnapshotCount = 4;

  explicit CPresetListComponent(ISoundMapSupport* support);
  ~CPresetListComponent() override;

  void setPresetSelector(IPresetSelector* selector) { selector_ = selector; }
  // The browser's four memories (North, East, South, West), read for the Snap column.
  void setSnapshots(const CPresetCacheEntry* const* snapshots) { snapshots_ = snapshots; }
  void setPresetCache(const CPresetCache* cache);
  void updateInstVisibility(int mask);
  void rebuildList();

  // The browser's current preset; its row, when listed, becomes the one selected and is scrolled
  // into view.
  void highlightPreset(const CPresetCacheEntry* entry);
  bool isRowHilited(int row) const;
  // 0 for a preset in no memory, else the number of the first memory holding it (North, East,
  // South, West order).
  int getSnapPresetIndex(const CPresetCacheEntry* entry) const;
  // The Snap cell: "*N", or two spaces.
  juce::String getSnapText(const CPresetCacheEntry* entry) const;

  int getNumRows() override;
  void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
  void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
  void sortOrderChanged(int columnId, bool forwards) override;
  void selectedRowsChanged(int lastRowSelected) override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  const std::vector<const CPresetCacheEntry*>& rows() const { return rows_; }
  const CPresetCacheEntry* highlightedEntry() const { return highlighted_; }
  int sortKey() const { return sortKey_; }
  juce::TableListBox& table() { return *table_; }

 private:
  IPresetSelector* selector_ = nullptr;
  int mask_;
  int sortKey_ = 0;
  const CPresetCache* cache_ = nullptr;
  std::vector<const CPresetCacheEntry*> rows_;
  const CPresetCacheEntry* highlighted_ = nullptr;
  std::unique_ptr<PresetMapButton> nameIcon_;
  const CPresetCacheEntry* const* snapshots_ = nullptr;
  std::unique_ptr<juce::TableListBox> table_;
};
