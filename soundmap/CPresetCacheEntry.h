#pragma once
// One preset as the sound map keeps it: its id, its instrument type, its place on the map and the
// two names shown beside it.

#include <cstddef>
#include <cstdint>

struct CPresetCacheEntry {
  static constexpr std::size_t kNameSize = 24;  // 23 bytes of text and the terminator

  int32_t id = 0;
  int32_t instrument = 0;
  float x = 0.0f;
  float y = 0.0f;
  // Kept through the cache file; nothing reads them.
  uint8_t firstFlag = 0;
  uint8_t secondFlag = 0;
  char name[kNameSize] = {};
  char author[kNameSize] = {};
};
