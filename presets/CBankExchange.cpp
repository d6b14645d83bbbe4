// Bank exchange files: a bank, sub-bank or preset written from its folders as one file of chunk
// records, and such a file read back into a new bank folder.
#include <cstring>
#include <memory>

#include "platform/gui/IFileDialogs.h"
#include "presets/CBank.h"
#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/NameRules.h"
#include "presets/PresetTree.h"
#include "presets/RecordIds.h"

namespace {

// A preset's parameters are stored as one NBPA record with their count, then a PARA record with
// the identifier and a PARV record with the value for each pair.
constexpr const char* kPairCountId = "NBPA";
constexpr const char* kPairIdId = "PARA";
constexpr const char* kPairValueId = "PARV";
constexpr const char* kExportVersion = "0000";
constexpr const char* kHeaderToken = "Nom";
constexpr char kCommentStart = '#';
constexpr const char* kImportFailedTitle = "Import failed";
constexpr const char* kImportFailedMessage = "Your file seems to be corrupted !";
// Stands for a null argument or negative index, and in an import also for a file that is not a
// bank's or a bank folder that could not be made.
constexpr int kMissing = -1;
// Shares the chunk reader's code, so a caller cannot tell a record with wrong contents from one
// that could not be read.
constexpr int kRecordUnreadable = CChunk::kReadFailed;

}  // namespace

// Export --------------------------------------------------------------------------------------

int CBank::ReadParameterPairs(CCPFileIO& io, CPreset& preset) {
  // Reads the text as a run of tokens taken two at a time, identifier then value, so line ends do
  // not matter to a pair. The end of the data is the normal way out; pairs read before an error
  // stay in the preset, which the caller then discards.
  char token[NameFile::kTokenBufferSize];
  char value[NameFile::kTokenBufferSize];
  for (;;) {
    int result = io.ScanString(token, sizeof token);
    if (result == CCPFileIO::kEndOfData) return CCPFileIO::kOk;
    if (result != CCPFileIO::kOk) return result;
    if (token[0] == '\0') continue;  // a zero byte inside the text
    // Without this the words of such a line would be taken for pairs: "Nom Lead" would become a
    // parameter Nom with the value Lead. The test is made only where an identifier is due, so a
    // value may begin with '#'.
    if (std::strcmp(token, kHeaderToken) == 0 || token[0] == kCommentStart) {
      io.Gets(0, token);
      continue;
    }
    result = io.ScanString(value, sizeof value);
    if (result == CCPFileIO::kEndOfData) return CCPFileIO::kOk;  // an unpaired last token
    if (result != CCPFileIO::kOk) return result;
    auto param = std::make_unique<CParam>();
    if (param->SetID(token) != 0 || param->SetValue(value) != 0) return kRecordUnreadable;
    preset.AddParam(param.release());
  }
}

// The preset joins the sub-bank only after both its name file and its parameters file have been
// read; on any earlier return the unique_ptr frees it and the sub-bank is unchanged.
int CBank::FillPresetsFromPresets(const std::string& subBankFolder, int k, CSubBank& subBank) {
  const std::string folder = LibraryText::join(subBankFolder, LibraryText::numbered(CCPFileIO::INSTRUMENT_STRING, k));
  std::string name;
  int result = NameFile::read(m_specific, LibraryText::join(folder, CCPFileIO::INSTRUMENT_NAME), name);
  if (result != CCPFileIO::kOk) return result;
  auto preset = std::make_unique<CPreset>();
  preset->SetName(name.c_str());
  auto io = makeFileIO(m_specific);
  result = io->Open(LibraryText::join(folder, CCPFileIO::PARAMETERS_NAME).c_str(), "rt");
  if (result == CCPFileIO::kOk) result = ReadParameterPairs(*io, *preset);
  io->Close();
  if (result != CCPFileIO::kOk) return result;
  subBank.AddPreset(preset.release(), std::string(), 0, false);
  return CCPFileIO::kOk;
}

int CBank::FillSubBankFromPresets(const std::string& bankFolder, int j, int presetIndex) {
  const FolderLevel subBankFolders = SubBankFolders(m_specific, bankFolder);
  std::string name;
  int result = NameFile::read(m_specific, subBankFolders.nameFilePath(j), name);
  if (result != CCPFileIO::kOk) return result;
  auto subBank = std::make_unique<CSubBank>(m_specific);
  subBank->SetName(name.c_str());
  const std::string folder = subBankFolders.folderPath(j);
  // An index of 0 or more picks that one preset, a negative one takes them all. The single preset
  // is still wrapped in its sub-bank, so the three kinds of export share one file layout.
  if (presetIndex >= 0) {
    result = FillPresetsFromPresets(folder, presetIndex, *subBank);
  } else {
    // Counted from the folders on disk, since an export reads the library's files and not the
    // tree's records. The loop relies on folders being numbered from 0 without gaps.
    const int presets = CSubBank::PresetFolders(m_specific, bankFolder, j).count();
    for (int k = 0; k < presets && result == CCPFileIO::kOk; ++k)
      result = FillPresetsFromPresets(folder, k, *subBank);
  }
  if (result != CCPFileIO::kOk) return result;
  // The result needs no test: without a folder to create, AddSubBank can only return kOk.
  AddSubBank(subBank.release(), bankFolder, false);
  return CCPFileIO::kOk;
}

// Gathers the chosen part of the library into this object's own list and then writes the list out.
// The list is not emptied first, so each export needs a new CBank, or sub-banks from before would
// go into the file too. An unknown kind returns kOk with nothing written.
int CBank::ExportBank(CCPFileIO* io, int kind, const char* savePath, int bankIndex,
                      int subBankIndex, int presetIndex) {
  if (kind != kExportBank && kind != kExportSubBank && kind != kExportPreset) return CCPFileIO::kOk;
  if (io == nullptr || savePath == nullptr || bankIndex < 0) return kMissing;
  const int bound = m_chunk->SetFile(io);
  if (bound != CChunk::kOk) return bound;
  const std::string bankFolder = LibraryText::join(savePath, LibraryText::numbered(CCPFileIO::FICHIER_STRING, bankIndex));
  std::string name;
  int result = NameFile::read(m_specific, LibraryText::join(bankFolder, CCPFileIO::PRESET_NAME), name);
  if (result != CCPFileIO::kOk) return result;
  SetName(name.c_str());
  if (kind == kExportBank) {
    const int subBanks = SubBankFolders(m_specific, bankFolder).count();
    for (int j = 0; j < subBanks && result == CCPFileIO::kOk; ++j)
      result = FillSubBankFromPresets(bankFolder, j, -1);
  } else {
    // A whole-bank export ignores both indexes, so they are checked only here: a sub-bank export
    // needs the first, a preset export needs both.
    if (subBankIndex < 0 || (kind == kExportPreset && presetIndex < 0)) return kMissing;
    result = FillSubBankFromPresets(bankFolder, subBankIndex,
                                    kind == kExportPreset ? presetIndex : -1);
  }
  if (result != CCPFileIO::kOk) return result;
  // Records are written only after all the folders have been read, so an unreadable preset ends
  // the export before the first record.
  return CreateExportFile();
}

void CBank::writeRecord(const char* id, const std::string& data) {
  m_chunk->SetID(id);
  if (m_chunk->SetDatas(data.data(), data.size()) == CChunk::kOk) m_chunk->Write();
}

int CBank::CreateExportFile() {
  // The record's id is the first kIdSize characters of CHUNK_ID_STRING and its data is the
  // version, which ReadExchange reads back first.
  writeRecord(std::string(CCPFileIO::CHUNK_ID_STRING, CChunk::kIdSize).c_str(), kExportVersion);
  writeRecord(RecordIds::kBank, m_name);
  // Each count goes before the items it counts, because the reader loops by it. One sub-bank with
  // one preset of two pairs makes 11 records: seven for the version, names and counts, then four
  // for the pairs.
  writeRecord(RecordIds::kSubBankCount, LibraryText::countText(GetNbSubBank()));
  for (const CSubBank* subBank : m_subBanks) {
    writeRecord(RecordIds::kSubBank, subBank->GetName());
    writeRecord(RecordIds::kPresetCount, LibraryText::countText(subBank->GetNbPresets()));
    for (int k = 0; k < subBank->GetNbPresets(); ++k) {
      const CPreset* preset = subBank->GetPresetAt(k);
      writeRecord(RecordIds::kPreset, preset->GetName());
      writeRecord(kPairCountId, LibraryText::countText(preset->GetNbParams()));
      for (int p = 0; p < preset->GetNbParams(); ++p) {
        writeRecord(kPairIdId, preset->GetParamAt(p)->GetID());
        writeRecord(kPairValueId, preset->GetParamAt(p)->GetValue());
      }
    }
  }
  m_chunk->Flush();
  return CCPFileIO::kOk;
}

// Import --------------------------------------------------------------------------------------

// Records after the first must come in their order: a file that skips or swaps one is refused.
int CBank::readRecord(const char* expectedId, std::string& data) {
  const int result = m_chunk->Read(expectedId);
  if (result != CChunk::kOk) return result;
  if (!m_chunk->IsIdCorrect()) return kRecordUnreadable;
  // Copied by length and not as a C string, so a zero byte inside the data is kept and the name
  // and token checks get to see it.
  data.assign(m_chunk->GetData(), m_chunk->GetLength());
  return CChunk::kOk;
}

int CBank::readToken(const char* expectedId, std::string& token) {
  const int result = readRecord(expectedId, token);
  if (result != CChunk::kOk) return result;
  return NameRules::isValidName(token) ? CChunk::kOk : kRecordUnreadable;
}

// The text is not used here; readRecord is called to load the record and check its id, and the
// number is then taken from the chunk. With a minimum of 1 a count of 0 gives kCountOutOfRange,
// while a minimum of 0 allows a preset without pairs.
int CBank::readCount(const char* expectedId, int minimum, int& count) {
  std::string text;
  const int result = readRecord(expectedId, text);
  if (result != CChunk::kOk) return result;
  // Set beforehand so that the comparison below never sees a value left by the caller.
  count = 0;
  m_chunk->GetIntValue(&count);
  return count >= minimum ? CChunk::kOk : kCountOutOfRange;
}

int CBank::FillPresets(CPreset& preset) {
  int pairs = 0;
  int result = readCount(kPairCountId, 0, pairs);
  // A failed count leaves result other than kOk, so the loop does not start. A count larger than
  // the records that follow ends at the first one missing.
  for (int p = 0; p < pairs && result == CChunk::kOk; ++p) {
    std::string id, value;
    if ((result = readRecord(kPairIdId, id)) != CChunk::kOk) break;
    if ((result = readRecord(kPairValueId, value)) != CChunk::kOk) break;
    // Each side is written back as one token of a line, so each must read back as one.
    auto param = std::make_unique<CParam>();
    if (id.empty() || value.empty() || !NameRules::isToken(id) || !NameRules::isToken(value) ||
        param->SetID(id.c_str()) != 0 || param->SetValue(value.c_str()) != 0)
      return kRecordUnreadable;
    preset.AddParam(param.release());
  }
  return result;
}

int CBank::FillSubBanks(CSubBank& subBank) {
  int presets = 0;
  int result = readCount(RecordIds::kPresetCount, 1, presets);
  for (int k = 0; k < presets && result == CChunk::kOk; ++k) {
    std::string name;
    if ((result = readToken(RecordIds::kPreset, name)) != CChunk::kOk) break;
    auto preset = std::make_unique<CPreset>();
    preset->SetName(name.c_str());
    // The preset is added only when its pairs are complete; a break here lets the unique_ptr free
    // it.
    if ((result = FillPresets(*preset)) != CChunk::kOk) break;
    subBank.AddPreset(preset.release(), std::string(), 0, false);
  }
  return result;
}

// On failure the sub-banks already completed stay in the list, so a bank whose reading failed must
// be thrown away, not used or filled again.
int CBank::FillBank() {
  int subBanks = 0;
  int result = readCount(RecordIds::kSubBankCount, 1, subBanks);
  for (int j = 0; j < subBanks && result == CChunk::kOk; ++j) {
    std::string name;
    if ((result = readToken(RecordIds::kSubBank, name)) != CChunk::kOk) break;
    auto subBank = std::make_unique<CSubBank>(m_specific);
    subBank->SetName(name.c_str());
    if ((result = FillSubBanks(*subBank)) != CChunk::kOk) break;
    AddSubBank(subBank.release(), std::string(), false);
  }
  return result;
}

void CBank::ErrImportMsg(IFileDialogs& dialogs) {
  dialogs.showWarning(kImportFailedTitle, kImportFailedMessage);
}

// Needs a new CBank, as the sub-banks read are appended to its list. The order of the reads is the
// order of CreateExportFile: version, bank name, then the counted sub-banks.
int CBank::ReadExchange(CCPFileIO* io) {
  if (io == nullptr) return kMissing;
  int result = m_chunk->SetFile(io);
  if (result != CChunk::kOk) return result;
  if ((result = m_chunk->Read(CCPFileIO::CHUNK_ID_STRING)) != CChunk::kOk) return kRecordUnreadable;
  // The record's data is cut to four characters, and min keeps a shorter record from being read
  // past its end.
  SetVersion(std::string(m_chunk->GetData(), std::min<std::size_t>(m_chunk->GetLength(), kVersionSize)).c_str());
  // Read by hand and not through readToken, because a wrong id here must give kNotABankFile, the
  // one code for which ImportBank shows its warning, where readRecord would give
  // kRecordUnreadable.
  if ((result = m_chunk->Read(RecordIds::kBank)) != CChunk::kOk) return result;
  if (!m_chunk->IsIdCorrect()) return kNotABankFile;
  const std::string name(m_chunk->GetData(), m_chunk->GetLength());
  if (!NameRules::isValidName(name)) return kRecordUnreadable;
  SetName(name.c_str());
  return FillBank();
}

int CBank::ImportBank(const char* savePath, CCPFileIO* io, IFileDialogs& dialogs) {
  if (io == nullptr || savePath == nullptr) return kMissing;
  // The whole file is read into memory before the library is touched, so a damaged file costs no
  // clean-up on disk. Read errors other than kNotABankFile go back to the caller without a
  // warning.
  const int result = ReadExchange(io);
  if (result == kNotABankFile) {
    ErrImportMsg(dialogs);
    return kMissing;
  }
  if (result != CChunk::kOk) return result;
  return CreateBankDirectory(savePath);
}

int CBank::WritePresets(const std::string& folder, const CPreset& preset) {
  std::string text;
  // Makes one "identifier value" line per pair, the form ReadParameterPairs reads back.
  // FillPresets has refused any side that is not a single token, since a blank inside one would
  // shift all the pairs after it.
  for (int p = 0; p < preset.GetNbParams(); ++p)
    text += std::string(preset.GetParamAt(p)->GetID()) + ' ' + preset.GetParamAt(p)->GetValue() + '\n';
  int result = NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::INSTRUMENT_NAME), preset.GetName());
  if (result == CCPFileIO::kOk)
    result = NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::PARAMETERS_NAME), text);
  return result;
}

int CBank::WriteSubBank(const std::string& folder, const CSubBank& subBank) {
  int result = NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::BANQUE_NAME), subBank.GetName());
  auto io = makeFileIO(m_specific);
  // Preset k goes into folder number k, in the order of the file; the first failure ends the loop
  // and its code stops the build of the whole bank.
  for (int k = 0; k < subBank.GetNbPresets() && result == CCPFileIO::kOk; ++k) {
    const std::string presetFolder = LibraryText::numbered(CCPFileIO::INSTRUMENT_STRING, k);
    result = io->Mkdir(folder.c_str(), presetFolder.c_str());
    if (result == CCPFileIO::kOk)
      result = WritePresets(LibraryText::join(folder, presetFolder), *subBank.GetPresetAt(k));
  }
  return result;
}

// The whole bank is built under a scratch name and renamed into place: a failed or interrupted
// import leaves no part of it among the banks.
int CBank::CreateBankDirectory(const std::string& savePath) {
  // The mutex is recursive, so a caller that already holds it can import without blocking itself.
  std::lock_guard guard(PresetTree::Lock());  // the bank folders are the tree's
  auto io = makeFileIO(m_specific);
  if (io->Mkdir("", savePath.c_str()) != CCPFileIO::kOk) return kMissing;
  FolderLevel banks(m_specific, savePath, CCPFileIO::FICHIER_STRING, CCPFileIO::PRESET_NAME);
  if (banks.mark() != CCPFileIO::kOk) return kMissing;
  // The new bank takes the number after the last folder: with folders 0 to 6 on disk it becomes 7.
  const int result = banks.addBuilt(banks.count(), [&](const std::string& folder) {
    // The name is written without CBank::kFactoryMark, which makes this a user bank; BankInstaller
    // adds the mark for a factory bank.
    int written = NameFile::write(m_specific, LibraryText::join(folder, CCPFileIO::PRESET_NAME), m_name);
    for (int j = 0; j < GetNbSubBank() && written == CCPFileIO::kOk; ++j) {
      const std::string subBankFolder = LibraryText::numbered(CCPFileIO::BANQUE_STRING, j);
      written = io->Mkdir(folder.c_str(), subBankFolder.c_str());
      if (written == CCPFileIO::kOk) written = WriteSubBank(LibraryText::join(folder, subBankFolder), *GetSubBankAt(j));
    }
    return written;
  });
  // Ends the mark after success and failure alike, and so stands before the return.
  banks.unmark();
  // Whatever step failed, the caller gets the single code kMissing.
  return result == CCPFileIO::kOk ? CCPFileIO::kOk : kMissing;
}
