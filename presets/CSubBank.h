#pragma once
// A sub-bank: a named list of presets, mirrored by the folder B<j> of its bank. A sub-bank of
// the "All" bank only lists presets that real sub-banks own.

#include <string>
#include <vector>

#include "presets/CPreset.h"

struct PluginSpecific;
class FolderLevel;

class CSubBank {
 public:
  explicit CSubBank(PluginSpecific* specific) : m_specific(specific) {}
  ~CSubBank();
  CSubBank(const CSubBank&) = delete;
  CSubBank& operator=(const CSubBank&) = delete;

  int SetName(const char* name) {
    m_name = name ? name : "";
    return 0;
  }
  const char* GetName() const { return m_name.c_str(); }

  int GetNbPresets() const { return static_cast<int>(m_presets.size()); }
  CPreset* GetPresetAt(int k) const;
  int SearchPresetName(const char* name) const;

  // Appends and takes the preset. With createFolder, its folder I<n> with name file and empty
  // parameter file is made first under bankPath/B<j>; when that fails the preset is deleted,
  // nothing is appended and the code is returned.
  int AddPreset(CPreset* preset, const std::string& bankPath, int j, bool createFolder);
  // Lists a preset of a real sub-bank without taking it ("All" bank).
  void AddPresetAll(CPreset* preset);
  // Creates a preset named name (already unique) with its folder and sorts; the code of the
  // first failing disk step, memory unchanged then.
  int CreatePreset(const char* name, const std::string& bankPath, int j);
  // Deletes preset k and its folder, renumbering the folders that followed.
  int RemovePresetAt(const std::string& bankPath, int j, int k);
  int RenamePresetAt(const std::string& bankPath, int j, int k, const char* name);
  int Sort(const std::string& bankPath, int j);
  void ClearPresets();

  static bool ComparePresets(const CPreset* a, const CPreset* b);
  static FolderLevel PresetFolders(PluginSpecific* specific, const std::string& bankPath, int j);
  // Writes a new preset's folder content into folder.
  static int CreatePresetFile(PluginSpecific* specific, const std::string& folder, const char* name);
  static int SetPresetFileName(PluginSpecific* specific, const std::string& bankPath, int j, int k,
                               const char* name);

  int fileIndex = -1;

 private:
  PluginSpecific* m_specific;  // not owned
  std::vector<CPreset*> m_presets;
  bool m_ownsPresets = true;
  std::string m_name = "SubBank?";
};
