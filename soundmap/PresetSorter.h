#pragma once
// The order of the preset list by one of its columns: 1 name and 3 author byte by byte (as
// strcmp), 2 instrument type, 4 the memory that holds the preset (none first, then #1 to #4).

#include "soundmap/CPresetCacheEntry.h"

class CPresetListComponent;

class PresetSorter {
 public:
  PresetSorter(const CPresetListComponent* list, int column, bool descending)
      : list_(list), column_(column), descending_(descending) {}

  // Whether a goes before b.
  bool operator()(const CPresetCacheEntry* a, const CPresetCacheEntry* b) const;
  // Below, at or above 0 as a sorts before, with or after b in ascending order.
  int compare(const CPresetCacheEntry* a, const CPresetCacheEntry* b) const;

 private:
  const CPresetListComponent* list_;
  int column_;
  bool descending_;
};
