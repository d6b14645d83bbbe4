/*
 * Sweeps the preset library for files left by interrupted writers and counts those removed. The
 * data folder and "save" are handled directly, then the recursion goes down through banks,
 * sub-banks and presets, with kRecordLevels giving the folder prefix and file names at each depth.
 */
#include "presets/LibraryLeftovers.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/FolderListing.h"
#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/KorvanavPrefs.h"

namespace {

namespace fs = std::filesystem;

// These lists must name each file written in such a folder; a file missing here keeps its
// leftovers.
constexpr std::string_view kDataFolderFiles[] = {CCPFileIO::TREE_CACHE_FILE, CCPFileIO::SESSION_FILE,
                                                 KorvanavPrefs::kPreferencesFileName};
constexpr std::string_view kSaveFiles[] = {CCPFileIO::PRESETMAPCACHE, CCPFileIO::PRESETMAPIMAGE,
                                           FolderLevel::kMarkerName};
constexpr std::string_view kBankFiles[] = {CCPFileIO::PRESET_NAME, FolderLevel::kMarkerName};
constexpr std::string_view kSubBankFiles[] = {CCPFileIO::BANQUE_NAME, FolderLevel::kMarkerName};
constexpr std::string_view kPresetFiles[] = {CCPFileIO::INSTRUMENT_NAME, CCPFileIO::PARAMETERS_NAME};

// The record levels below "save", outermost first: the prefix of their folders and the files
// written in each folder.
struct RecordLevel {
  const char* prefix;
  std::span<const std::string_view> files;
};
// The index is also the recursion depth: 0 for P folders, 1 for B, 2 for I.
constexpr std::array<RecordLevel, 3> kRecordLevels = {{{CCPFileIO::FICHIER_STRING, kBankFiles},
                                                       {CCPFileIO::BANQUE_STRING, kSubBankFiles},
                                                       {CCPFileIO::INSTRUMENT_STRING, kPresetFiles}}};

// The leftovers in the record folders of level `level` inside parent and in everything below them.
int removeFromLevel(const fs::path& parent, std::size_t level) {
  std::vector<std::string> names;
  FolderListing::readNames(parent, names);
  int removed = 0;
  for (const std::string& name : names) {
    // Scratch-named folders pass too, so a record whose building was cut short is also cleaned.
    if (!FolderLevel::isWrittenFolder(name, kRecordLevels[level].prefix)) continue;
    const fs::path entry = parent / name;
    std::error_code statusError;
    // symlink_status looks at the entry itself, so a link to a folder is skipped; so is an entry
    // whose status can't be read.
    if (!fs::is_directory(fs::symlink_status(entry, statusError))) continue;
    removed += AtomicFile::removeLeftovers(entry, kRecordLevels[level].files);
    // Stops below level 2, the presets, where the table ends.
    if (level + 1 < kRecordLevels.size()) removed += removeFromLevel(entry, level + 1);
  }
  return removed;
}

}  // namespace

int LibraryLeftovers::remove(const fs::path& dataFolder) {
  const fs::path save = dataFolder / CCPFileIO::SAVE_FOLDER;
  return AtomicFile::removeLeftovers(dataFolder, kDataFolderFiles) + AtomicFile::removeLeftovers(save, kSaveFiles) +
         removeFromLevel(save, 0);
}
