/*
 * Keeps a list of presets in step with numbered folders on disk. Creating, removing, renaming and
 * sorting each go through a RecordLevel built for that call over the list and its folders, while
 * AddPreset appends at the end without sorting. The list holds raw pointers, and one flag for the
 * whole list decides whether the destructor deletes them.
 */
#include "presets/CSubBank.h"

#include <cstring>

#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/RecordLevel.h"

CSubBank::~CSubBank() {
  if (m_ownsPresets) ClearPresets();
}

CPreset* CSubBank::GetPresetAt(int k) const {
  return (k >= 0 && k < GetNbPresets()) ? m_presets[static_cast<std::size_t>(k)] : nullptr;
}

// Names match byte for byte, so case counts; the first of equal names wins, and a null name gives
// -1.
int CSubBank::SearchPresetName(const char* name) const {
  for (int k = 0; k < GetNbPresets(); ++k)
    if (name != nullptr && std::strcmp(m_presets[static_cast<std::size_t>(k)]->GetName(), name) == 0)
      return k;
  return -1;
}

// Byte order, so "Zed" comes before "alpha".
bool CSubBank::ComparePresets(const CPreset* a, const CPreset* b) {
  return std::strcmp(a->GetName(), b->GetName()) < 0;
}

FolderLevel CSubBank::PresetFolders(PluginSpecific* specific, const std::string& bankPath, int j) {
  return FolderLevel(specific, LibraryText::join(bankPath, LibraryText::numbered(CCPFileIO::BANQUE_STRING, j)),
                     CCPFileIO::INSTRUMENT_STRING, CCPFileIO::INSTRUMENT_NAME);
}

int CSubBank::CreatePresetFile(PluginSpecific* specific, const std::string& folder,
                               const char* name) {
  // AddPreset passes the scratch folder of addBuilt here, so a failure in either file never leaves
  // a half-filled folder under its final name.
  int result = NameFile::write(specific, LibraryText::join(folder, CCPFileIO::INSTRUMENT_NAME), name);
  if (result == CCPFileIO::kOk)
    result = NameFile::write(specific, LibraryText::join(folder, CCPFileIO::PARAMETERS_NAME), "");
  return result;
}

int CSubBank::SetPresetFileName(PluginSpecific* specific, const std::string& bankPath, int j,
                                int k, const char* name) {
  // The added '\0' counts in the string's length: "Pad" is handed on as four characters. The name
  // must not be null.
  const std::string content = std::string(name) + '\0';
  return NameFile::write(specific, PresetFolders(specific, bankPath, j).nameFilePath(k), content);
}

int CSubBank::AddPreset(CPreset* preset, const std::string& bankPath, int j, bool createFolder) {
  if (preset == nullptr) return CCPFileIO::kOk;
  // The next free position is also the folder number: with presets 0 to 2 in the list, the new one
  // gets 3.
  preset->fileIndex = GetNbPresets();
  if (createFolder) {
    const int result = PresetFolders(m_specific, bankPath, j)
                           .addBuilt(preset->fileIndex, [&](const std::string& folder) {
                             return CreatePresetFile(m_specific, folder, preset->GetName());
                           });
    if (result != CCPFileIO::kOk) {
      delete preset;
      return result;
    }
  }
  try {
    m_presets.push_back(preset);
  } catch (...) {
    delete preset;
    throw;
  }
  return CCPFileIO::kOk;
}

void CSubBank::AddPresetAll(CPreset* preset) {
  if (preset == nullptr) return;
  // Ends ownership for the whole list, so owned and borrowed presets must not share a sub-bank.
  m_ownsPresets = false;
  m_presets.push_back(preset);
}

int CSubBank::CreatePreset(const char* name, const std::string& bankPath, int j) {
  auto* preset = new CPreset;
  preset->SetName(name);
  RecordLevel<CPreset> level(PresetFolders(m_specific, bankPath, j), m_presets, &ComparePresets, LevelRule::Names);
  return level.add(preset, [&](const std::string& folder) {
    return CreatePresetFile(m_specific, folder, name);
  });
}

int CSubBank::RemovePresetAt(const std::string& bankPath, int j, int k) {
  // An index out of range counts as success and leaves the disk alone.
  if (GetPresetAt(k) == nullptr) return CCPFileIO::kOk;
  RecordLevel<CPreset> level(PresetFolders(m_specific, bankPath, j), m_presets, &ComparePresets, LevelRule::Names);
  return level.remove(k);
}

int CSubBank::RenamePresetAt(const std::string& bankPath, int j, int k, const char* name) {
  RecordLevel<CPreset> level(PresetFolders(m_specific, bankPath, j), m_presets, &ComparePresets, LevelRule::Names);
  return level.rename(k, name, [&](int number, const char* newName) {
    return SetPresetFileName(m_specific, bankPath, j, number, newName);
  });
}

int CSubBank::Sort(const std::string& bankPath, int j) {
  RecordLevel<CPreset> level(PresetFolders(m_specific, bankPath, j), m_presets, &ComparePresets, LevelRule::Names);
  return level.sort();
}

// Does not look at m_ownsPresets; the destructor tests it first, and a direct call suits only a
// list that owns its presets.
void CSubBank::ClearPresets() {
  for (CPreset* preset : m_presets) delete preset;
  m_presets.clear();
}
