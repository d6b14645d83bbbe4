#pragma once
// A bank: a named list of sub-banks, mirrored by a folder P<i> of "save"; a user bank or a
// factory bank (marked in its name file). Also the object through which one bank, sub-bank or
// preset leaves or enters as a bank exchange file.

#include <memory>
#include <string>
#include <vector>

#include "presets/CChunk.h"
#include "presets/CSubBank.h"

struct PluginSpecific;
class CCPFileIO;
class FolderLevel;
class IFileDialogs;

class CBank {
 public:
  static constexpr std::size_t kVersionSize = 4;
  static constexpr const char* kFactoryMark = "FACTORY";
  // Exchange codes beyond the chunk ones.
  static constexpr int kCountOutOfRange = -5;
  static constexpr int kNotABankFile = -9;  // the record after the product's id is not a bank's
  static constexpr int kExportBank = 0;
  static constexpr int kExportSubBank = 1;
  static constexpr int kExportPreset = 2;

  explicit CBank(PluginSpecific* specific);
  ~CBank();
  CBank(const CBank&) = delete;
  CBank& operator=(const CBank&) = delete;

  int SetName(const char* name) {
    m_name = name ? name : "";
    return 0;
  }
  const char* GetName() const { return m_name.c_str(); }
  bool IsWritable() const { return m_writable; }
  void SetWritable(bool writable) { m_writable = writable; }
  const char* GetVersion() const { return m_version; }
  void SetVersion(const char* version);

  int GetNbSubBank() const { return static_cast<int>(m_subBanks.size()); }
  CSubBank* GetSubBankAt(int j) const;
  int SearchSubBankName(const char* name) const;

  // Appends and takes the sub-bank; with createFolder its folder B<n> and name file are made
  // first (on failure the sub-bank is deleted and the code returned).
  int AddSubBank(CSubBank* subBank, const std::string& bankPath, bool createFolder);
  // Creates a sub-bank named name (already unique) with its folder and sorts the sub-banks.
  int CreateSubBank(const char* name, const std::string& bankPath);
  int RemoveSubBankAt(const std::string& bankPath, int j);
  int RenameSubBankAt(const std::string& bankPath, int j, const char* name);
  int Sort(const std::string& bankPath);
  // Empties the sub-bank list of the "All" bank (its sub-banks own no presets).
  void RemoveAllSubBank();

  static bool CompareBanks(const CBank* a, const CBank* b);
  // The bank rule on names and kinds: lower names first, never a user bank before a factory one.
  static bool BankComesBefore(const char* nameA, bool writableA, const char* nameB, bool writableB);
  static bool CompareSubBanks(const CSubBank* a, const CSubBank* b);
  static FolderLevel SubBankFolders(PluginSpecific* specific, const std::string& bankPath);
  static int CreateSubBankFile(PluginSpecific* specific, const std::string& folder, const char* name);
  static int SetSubBankFileName(PluginSpecific* specific, const std::string& bankPath, int j,
                                const char* name);

  // Bank exchange files.
  int ExportBank(CCPFileIO* io, int kind, const char* savePath, int bankIndex, int subBankIndex,
                 int presetIndex);
  // Reads a whole exchange file into this new bank, in memory only: 0, kNotABankFile, or the
  // code of the read that failed.
  int ReadExchange(CCPFileIO* io);
  // ReadExchange, then the bank's folder written as a user bank; dialogs: where the
  // corrupted-file warning goes.
  int ImportBank(const char* savePath, CCPFileIO* io, IFileDialogs& dialogs);
  static void ErrImportMsg(IFileDialogs& dialogs);

  int fileIndex = -1;

 private:
  int FillSubBankFromPresets(const std::string& bankFolder, int j, int presetIndex);
  int FillPresetsFromPresets(const std::string& subBankFolder, int k, CSubBank& subBank);
  static int ReadParameterPairs(CCPFileIO& io, CPreset& preset);
  void writeRecord(const char* id, const std::string& data);
  int CreateExportFile();
  int readRecord(const char* expectedId, std::string& data);
  int readToken(const char* expectedId, std::string& token);
  int readCount(const char* expectedId, int minimum, int& count);
  int FillBank();
  int FillSubBanks(CSubBank& subBank);
  int FillPresets(CPreset& preset);
  int CreateBankDirectory(const std::string& savePath);
  int WriteSubBank(const std::string& folder, const CSubBank& subBank);
  int WritePresets(const std::string& folder, const CPreset& preset);

  std::vector<CSubBank*> m_subBanks;
  char m_version[kVersionSize + 1];
  std::unique_ptr<CChunk> m_chunk;
  bool m_writable = true;
  PluginSpecific* m_specific;  // not owned
  std::string m_name = "Bank?";
};
