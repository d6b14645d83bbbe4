/*
 * Keeps a bank's sub-banks in memory in step with their numbered folders. Creating, removing,
 * renaming and sorting hand the list, its folder level and the name order to a RecordLevel, while
 * AddSubBank appends without sorting and can leave the disk alone, which is how banks read from
 * elsewhere are filled. The bank owns the sub-bank pointers in its list and deletes them.
 */
#include "presets/CBank.h"

#include <cstring>

#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/RecordLevel.h"

namespace {
constexpr const char* kInitialVersion = "0000";
}  // namespace

CBank::CBank(PluginSpecific* specific) : m_chunk(std::make_unique<CChunk>()), m_specific(specific) {
  SetVersion(kInitialVersion);
}

CBank::~CBank() {
  for (CSubBank* subBank : m_subBanks) delete subBank;
}

void CBank::SetVersion(const char* version) {
  // The whole array is cleared first because strncpy adds no terminator when the text fills its
  // limit: "12345" is kept as "1234" and the fifth byte stays zero.
  std::memset(m_version, 0, sizeof m_version);
  if (version != nullptr) std::strncpy(m_version, version, kVersionSize);
}

CSubBank* CBank::GetSubBankAt(int j) const {
  return (j >= 0 && j < GetNbSubBank()) ? m_subBanks[static_cast<std::size_t>(j)] : nullptr;
}

// Compares exactly, case included, and returns the first match; a null name finds nothing and
// gives -1.
int CBank::SearchSubBankName(const char* name) const {
  for (int j = 0; j < GetNbSubBank(); ++j)
    if (name != nullptr && std::strcmp(m_subBanks[static_cast<std::size_t>(j)]->GetName(), name) == 0)
      return j;
  return -1;
}

bool CBank::BankComesBefore(const char* nameA, bool writableA, const char* nameB, bool writableB) {
  return std::strcmp(nameA, nameB) < 0 && !(writableA && !writableB);
}

bool CBank::CompareBanks(const CBank* a, const CBank* b) {
  return BankComesBefore(a->GetName(), a->IsWritable(), b->GetName(), b->IsWritable());
}

bool CBank::CompareSubBanks(const CSubBank* a, const CSubBank* b) {
  return std::strcmp(a->GetName(), b->GetName()) < 0;
}

FolderLevel CBank::SubBankFolders(PluginSpecific* specific, const std::string& bankPath) {
  return FolderLevel(specific, bankPath, CCPFileIO::BANQUE_STRING, CCPFileIO::BANQUE_NAME);
}

int CBank::CreateSubBankFile(PluginSpecific* specific, const std::string& folder,
                             const char* name) {
  return NameFile::write(specific, LibraryText::join(folder, CCPFileIO::BANQUE_NAME), name);
}

int CBank::SetSubBankFileName(PluginSpecific* specific, const std::string& bankPath, int j,
                              const char* name) {
  // The string handed over counts a closing zero byte in its length, unlike the one
  // CreateSubBankFile passes.
  return NameFile::write(specific, SubBankFolders(specific, bankPath).nameFilePath(j),
                         std::string(name) + '\0');
}

// The sub-bank belongs to this method from the call on, whatever the outcome, so callers must not
// delete it after an error. Null is accepted and changes nothing.
int CBank::AddSubBank(CSubBank* subBank, const std::string& bankPath, bool createFolder) {
  if (subBank == nullptr) return CCPFileIO::kOk;
  // The append position doubles as the folder number: with sub-banks 0 to 2 present, the new one
  // gets 3.
  subBank->fileIndex = GetNbSubBank();
  if (createFolder) {
    const int result = SubBankFolders(m_specific, bankPath)
                           .addBuilt(subBank->fileIndex, [&](const std::string& folder) {
                             return CreateSubBankFile(m_specific, folder, subBank->GetName());
                           });
    if (result != CCPFileIO::kOk) {
      delete subBank;
      return result;
    }
  }
  // If the list cannot grow, nobody else would free the sub-bank, as callers have already released
  // it.
  try {
    m_subBanks.push_back(subBank);
  } catch (...) {
    delete subBank;
    throw;
  }
  return CCPFileIO::kOk;
}

int CBank::CreateSubBank(const char* name, const std::string& bankPath) {
  auto* subBank = new CSubBank(m_specific);
  subBank->SetName(name);
  RecordLevel<CSubBank> level(SubBankFolders(m_specific, bankPath), m_subBanks, &CompareSubBanks, LevelRule::Names);
  return level.add(subBank, [&](const std::string& folder) {
    return CreateSubBankFile(m_specific, folder, name);
  });
}

int CBank::RemoveSubBankAt(const std::string& bankPath, int j) {
  // An index outside the list, negative ones included, changes nothing and counts as success.
  if (GetSubBankAt(j) == nullptr) return CCPFileIO::kOk;
  RecordLevel<CSubBank> level(SubBankFolders(m_specific, bankPath), m_subBanks, &CompareSubBanks, LevelRule::Names);
  return level.remove(j);
}

int CBank::RenameSubBankAt(const std::string& bankPath, int j, const char* name) {
  RecordLevel<CSubBank> level(SubBankFolders(m_specific, bankPath), m_subBanks, &CompareSubBanks, LevelRule::Names);
  return level.rename(j, name, [&](int number, const char* newName) {
    return SetSubBankFileName(m_specific, bankPath, number, newName);
  });
}

int CBank::Sort(const std::string& bankPath) {
  RecordLevel<CSubBank> level(SubBankFolders(m_specific, bankPath), m_subBanks, &CompareSubBanks, LevelRule::Names);
  return level.sort();
}

// Works in memory only and leaves the folders on disk; pointers obtained from GetSubBankAt are
// dangling afterwards.
void CBank::RemoveAllSubBank() {
  for (CSubBank* subBank : m_subBanks) delete subBank;
  m_subBanks.clear();
}
