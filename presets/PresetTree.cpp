/*
 * Keeps a preset library of banks, sub-banks and presets in memory in step with numbered folders
 * on disk, shared between threads through Lock() and between processes through LibraryLock. A
 * typical change takes both locks, calls beginChange to reload what other processes altered and to
 * find its indices again by name, edits the folders along with the lists, then rebuilds the
 * gathered bank with RefreshBankAll and notifies the listeners. An index is both a list position
 * and a folder number, so it holds only until the next reload or reordering. m_generation and
 * m_inStep record which state of the folders the memory reflects.
 */
#include "presets/PresetTree.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/os/DataFolder.h"
#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryLeftovers.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/NameRules.h"
#include "presets/RecordLevel.h"

namespace {

// A null name is refused, but an empty one passes: it goes on to UniqueName, and the creation
// fails only if that returns an empty name too.
bool acceptableRequest(const char* name) {
  return name != nullptr && (name[0] == '\0' || NameRules::isValidName(name));
}

}  // namespace

// One mutex serves every tree in the process, not one per object. It must be recursive because the
// methods nest: CreerRepertoireFichier calls CreerRepertoireBanque, which calls
// CreerRepertoireInstrument, and each of them locks again. As a function-local static it is made
// on first use, whatever the order of static initialisation.
std::recursive_mutex& PresetTree::Lock() {
  static std::recursive_mutex lock;
  return lock;
}

PresetTree::PresetTree(PluginSpecific* specific)
    : m_allBank(std::make_unique<CBank>(specific)),
      m_chunk(std::make_unique<CChunk>()),
      m_specific(specific) {
  std::lock_guard guard(Lock());
  try {
    LibraryLock library;
    if (library.held()) {
      LibraryLeftovers::remove(DataFolder::path());
      CheckSessionFileLaunch();
      // The repair comes before BuildTreeCache so that the banks are read from folders already put
      // in order.
      const bool repaired = RepairFolders();
      if (BuildTreeCache() != CCPFileIO::kOk) {
        // A first attempt that fails may leave some banks loaded, so they are dropped before the
        // second one; otherwise they would be listed twice.
        m_rebuild = true;
        dropBanks();
        BuildTreeCache();
      }
      // A repair changes folders that other processes may have loaded, so it advances the
      // generation to make them reload. Without a repair the current generation is just recorded
      // and nobody has to reload.
      m_generation = repaired ? library.advance() : library.generation();
      m_inStep = true;
    } else {
      // Another process is changing the folders and does not let go: read them as they are,
      // without repairing or caching; the first change here reloads them under the lock.
      walkFolders(nullptr, true);
    }
    RefreshBankAll();
  } catch (...) {
    // No destructor runs for a tree that was never made: the banks read so far go here.
    dropBanks();
    throw;
  }
}

PresetTree::~PresetTree() {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  // Both steps belong to the shared folders, so they are skipped when the library lock was not
  // obtained; the memory is released either way.
  if (library.held()) {
    BuildTreeFile(false);
    CheckSessionFileQuit();
  }
  m_allBank->RemoveAllSubBank();
  dropBanks();
}

void PresetTree::dropBanks() {
  // The gathered bank was handed the presets of the real banks by pointer, so it is emptied before
  // those banks are deleted. m_banks owns its raw pointers, and this is where they are freed.
  m_allBank->RemoveAllSubBank();
  for (CBank* bank : m_banks) delete bank;
  m_banks.clear();
}

// The path depends on the position alone, not on the bank's name. It must therefore be computed
// after beginChange, which may have moved the bank to another index.
std::string PresetTree::getBankPath(int i) {
  return LibraryText::join(CCPFileIO::SAVE_FOLDER, LibraryText::numbered(CCPFileIO::FICHIER_STRING, i));
}

// Must describe the same folders as getBankPath: both build on SAVE_FOLDER and FICHIER_STRING.
// PRESET_NAME is the file in each bank folder that holds the bank's name.
FolderLevel PresetTree::BankFolders(PluginSpecific* specific) {
  return FolderLevel(specific, CCPFileIO::SAVE_FOLDER, CCPFileIO::FICHIER_STRING,
                     CCPFileIO::PRESET_NAME);
}

// Listeners ---------------------------------------------------------------------------------

void PresetTree::AddPresetTreeListener(PresetTreeListener* listener) {
  std::lock_guard guard(Lock());
  m_listeners.push_back(listener);
}

void PresetTree::RemovePresetTreeListener(PresetTreeListener* listener) {
  std::lock_guard guard(Lock());
  // Takes out one registration per call, so a listener added twice needs two removals. A pointer
  // that was not registered is ignored.
  const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (found != m_listeners.end()) m_listeners.erase(found);
}

std::size_t PresetTree::listenerCount() const {
  std::lock_guard guard(Lock());
  return m_listeners.size();
}

// Like the two notifications below, this calls the listeners with Lock() held. A callback on the
// same thread may query the tree, since the mutex is recursive, but it must not add or remove
// listeners: that would change the vector this loop is walking.
void PresetTree::NotifyBankList() {
  std::lock_guard guard(Lock());
  for (PresetTreeListener* listener : m_listeners) listener->BankListChanged();
}

void PresetTree::NotifySubBankList() {
  std::lock_guard guard(Lock());
  for (PresetTreeListener* listener : m_listeners) listener->SubBankListChanged();
}

void PresetTree::NotifyPresetList() {
  std::lock_guard guard(Lock());
  for (PresetTreeListener* listener : m_listeners) listener->PresetListChanged();
}

// Queries -----------------------------------------------------------------------------------

int PresetTree::GetNbBank() const {
  std::lock_guard guard(Lock());
  return static_cast<int>(m_banks.size());
}

// One more than GetNbBank, for the gathered bank that follows the real ones.
int PresetTree::GetNbrFichiers() const { return GetNbBank() + 1; }

// Gives nullptr for the gathered bank's index as well as for one out of range. The changes look
// their bank up here, which is what keeps them off the gathered bank, as it has no folder of its
// own.
CBank* PresetTree::realBank(int i) const {
  return (i >= 0 && i < static_cast<int>(m_banks.size())) ? m_banks[static_cast<std::size_t>(i)]
                                                            : nullptr;
}

CSubBank* PresetTree::realSubBank(int i, int j) const {
  const CBank* bank = realBank(i);
  return bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
}

CBank* PresetTree::GetBankAt(int i) const {
  std::lock_guard guard(Lock());
  // The gathered bank sits just past the real ones: with 3 banks, indices 0 to 2 are real, 3 is
  // the gathered bank, and -1 or 4 gives nullptr.
  if (i == static_cast<int>(m_banks.size())) return m_allBank.get();
  return realBank(i);
}

int PresetTree::SearchBankName(const char* name) const {
  std::lock_guard guard(Lock());
  for (std::size_t i = 0; i < m_banks.size(); ++i)
    if (name != nullptr && std::strcmp(m_banks[i]->GetName(), name) == 0) return static_cast<int>(i);
  return -1;
}

int PresetTree::GetNbrBanque(int i) const {
  std::lock_guard guard(Lock());
  const CBank* bank = GetBankAt(i);
  return bank != nullptr ? bank->GetNbSubBank() : 0;
}

int PresetTree::GetNbrInstrument(int i, int j) const {
  std::lock_guard guard(Lock());
  const CBank* bank = GetBankAt(i);
  if (bank == nullptr) return kFailure;
  const CSubBank* subBank = bank->GetSubBankAt(j);
  // An absent sub-bank counts as 0 presets in the gathered bank, which has no sub-banks while the
  // library is empty; in a real bank it is an error.
  if (subBank == nullptr) return bank == m_allBank.get() ? 0 : kFailure;
  return subBank->GetNbPresets();
}

// Apart from the two constants, the name comes from a bank object that a reload deletes, so a
// caller that needs it past the next change should copy it. The same goes for the two name queries
// below.
const char* PresetTree::lectureNomFichier(int i) const {
  std::lock_guard guard(Lock());
  if (i == static_cast<int>(m_banks.size())) return kAllBankName;
  const CBank* bank = realBank(i);
  return bank != nullptr ? bank->GetName() : kErrorName;
}

const char* PresetTree::lectureNomBanque(int i, int j) const {
  std::lock_guard guard(Lock());
  const CBank* bank = GetBankAt(i);
  const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
  return subBank != nullptr ? subBank->GetName() : kErrorName;
}

const char* PresetTree::lectureNomInstrument(int i, int j, int k) const {
  std::lock_guard guard(Lock());
  const CBank* bank = GetBankAt(i);
  const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
  const CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
  return preset != nullptr ? preset->GetName() : kErrorName;
}

bool PresetTree::IsBankWritable(int i) const {
  std::lock_guard guard(Lock());
  const CBank* bank = realBank(i);
  return bank != nullptr && bank->IsWritable();
}

// Changes -----------------------------------------------------------------------------------

int PresetTree::ensureSaveFolder() {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(m_specific));
  return io->Mkdir("", CCPFileIO::SAVE_FOLDER);
}

// The name buffer is both input and output and must have room for kNameBufferSize characters. It
// receives the name actually given, and only once the preset exists, so a failure leaves the
// caller's text as it was.
int PresetTree::CreerRepertoireInstrument(char* presetName, int i, int j) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  // The indices are checked after this call, not before: it may reload the tree and rewrite i and
  // j, and pointers to banks fetched earlier would then be dangling.
  if (const int result = beginChange(library, &i, &j); result != CCPFileIO::kOk) return result;
  CSubBank* subBank = realSubBank(i, j);
  if (subBank == nullptr || !acceptableRequest(presetName)) return kFailure;
  const std::string name = UniqueName(
      presetName, [&](const char* candidate) { return subBank->SearchPresetName(candidate) >= 0; });
  if (name.empty()) return kFailure;
  const int result = subBank->CreatePreset(name.c_str(), getBankPath(i), j);
  if (result != CCPFileIO::kOk) return result;
  LibraryText::copyName(presetName, kNameBufferSize, name);
  RefreshBankAll();
  NotifyPresetList();
  return CCPFileIO::kOk;
}

int PresetTree::CreerRepertoireBanque(char* subBankName, char* presetName, int i) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i); result != CCPFileIO::kOk) return result;
  CBank* bank = realBank(i);
  if (bank == nullptr || !acceptableRequest(subBankName) || !acceptableRequest(presetName))
    return kFailure;
  const std::string name = UniqueName(
      subBankName, [&](const char* candidate) { return bank->SearchSubBankName(candidate) >= 0; });
  if (name.empty()) return kFailure;
  int result = bank->CreateSubBank(name.c_str(), getBankPath(i));
  if (result != CCPFileIO::kOk) return result;
  // CreateSubBank does not report where the sub-bank ended up, so it is found by its name, which
  // UniqueName has just made unique within the bank.
  const int j = bank->SearchSubBankName(name.c_str());
  // The nested call takes the library lock again and runs its own beginChange. That causes no
  // reload, because the outer beginChange already recorded the generation it set, so i and j stay
  // valid.
  result = CreerRepertoireInstrument(presetName, i, j);
  if (result != CCPFileIO::kOk) {
    // Undoes the sub-bank when its first preset could not be made, so that no sub-bank without a
    // preset is left. The caller gets the preset's error, not the result of this removal.
    bank->RemoveSubBankAt(getBankPath(i), j);
    RefreshBankAll();
    return result;
  }
  LibraryText::copyName(subBankName, kNameBufferSize, name);
  RefreshBankAll();
  NotifySubBankList();
  return CCPFileIO::kOk;
}

int PresetTree::CreerRepertoireFichier(char* bankName, char* subBankName, char* presetName) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library); result != CCPFileIO::kOk) return result;
  if (!acceptableRequest(bankName) || !acceptableRequest(subBankName) ||
      !acceptableRequest(presetName))
    return kFailure;
  const std::string name =
      UniqueName(bankName, [&](const char* candidate) { return SearchBankName(candidate) >= 0; });
  if (name.empty()) return kFailure;
  int result = ensureSaveFolder();
  if (result != CCPFileIO::kOk) return result;
  auto* bank = new CBank(m_specific);
  bank->SetName(name.c_str());
  RecordLevel<CBank> level(BankFolders(m_specific), m_banks, &CBank::CompareBanks, LevelRule::Banks);
  result = level.add(bank, [&](const std::string& folder) {
    return NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::PRESET_NAME), name);
  });
  if (result != CCPFileIO::kOk) return result;
  // The bank is looked up by name because its place in the list is not known from the call that
  // added it.
  const int i = SearchBankName(name.c_str());
  result = CreerRepertoireBanque(subBankName, presetName, i);
  if (result != CCPFileIO::kOk) {
    // Takes the new bank back out when its first sub-bank or preset fails, and returns that first
    // error.
    level.remove(i);
    RefreshBankAll();
    return result;
  }
  LibraryText::copyName(bankName, kNameBufferSize, name);
  RefreshBankAll();
  NotifyBankList();
  return CCPFileIO::kOk;
}

// A negative j means the bank level, a negative k the sub-bank level, otherwise the presets are
// searched. The item's own index does not count: renaming bank 2 from "Bass" to "Bass" finds 2 and
// is allowed, while "Lead", held by bank 0, is refused. The bank and sub-bank are used without a
// null test, so callers must have checked them first.
bool PresetTree::hasSiblingNamed(const char* name, int i, int j, int k) const {
  if (j < 0) {
    const int found = SearchBankName(name);
    return found >= 0 && found != i;
  }
  const CBank* bank = realBank(i);
  if (k < 0) {
    const int found = bank->SearchSubBankName(name);
    return found >= 0 && found != j;
  }
  const int found = bank->GetSubBankAt(j)->SearchPresetName(name);
  return found >= 0 && found != k;
}

int PresetTree::EcritureNomInstrument(const char* name, int i, int j, int k) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i, &j, &k); result != CCPFileIO::kOk) return result;
  CSubBank* subBank = realSubBank(i, j);
  // The order of these tests matters: hasSiblingNamed dereferences the bank and sub-bank, so their
  // existence is established before it runs.
  if (subBank == nullptr || subBank->GetPresetAt(k) == nullptr || name == nullptr ||
      !NameRules::isValidName(name) || hasSiblingNamed(name, i, j, k))
    return kFailure;
  const int result = subBank->RenamePresetAt(getBankPath(i), j, k, name);
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifyPresetList();
  return CCPFileIO::kOk;
}

int PresetTree::EcritureNomBanque(const char* name, int i, int j) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i, &j); result != CCPFileIO::kOk) return result;
  CBank* bank = realBank(i);
  if (bank == nullptr || bank->GetSubBankAt(j) == nullptr || name == nullptr ||
      !NameRules::isValidName(name) || hasSiblingNamed(name, i, j, -1))
    return kFailure;
  const int result = bank->RenameSubBankAt(getBankPath(i), j, name);
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifySubBankList();
  return CCPFileIO::kOk;
}

int PresetTree::EcritureNomFichier(const char* name, int i) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i); result != CCPFileIO::kOk) return result;
  if (realBank(i) == nullptr || name == nullptr || !NameRules::isValidName(name) ||
      hasSiblingNamed(name, i, -1, -1))
    return kFailure;
  RecordLevel<CBank> level(BankFolders(m_specific), m_banks, &CBank::CompareBanks, LevelRule::Banks);
  // The name file is written through SetBankFileName rather than directly, so that a factory bank
  // keeps its mark. Its nested beginChange finds the tree in step and does not reload, leaving
  // m_banks untouched during the rename.
  const int result = level.rename(i, name, [&](int number, const char* newName) {
    return SetBankFileName(newName, number);
  });
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifyBankList();
  return CCPFileIO::kOk;
}

int PresetTree::SuprimeRepertoireInstrument(int i, int j, int k) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i, &j, &k); result != CCPFileIO::kOk) return result;
  CSubBank* subBank = realSubBank(i, j);
  // A sub-bank that is not there counts as already removed: success, with no refresh and no
  // notification. If another process removed it since the last reload, beginChange has already
  // returned kFailure.
  if (subBank == nullptr) return CCPFileIO::kOk;
  const int result = subBank->RemovePresetAt(getBankPath(i), j, k);
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifyPresetList();
  return CCPFileIO::kOk;
}

int PresetTree::SuprimeRepertoireBanque(int i, int j) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i, &j); result != CCPFileIO::kOk) return result;
  CBank* bank = realBank(i);
  if (bank == nullptr) return kFailure;
  const int result = bank->RemoveSubBankAt(getBankPath(i), j);
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifySubBankList();
  return CCPFileIO::kOk;
}

int PresetTree::SuprimeRepertoireFichier(int i) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i); result != CCPFileIO::kOk) return result;
  // An index that names no real bank, the gathered bank's included, is reported as success and
  // changes nothing.
  if (realBank(i) == nullptr) return CCPFileIO::kOk;
  RecordLevel<CBank> level(BankFolders(m_specific), m_banks, &CBank::CompareBanks, LevelRule::Banks);
  const int result = level.remove(i);
  if (result != CCPFileIO::kOk) return result;
  RefreshBankAll();
  NotifyBankList();
  return CCPFileIO::kOk;
}

// Takes ownership of the bank: it is deleted here if its folder or its list entry cannot be made,
// so the caller must not use it after a failure. The bank goes to the end of the list without
// sorting, and neither RefreshBankAll nor a notification follows, so these are left to the caller.
int PresetTree::AddBank(CBank* bank, bool createFolder) {
  std::lock_guard guard(Lock());
  if (bank == nullptr) return kFailure;
  if (createFolder) {
    LibraryLock library;
    int result = beginChange(library);
    if (result == CCPFileIO::kOk) result = ensureSaveFolder();
    bank->fileIndex = GetNbBank();  // after the tree took in the other processes' banks
    if (result == CCPFileIO::kOk)
      result = BankFolders(m_specific).addBuilt(bank->fileIndex, [&](const std::string& folder) {
        return NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::PRESET_NAME), bank->GetName());
      });
    if (result != CCPFileIO::kOk) {
      delete bank;
      return result;
    }
  }
  // Sets the index for a bank whose folder already exists; when the folder was made above, the
  // value is the same again.
  bank->fileIndex = GetNbBank();
  try {
    m_banks.push_back(bank);
  } catch (...) {
    delete bank;
    throw;
  }
  return CCPFileIO::kOk;
}

int PresetTree::FollowDisk() {
  std::lock_guard guard(Lock());
  LibraryLock library;
  return beginChange(library);
}

void PresetTree::Reload() {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  // Forces the reload even if the generation has not moved. If the library is busy, followOthers
  // leaves at once and the flag stays false, so the next change does the reload instead.
  m_inStep = false;
  followOthers(library);
}

int PresetTree::SetBankFileName(const char* name, int i) {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library, &i); result != CCPFileIO::kOk) return result;
  if (name == nullptr) return kFailure;
  std::string content = name;
  const CBank* bank = realBank(i);
  // A bank that is not writable gets a space and the factory mark after its name, which
  // repairLevel later reads back as the kind. A terminating zero is part of the content: "Bass" in
  // a writable bank makes 5 characters.
  if (bank != nullptr && !bank->IsWritable()) content += std::string(" ") + CBank::kFactoryMark;
  content += '\0';
  return NameFile::write(m_specific, BankFolders(m_specific).nameFilePath(i), content);
}

int PresetTree::Sort() {
  std::lock_guard guard(Lock());
  LibraryLock library;
  if (const int result = beginChange(library); result != CCPFileIO::kOk) return result;
  RecordLevel<CBank> level(BankFolders(m_specific), m_banks, &CBank::CompareBanks, LevelRule::Banks);
  const int result = level.sort();
  // Done whatever the sort returned, so that the indices stamped on the presets match the order
  // the list ended up in.
  RefreshBankAll();
  return result;
}

// Rebuilds the gathered bank by merging sub-banks of the same name across the real banks. If banks
// 0 and 1 both have a "Bass" with 2 and 3 presets, the result is one "Bass" with 5. It must run
// after a change to the lists, since the stamped indices are positions, and it invalidates
// sub-bank pointers taken from the gathered bank before.
int PresetTree::RefreshBankAll() {
  std::lock_guard guard(Lock());
  m_allBank->RemoveAllSubBank();
  for (std::size_t a = 0; a < m_banks.size(); ++a) {
    const CBank* bank = m_banks[a];
    for (int b = 0; b < bank->GetNbSubBank(); ++b) {
      const CSubBank* subBank = bank->GetSubBankAt(b);
      int target = m_allBank->SearchSubBankName(subBank->GetName());
      if (target < 0) {
        auto gathered = std::make_unique<CSubBank>(m_specific);
        gathered->SetName(subBank->GetName());
        m_allBank->AddSubBank(gathered.release(), std::string(), false);
        target = m_allBank->GetNbSubBank() - 1;
      }
      CSubBank* gathered = m_allBank->GetSubBankAt(target);
      for (int k = 0; k < subBank->GetNbPresets(); ++k) {
        CPreset* preset = subBank->GetPresetAt(k);
        // Each preset carries its place in the real banks, so that one picked in the gathered bank
        // can be traced to its folder: the second preset of bank 1 gets bankIndex 1 and
        // presetIndex 1.
        preset->bankIndex = static_cast<int>(a);
        preset->subBankIndex = b;
        preset->presetIndex = k;
        gathered->AddPresetAll(preset);
      }
    }
  }
  return 0;
}

void PresetTree::ClearAll() {
  std::lock_guard guard(Lock());
  // The listeners go first and none is told. Only the memory is emptied; the folders are not
  // touched.
  m_listeners.clear();
  dropBanks();
}

// Parameter files ---------------------------------------------------------------------------

CCPFileIO* PresetTree::openParameters(int i, int j, int k, const char* mode) {
  const std::string path =
      LibraryText::join(CSubBank::PresetFolders(m_specific, getBankPath(i), j).folderPath(k),
           CCPFileIO::PARAMETERS_NAME);
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(m_specific));
  if (io->Open(path.c_str(), mode) != CCPFileIO::kOk) {
    io->Close();
    return nullptr;
  }
  // The caller now owns the file object. A failed open is closed and freed here, and gives
  // nullptr.
  return io.release();
}

// The file is read whole by the open, so the shared hold keeps only renumberings out of it.
CCPFileIO* PresetTree::OuvrirFichierMultiPatchLecture(int i, int j, int k) {
  std::lock_guard guard(Lock());
  const LibraryLock library(LibraryLock::Mode::Shared);
  if (!library.held()) return nullptr;
  return openParameters(i, j, k, "rt");
}

// The file is committed by its Close: a caller that must keep other processes out until then
// holds a LibraryLock across both.
CCPFileIO* PresetTree::OuvrirFichierMultiPatchEcriture(int i, int j, int k) {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  // Uses followOthers rather than beginChange: the indices still have to follow other processes'
  // renumberings, but writing parameters alters no name or folder number, so the generation stays
  // and nobody reloads. The result is nullptr if the library is busy or the preset has
  // disappeared.
  if (followOthers(library, &i, &j, &k) != CCPFileIO::kOk) return nullptr;
  return openParameters(i, j, k, "wb");
}

// Sessions ----------------------------------------------------------------------------------

int PresetTree::GetNbSessions() {
  std::lock_guard guard(Lock());
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(m_specific));
  const char* folder = DataFolder::kProductFolder;
  const int found = io->GetNbFiles(folder);
  if (found <= 0) return 0;
  std::vector<std::array<char, CCPFileIO::kListNameSize>> storage(static_cast<std::size_t>(found));
  std::vector<char*> names;
  // The pointers lead into storage, which must not be resized after this.
  for (auto& buffer : storage) names.push_back(buffer.data());
  // The folder may gain files between the count and the listing, so no more names are read than
  // there are buffers: with 5 counted, a sixth is ignored.
  const int listed = std::min(io->GetFileList(folder, found, names.data()), found);
  int sessions = 0;
  for (int n = 0; n < listed; ++n)
    if (std::strncmp(names[static_cast<std::size_t>(n)], kRunningPrefix, std::strlen(kRunningPrefix)) == 0)
      ++sessions;
  return sessions;
}

// Repair ------------------------------------------------------------------------------------

bool PresetTree::repairLevel(FolderLevel level, bool banks) {
  if (!level.isMarked()) return false;
  struct Key {
    std::string name;
    bool writable;
  };
  std::unordered_map<std::string, Key> keys;  // each folder's name file read once
  // The returned reference must survive the next insertion, since the comparison below holds keyA
  // while it fetches keyB. An unordered_map guarantees that even when it rehashes; a vector or
  // flat map would not.
  auto keyOf = [&](const std::string& folder) -> const Key& {
    auto found = keys.find(folder);
    if (found != keys.end()) return found->second;
    std::string name, kind;
    NameFile::read(m_specific, LibraryText::join(folder, level.nameFile()), name, &kind);
    // Whatever is not the factory mark counts as writable, an absent kind included.
    return keys.emplace(folder, Key{name, kind != CBank::kFactoryMark}).first->second;
  };
  // The comparison given here and the LevelRule must stand for the same order. Banks are ordered
  // by name and writability together, the other levels by the bytes of the name.
  level.repair([&](const std::string& a, const std::string& b) {
    const Key& keyA = keyOf(a);
    const Key& keyB = keyOf(b);
    if (banks)
      return CBank::BankComesBefore(keyA.name.c_str(), keyA.writable, keyB.name.c_str(),
                                    keyB.writable);
    return std::strcmp(keyA.name.c_str(), keyB.name.c_str()) < 0;
  }, banks ? LevelRule::Banks : LevelRule::Names);
  return true;
}

// Works from the top down, taking each path and count after the level above is repaired, because a
// repair may renumber folders. It does not take the library lock itself: callers must already hold
// it.
bool PresetTree::RepairFolders() {
  std::lock_guard guard(Lock());
  bool repaired = repairLevel(BankFolders(m_specific), true);
  const int banks = BankFolders(m_specific).count();
  for (int i = 0; i < banks; ++i) {
    const std::string bankPath = getBankPath(i);
    // The call stands to the left of the ||, so it runs even when an earlier level was repaired;
    // the other way round, the remaining levels would be skipped.
    repaired = repairLevel(CBank::SubBankFolders(m_specific, bankPath), false) || repaired;
    const int subBanks = CBank::SubBankFolders(m_specific, bankPath).count();
    for (int j = 0; j < subBanks; ++j)
      repaired = repairLevel(CSubBank::PresetFolders(m_specific, bankPath, j), false) || repaired;
  }
  return repaired;
}

// Other processes ----------------------------------------------------------------------------

PresetTree::Address PresetTree::namesAt(const int* i, const int* j, const int* k) const {
  Address names;
  const CBank* bank = i != nullptr ? realBank(*i) : nullptr;
  if (bank == nullptr) return names;
  names.bank = bank->GetName();
  const CSubBank* subBank = j != nullptr ? bank->GetSubBankAt(*j) : nullptr;
  if (subBank == nullptr) return names;
  names.subBank = subBank->GetName();
  const CPreset* preset = k != nullptr ? subBank->GetPresetAt(*k) : nullptr;
  if (preset != nullptr) names.preset = preset->GetName();
  return names;
}

// Turns the names back into indices after a reload. If bank 2 was "Lead" and another process added
// one that sorts ahead of it, i becomes 3. False means that something named before the reload is
// gone. A null pointer is not followed, because namesAt left its name empty.
bool PresetTree::findAgain(const Address& names, int* i, int* j, int* k) const {
  if (names.bank.empty()) return true;  // the index named nothing: the operation refuses it
  *i = SearchBankName(names.bank.c_str());
  if (*i < 0) return false;
  if (names.subBank.empty()) return true;
  *j = realBank(*i)->SearchSubBankName(names.subBank.c_str());
  if (*j < 0) return false;
  if (names.preset.empty()) return true;
  *k = realBank(*i)->GetSubBankAt(*j)->SearchPresetName(names.preset.c_str());
  return *k >= 0;
}

// Brings memory up to date if another process has advanced the generation: with 7 recorded and 8
// in the lock, everything is reloaded. The names must be taken before dropBanks, and the listeners
// are called only once the lists, the gathered bank and the generation agree. After a reload,
// bank, sub-bank and preset pointers held by callers are invalid.
int PresetTree::followOthers(const LibraryLock& lock, int* i, int* j, int* k) {
  if (!lock.held()) return kLibraryBusy;
  if (m_inStep && lock.generation() == m_generation) return CCPFileIO::kOk;
  const Address names = namesAt(i, j, k);
  dropBanks();
  RepairFolders();
  walkFolders(nullptr, true);
  RefreshBankAll();
  m_generation = lock.generation();
  m_inStep = true;
  NotifyPresetList();
  NotifySubBankList();
  NotifyBankList();
  return findAgain(names, i, j, k) ? CCPFileIO::kOk : kFailure;
}

// Must come first in a change, before an index is used. The generation is advanced before the
// change itself, so other processes reload even if it fails halfway, and the new value is recorded
// so that this tree does not reload over its own work. When the library is busy or the target is
// gone, nothing is advanced.
int PresetTree::beginChange(LibraryLock& lock, int* i, int* j, int* k) {
  const int result = followOthers(lock, i, j, k);
  if (result == CCPFileIO::kOk) m_generation = lock.advance();
  return result;
}
