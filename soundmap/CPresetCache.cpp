#include "soundmap/CPresetCache.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "presets/CCPFileIO.h"
#include "presets/LibraryText.h"
#include "presets/ParamProgrammeV1.h"
#include "soundmap/MapBackground.h"
#include "soundmap/OstrandFileOutputStream.h"
#include "soundmap/ScopedCLocale.h"

std::array<float, 4> CPresetCache::sWeights = CPresetCache::kDefaultWeights;

namespace {

// A line is formatted into this many bytes, and a token of the file is read into as many.
constexpr size_t kLineSize = 256;
// The instrument part of a feature vector: this times the instrument weight for the preset's own
// type, 0 for the eleven others.
constexpr float kInstrumentScale = 7.0f;
constexpr int kFieldCount = 7;

// What a corrupt file may hold must not reach the views, which index tables by the type and
// turn places into pixels.
float placeInRange(float value) {
  if (!std::isfinite(value)) return MapPoint::kMiddle;
  return std::clamp(value, 0.0f, MapPoint::kLast);
}

void putInRange(CPresetCacheEntry& entry) {
  if (entry.instrument < 0 || entry.instrument >= kInstrumentTypeCount) entry.instrument = kInstrumentOther;
  entry.x = placeInRange(entry.x);
  entry.y = placeInRange(entry.y);
}

struct FileObject {
  explicit FileObject(PluginSpecific* specific) : io(CCPFileIO::GetFileIO(specific)) {}

  // A library without presets has no save folder yet: the map's files still get one.
  int openForWriting(const std::string& path, const char* mode) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      const std::string folder = path.substr(0, slash);
      const size_t parentEnd = folder.rfind('/');
      const std::string parent = parentEnd != std::string::npos ? folder.substr(0, parentEnd) : std::string();
      const std::string name = parentEnd != std::string::npos ? folder.substr(parentEnd + 1) : folder;
      io->Mkdir(parent.c_str(), name.c_str());
    }
    return io->Open(path.c_str(), mode);
  }

  std::unique_ptr<CCPFileIO> io;
};

}  // namespace

const CPresetCacheEntry* CPresetCache::lookupEntry(int id) const {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [id](const CPresetCacheEntry& entry) { return entry.id == id; });
  return found != entries_.end() ? &*found : nullptr;
}

std::string CPresetCache::formatLine(const CPresetCacheEntry& entry) {
  char line[kLineSize];
  const ScopedCLocale cNumbers;
  const int length = std::snprintf(line, sizeof line, "%d,%d,%e,%e,%d,%d,%s,%s\n", entry.id, entry.instrument,
                                   static_cast<double>(entry.x), static_cast<double>(entry.y), entry.firstFlag,
                                   entry.secondFlag, entry.name, entry.author);
  return std::string(line, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1)));
}

bool CPresetCache::parseToken(const char* token, CPresetCacheEntry& entry) {
  int id = 0, instrument = 0, firstFlag = 0, secondFlag = 0;
  float x = 0.0f, y = 0.0f;
  char names[kLineSize] = {};
  const ScopedCLocale cNumbers;
  if (std::sscanf(token, "%d,%d,%e,%e,%d,%d,%255s", &id, &instrument, &x, &y, &firstFlag, &secondFlag, names) !=
      kFieldCount)
    return false;
  entry = CPresetCacheEntry{};
  entry.id = id;
  entry.instrument = instrument;
  entry.x = x;
  entry.y = y;
  entry.firstFlag = firstFlag != 0 ? 1 : 0;
  entry.secondFlag = secondFlag != 0 ? 1 : 0;
  const char* comma = std::strchr(names, ',');
  const size_t nameLength = comma != nullptr ? static_cast<size_t>(comma - names) : std::strlen(names);
  LibraryText::copyName(entry.name, sizeof entry.name, std::string_view(names, nameLength));
  if (comma != nullptr) LibraryText::copyName(entry.author, sizeof entry.author, comma + 1);
  return true;
}

bool CPresetCache::saveCache(const char* path, PluginSpecific* specific) const {
  FileObject file(specific);
  if (file.openForWriting(path, "w") != CCPFileIO::kOk) return false;
  bool written = true;
  for (const CPresetCacheEntry& entry : entries_) {
    const std::string line = formatLine(entry);
    written = written && file.io->Write(line.data(), 1, line.size()) == CCPFileIO::kOk;
  }
  // The file replaces the old one only when it was written whole.
  return file.io->Close() == CCPFileIO::kOk && written;
}

void CPresetCache::loadCache(const char* path, PluginSpecific* specific) { read(path, specific, nullptr); }

void CPresetCache::loadCache(ISoundMapSupport* support) {
  std::unordered_set<int> library;
  for (int id = support->getNextPresetID(ISoundMapSupport::kStartOfWalk); id >= 0; id = support->getNextPresetID(id)) library.insert(id);
  read(support->getDefPresetCacheFName().c_str(), support->getPluginSpecific(), &library);
}

void CPresetCache::read(const char* path, PluginSpecific* specific, const std::unordered_set<int>* library) {
  FileObject file(specific);
  if (file.io->Open(path, "r") != CCPFileIO::kOk) return;
  entries_.clear();
  std::unordered_set<int> listed;
  char token[kLineSize];
  while (!file.io->IsEof()) {
    const int scanned = file.io->ScanString(token, sizeof token);
    // A run of token bytes too long for any line is skipped like any token that does not parse.
    if (scanned == CCPFileIO::kTokenTooLong) continue;
    if (scanned != CCPFileIO::kOk) break;
    CPresetCacheEntry entry;
    if (!parseToken(token, entry)) continue;
    if (library != nullptr && (library->count(entry.id) == 0 || !listed.insert(entry.id).second)) continue;
    putInRange(entry);
    entries_.push_back(entry);
  }
  file.io->Close();
}

CPresetCacheEntry CPresetCache::makeEntry(ISoundMapSupport* support, int id, int instrument) {
  CPresetCacheEntry entry;
  entry.id = id;
  entry.instrument = instrument;
  LibraryText::copyName(entry.name, sizeof entry.name, support->getPresetName(id).c_str());
  LibraryText::copyName(entry.author, sizeof entry.author, support->getPresetAuthor(id).c_str());
  return entry;
}

// Presets are read, not loaded: the instrument goes on playing what the user set up, and the
// audio is never silenced for the walk, however large the library.
void CPresetCache::buildCache(ISoundMapSupport* support, std::vector<std::vector<float>>& features) {
  entries_.clear();
  for (int id = support->getNextPresetID(ISoundMapSupport::kStartOfWalk); id >= 0; id = support->getNextPresetID(id)) {
    const int type = support->getPresetInstrument(id);
    std::vector<float> feature(kInstrumentTypeCount, 0.0f);
    if (type >= 0 && type < kInstrumentTypeCount)
      feature[static_cast<size_t>(type)] = kInstrumentScale * sWeights[kWeightInstrument];

    ParamProgramme programme = support->readPresetChunk(id);
    ParamProgrammeV1::normalizeV1(programme);
    std::vector<float> part;
    support->getMatrixCellVector(part, &programme);
    for (float value : part) feature.push_back(value * sWeights[kWeightMatrix]);
    part.clear();
    support->getPresetVector(part, &programme);
    for (float value : part) feature.push_back(value * sWeights[kWeightParameters]);

    features.push_back(std::move(feature));
    entries_.push_back(makeEntry(support, id, type));
  }
}

bool CPresetCache::updateCache(ISoundMapSupport* support, const std::vector<MapPoint>& points) {
  size_t k = 0;
  for (int id = support->getNextPresetID(ISoundMapSupport::kStartOfWalk); id >= 0; id = support->getNextPresetID(id), ++k) {
    if (k >= entries_.size() || k >= points.size()) continue;
    entries_[k].x = points[k].x;
    entries_[k].y = points[k].y;
  }
  return saveCache(support->getDefPresetCacheFName().c_str(), support->getPluginSpecific());
}

juce::Image CPresetCache::createBackground() const { return MapBackground::picture(MapBackground::field(entries_)); }

bool CPresetCache::computeBackImage(ISoundMapSupport* support) const {
  // The old picture stays until the new one is complete: the file layer writes beside it and
  // renames into place on a successful close.
  FileObject file(support->getPluginSpecific());
  if (file.openForWriting(support->getDefMapImageFName(false), "wb") != CCPFileIO::kOk) return false;
  OstrandFileOutputStream stream(file.io.get());
  const bool written = juce::PNGImageFormat().writeImageToStream(createBackground(), stream);
  return file.io->Close() == CCPFileIO::kOk && written;
}
