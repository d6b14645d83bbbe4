#pragma once
// The sound map's list of presets: one entry per preset with its id, instrument type, place on the
// map and names, kept in the text file "presetCache.dat" of the save folder so that the map opens
// without reading the library. A rebuild makes the list afresh: it reads every preset, takes a
// feature vector of each for the scaling, stores the places it gets back and writes the file and
// the map's background picture.
//
// The file holds one line per entry, "%d,%d,%e,%e,%d,%d,%s,%s\n" (id, type, x, y, two flags, name,
// author), always with a decimal point. It is read token by token (runs of bytes 33 to 122), so a
// blank inside a name cuts it there; entries are put in range as they are read (see loadCache).
//
// The views keep pointers to entries: a cache on display is never changed.

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "soundmap/CPresetCacheEntry.h"
#include "soundmap/ISoundMapSupport.h"
#include "soundmap/MapPoint.h"

namespace juce {
class Image;
}

class CPresetCache {
 public:
  // The weights of the feature vector's parts, for every cache of the process. Never saved.
  enum Weight { kWeightInstrument = 0, kWeightAttributes = 1, kWeightParameters = 2, kWeightMatrix = 3 };
  static constexpr std::array<float, 4> kDefaultWeights = {1.0f, 10.0f, 7.0f, 2.0f};
  static std::array<float, 4> sWeights;

  const std::vector<CPresetCacheEntry>& entries() const { return entries_; }
  std::vector<CPresetCacheEntry>& entries() { return entries_; }
  // The first entry with that id, or null.
  const CPresetCacheEntry* lookupEntry(int id) const;

  // False when the file could not be written whole; a previous file then stays as it was.
  bool saveCache(const char* path, PluginSpecific* specific) const;
  // Replaces the entries by the file's; a file that cannot be opened leaves them as they were.
  void loadCache(const char* path, PluginSpecific* specific);
  // The instrument's cache file, keeping the first entry of each preset its library has: a file
  // made for another library, or damaged, may list presets that are gone, or one many times.
  void loadCache(ISoundMapSupport* support);

  static CPresetCacheEntry makeEntry(ISoundMapSupport* support, int id, int instrument);
  // Reads every preset of the library (the instrument is not touched) and makes one entry and one
  // feature vector (appended to features) per preset.
  void buildCache(ISoundMapSupport* support, std::vector<std::vector<float>>& features);
  // Stores the points as the entries' places and writes the cache file; false when it could not
  // be written.
  bool updateCache(ISoundMapSupport* support, const std::vector<MapPoint>& points);

  // The background picture of the entries.
  juce::Image createBackground() const;
  // Writes that picture as "mapBackground.png"; false when it could not be written, in which
  // case a previous picture stays as it was.
  bool computeBackImage(ISoundMapSupport* support) const;

  // One line of the file, with its line feed.
  static std::string formatLine(const CPresetCacheEntry& entry);
  // An entry from one token of the file; false when the token does not hold all seven fields.
  static bool parseToken(const char* token, CPresetCacheEntry& entry);

 private:
  // Reads the file; with `library`, only the first entry of each id it holds is kept.
  void read(const char* path, PluginSpecific* specific, const std::unordered_set<int>* library);

  std::vector<CPresetCacheEntry> entries_;
};
