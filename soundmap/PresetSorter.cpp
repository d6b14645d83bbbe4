/*
 * Ranks two preset entries by the chosen column: compare picks the key and gives a three-way
 * result, which the call operator turns into a less-than test, reversed when descending.
 */
#include "soundmap/PresetSorter.h"

#include <cstring>

#include "soundmap/CPresetListComponent.h"

namespace {
int sign(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

int PresetSorter::compare(const CPresetCacheEntry* a, const CPresetCacheEntry* b) const {
  switch (column_) {
    case CPresetListComponent::kNameColumn:
      return std::strcmp(a->name, b->name);
    case CPresetListComponent::kInstrumentColumn:
      return sign(a->instrument, b->instrument);
    case CPresetListComponent::kAuthorColumn:
      return std::strcmp(a->author, b->author);
    case CPresetListComponent::kSnapColumn:
      return list_ != nullptr ? sign(list_->getSnapPresetIndex(a), list_->getSnapPresetIndex(b)) : 0;
    default:
      return 0;
  }
}

bool PresetSorter::operator()(const CPresetCacheEntry* a, const CPresetCacheEntry* b) const {
  const int c = compare(a, b);
  // Equal entries give false in both directions, as the strict ordering of the standard sort
  // algorithms requires.
  return (descending_ ? -c : c) < 0;
}
