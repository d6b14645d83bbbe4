#pragma once
// The process-wide preset library: banks of sub-banks of presets, mirrored folder for folder on
// disk, kept sorted by name, plus the "All" bank that gathers every preset under its sub-bank
// name. One recursive lock guards it all; callers that chain several calls hold Lock() across
// them so that no index moves under them.
//
// Other processes (another host, presetlib) may share the folders: every change on disk holds
// the data folder's LibraryLock, and first takes in what the others changed since this tree last
// looked, finding the records it was asked to change again by their names.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/LibraryLock.h"
#include "presets/CBank.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"
#include "presets/FolderLevel.h"
#include "presets/PresetTreeListener.h"

struct PluginSpecific;

class PresetTree {
 public:
  static constexpr int kFailure = -1;
  static constexpr const char* kAllBankName = "All";
  static constexpr const char* kErrorName = "Error";
  static constexpr std::size_t kNameBufferSize = 128;  // callers' name buffers hold at least this
  static constexpr const char* kRunningPrefix = "running";
  // A change given up because another process held the data folder's lock for too long.
  static constexpr int kLibraryBusy = -31;

  explicit PresetTree(PluginSpecific* specific);
  ~PresetTree();
  PresetTree(const PresetTree&) = delete;
  PresetTree& operator=(const PresetTree&) = delete;

  static std::recursive_mutex& Lock();

  void AddPresetTreeListener(PresetTreeListener* listener);
  void RemovePresetTreeListener(PresetTreeListener* listener);
  // For checks.
  std::size_t listenerCount() const;
  void NotifyBankList();
  void NotifySubBankList();
  void NotifyPresetList();

  int GetNbBank() const;
  int GetNbrFichiers() const;
  CBank* GetBankAt(int i) const;
  int SearchBankName(const char* name) const;
  int GetNbrBanque(int i) const;
  int GetNbrInstrument(int i, int j) const;
  const char* lectureNomFichier(int i) const;
  const char* lectureNomBanque(int i, int j) const;
  const char* lectureNomInstrument(int i, int j, int k) const;
  bool IsBankWritable(int i) const;

  // The creating operations write the name they used back (buffers of kNameBufferSize bytes).
  // Every change returns 0, -1 for an unknown record or a refused name (a rename to a sibling's
  // name included), kLibraryBusy, or the code of the disk step that failed; on any failure the
  // tree in memory is as before.
  int CreerRepertoireFichier(char* bankName, char* subBankName, char* presetName);
  int CreerRepertoireBanque(char* subBankName, char* presetName, int i);
  int CreerRepertoireInstrument(char* presetName, int i, int j);
  int EcritureNomFichier(const char* name, int i);
  int EcritureNomBanque(const char* name, int i, int j);
  int EcritureNomInstrument(const char* name, int i, int j, int k);
  int SuprimeRepertoireFichier(int i);
  int SuprimeRepertoireBanque(int i, int j);
  int SuprimeRepertoireInstrument(int i, int j, int k);

  // The tree owns the bank from the call on: one it cannot add is deleted.
  int AddBank(CBank* bank, bool createFolder);
  // For a caller that writes folders itself (bank import) while it holds a LibraryLock: takes in
  // what other processes changed and counts the change to come. 0 or kLibraryBusy.
  int FollowDisk();
  // Reads the folders again, levels left in mid-change put right as after a crash, and tells the
  // listeners: for a change that an exception cut short. Without the data folder's lock, the next
  // change reads them again.
  void Reload();
  int SetBankFileName(const char* name, int i);
  int Sort();
  int RefreshBankAll();
  void ClearAll();

  CCPFileIO* OuvrirFichierMultiPatchLecture(int i, int j, int k);
  CCPFileIO* OuvrirFichierMultiPatchEcriture(int i, int j, int k);

  int GetNbSessions();
  // Other sessions would announce themselves with "running" markers, which nothing makes: there
  // is never a second session to follow or a folder tree of one to repair.
  void UpdateSessionTree() {}
  void CheckRootDir() {}

  // Tree cache and session marker.
  int BuildTreeFile(bool build);
  int BuildTreeCache();
  void CheckSessionFileLaunch();
  void CheckSessionFileQuit();
  const char* GetVersion() const { return m_version; }

  // Puts right every level whose folders were left in mid-change by a crash; true when one was.
  bool RepairFolders();

  static std::string getBankPath(int i);
  static FolderLevel BankFolders(PluginSpecific* specific);
  // The first free name among existing ones by the naming rule; empty when none fits.
  template <class Exists>
  static std::string UniqueName(const char* requested, const Exists& exists);

 private:
  CBank* realBank(int i) const;
  CSubBank* realSubBank(int i, int j) const;
  CCPFileIO* openParameters(int i, int j, int k, const char* mode);
  int ensureSaveFolder();
  int loadFromCache(CCPFileIO* io);
  int walkFolders(CChunk* writer, bool build);
  void dropBanks();
  bool repairLevel(FolderLevel level, bool banks);
  struct Address {
    std::string bank, subBank, preset;
  };
  Address namesAt(const int* i, const int* j, const int* k) const;
  bool findAgain(const Address& names, int* i, int* j, int* k) const;
  // Under lock: reloads the tree when another process changed the folders, then finds the
  // addressed records (null for none) again. 0, kLibraryBusy or kFailure (a record is gone).
  int followOthers(const LibraryLock& lock, int* i = nullptr, int* j = nullptr, int* k = nullptr);
  // followOthers, then counts this change for the other processes.
  int beginChange(LibraryLock& lock, int* i = nullptr, int* j = nullptr, int* k = nullptr);
  bool hasSiblingNamed(const char* name, int i, int j, int k) const;

  std::vector<CBank*> m_banks;
  std::vector<PresetTreeListener*> m_listeners;
  std::unique_ptr<CBank> m_allBank;
  char m_version[CBank::kVersionSize + 1] = "0000";
  std::unique_ptr<CChunk> m_chunk;
  bool m_rebuild = false;
  uint64_t m_generation = 0;  // the data folder's change count the tree last matched
  bool m_inStep = false;      // false until the tree was loaded under the lock
  PluginSpecific* m_specific;  // not owned
};

template <class Exists>
std::string PresetTree::UniqueName(const char* requested, const Exists& exists) {
  const bool empty = requested == nullptr || requested[0] == '\0';
  const std::string stem = empty ? CCPFileIO::DEFAULT_NAME : requested;
  std::string candidate = empty ? stem + "0" : stem;
  for (unsigned long counter = 0; exists(candidate.c_str()); ++counter)
    candidate = stem + std::to_string(counter);
  return candidate.size() < kNameBufferSize ? candidate : std::string();
}
