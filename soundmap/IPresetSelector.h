#pragma once
// What the list and the map view ask of the browser that shows them.

struct CPresetCacheEntry;

class IPresetSelector {
 public:
  // Loads the entry's preset into the instrument.
  virtual void selectPreset(const CPresetCacheEntry* entry) = 0;
  // Closes the browser, so that its next opening reads the map's files anew.
  virtual void forceReloading() = 0;

 protected:
  ~IPresetSelector() = default;
};
