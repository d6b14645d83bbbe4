// The tree cache "ambt.dat" and the session marker of the preset tree.
#include <cstring>
#include <memory>

#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/NameRules.h"
#include "presets/PresetTree.h"
#include "presets/RecordIds.h"

namespace {

constexpr const char* kBankCountId = "NBBK";
constexpr const char* kTypeId = "TYPE";
constexpr const char* kUserType = "USER";
// A count below one ends a cache load with kCountOutOfRange, at the level of banks, sub-banks and
// presets alike.
constexpr int kMinimumCount = 1;

// A null chunk makes this a no-op, so walkFolders can run the same loops whether or not a cache
// file is being written.
void writeRecord(CChunk* chunk, const char* id, const std::string& data) {
  if (chunk == nullptr) return;
  chunk->SetID(id);
  if (chunk->SetDatas(data.data(), data.size()) == CChunk::kOk) chunk->Write();
}

// At least two digits, as "%.2d" writes them.
int readName(CChunk& chunk, const char* id, std::string& name) {
  const int result = chunk.Read(id);
  if (result != CChunk::kOk) return result;
  name.assign(chunk.GetData(), chunk.GetLength());
  // The cache is a file on disk, so a name has to pass the naming rules before a record takes it.
  // A refused name comes back as kCountOutOfRange too, so that code does not tell a bad name from
  // a bad count.
  return NameRules::isValidName(name) ? CChunk::kOk : CBank::kCountOutOfRange;
}

// Clears count before the conversion, so a leftover value from the caller cannot pass the minimum
// check.
int readCount(CChunk& chunk, const char* id, int& count) {
  const int result = chunk.Read(id);
  if (result != CChunk::kOk) return result;
  count = 0;
  chunk.GetIntValue(&count);
  return count >= kMinimumCount ? CChunk::kOk : CBank::kCountOutOfRange;
}

}  // namespace

// Reads the folders level by level and, given a writer, records them in the order loadFromCache
// expects; a change to one needs the same change in the other. One bank with one sub-bank of two
// presets gives the version record, then NBBK, BANK, TYPE, NBSB, SBNK, NBPR, PRST, PRST. The first
// name file that cannot be read ends the walk with its code.
int PresetTree::walkFolders(CChunk* writer, bool build) {
  const int banks = BankFolders(m_specific).count();
  writeRecord(writer, std::string(CCPFileIO::CHUNK_ID_STRING, CChunk::kIdSize).c_str(),
              std::string(m_version, CBank::kVersionSize));
  writeRecord(writer, kBankCountId, LibraryText::countText(banks));
  for (int i = 0; i < banks; ++i) {
    const std::string bankPath = getBankPath(i);
    std::string name, kind;
    int result = NameFile::read(m_specific, BankFolders(m_specific).nameFilePath(i), name, &kind);
    if (result != CCPFileIO::kOk) return result;
    auto bank = std::make_unique<CBank>(m_specific);
    bank->SetName(name.c_str());
    // Just the factory mark makes a bank read-only; a name file with another kind, or none, gives
    // a writable bank. loadFromCache applies the same test to the TYPE record.
    bank->SetWritable(kind != CBank::kFactoryMark);
    const FolderLevel subBankFolders = CBank::SubBankFolders(m_specific, bankPath);
    const int subBanks = subBankFolders.count();
    writeRecord(writer, RecordIds::kBank, name);
    writeRecord(writer, kTypeId, bank->IsWritable() ? kUserType : CBank::kFactoryMark);
    writeRecord(writer, RecordIds::kSubBankCount, LibraryText::countText(subBanks));
    for (int j = 0; j < subBanks; ++j) {
      result = NameFile::read(m_specific, subBankFolders.nameFilePath(j), name);
      if (result != CCPFileIO::kOk) return result;
      auto subBank = std::make_unique<CSubBank>(m_specific);
      subBank->SetName(name.c_str());
      const FolderLevel presetFolders = CSubBank::PresetFolders(m_specific, bankPath, j);
      const int presets = presetFolders.count();
      writeRecord(writer, RecordIds::kSubBank, name);
      writeRecord(writer, RecordIds::kPresetCount, LibraryText::countText(presets));
      for (int k = 0; k < presets; ++k) {
        result = NameFile::read(m_specific, presetFolders.nameFilePath(k), name);
        if (result != CCPFileIO::kOk) return result;
        writeRecord(writer, RecordIds::kPreset, name);
        auto preset = std::make_unique<CPreset>();
        preset->SetName(name.c_str());
        subBank->AddPreset(preset.release(), bankPath, j, false);
      }
      bank->AddSubBank(subBank.release(), bankPath, false);
    }
    // Without build the bank served just to work out the records and is freed here. With it the
    // tree takes ownership, and false is passed because the folders already exist.
    if (build) AddBank(bank.release(), false);
  }
  return CCPFileIO::kOk;
}

int PresetTree::BuildTreeFile(bool build) {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  auto io = makeFileIO(m_specific);
  // The order of the tests matters: opening with "wb" empties the file, so it is tried only once
  // the library lock is held. If a step fails the walk still runs, without a writer, and the tree
  // can still be built.
  const bool writing = library.held() && io->Open(CCPFileIO::TREE_CACHE_FILE, "wb") == CCPFileIO::kOk &&
                       m_chunk->SetFile(io.get()) == CChunk::kOk;
  const int result = walkFolders(writing ? m_chunk.get() : nullptr, build);
  io->Close();
  return result;
}

int PresetTree::loadFromCache(CCPFileIO* io) {
  CChunk& chunk = *m_chunk;
  int result = chunk.SetFile(io);
  if (result == CChunk::kOk) result = chunk.Read(CCPFileIO::CHUNK_ID_STRING);
  if (result != CChunk::kOk) return result;
  // m_version has one byte more than kVersionSize. Clearing it all and copying at most
  // kVersionSize bytes keeps it terminated, even when the record is shorter or longer.
  std::memset(m_version, 0, sizeof m_version);
  std::memcpy(m_version, chunk.GetData(), std::min<std::size_t>(chunk.GetLength(), CBank::kVersionSize));
  int banks = 0;
  if ((result = readCount(chunk, kBankCountId, banks)) != CChunk::kOk) return result;
  for (int i = 0; i < banks; ++i) {
    std::string name;
    if ((result = readName(chunk, RecordIds::kBank, name)) != CChunk::kOk) return result;
    auto bank = std::make_unique<CBank>(m_specific);
    bank->SetName(name.c_str());
    if ((result = chunk.Read(kTypeId)) != CChunk::kOk) return result;
    bank->SetWritable(std::string(chunk.GetData(), chunk.GetLength()) != CBank::kFactoryMark);
    int subBanks = 0;
    if ((result = readCount(chunk, RecordIds::kSubBankCount, subBanks)) != CChunk::kOk) return result;
    for (int j = 0; j < subBanks; ++j) {
      if ((result = readName(chunk, RecordIds::kSubBank, name)) != CChunk::kOk) return result;
      auto subBank = std::make_unique<CSubBank>(m_specific);
      subBank->SetName(name.c_str());
      int presets = 0;
      if ((result = readCount(chunk, RecordIds::kPresetCount, presets)) != CChunk::kOk) return result;
      for (int k = 0; k < presets; ++k) {
        if ((result = readName(chunk, RecordIds::kPreset, name)) != CChunk::kOk) return result;
        auto preset = std::make_unique<CPreset>();
        preset->SetName(name.c_str());
        subBank->AddPreset(preset.release(), std::string(), j, false);
      }
      bank->AddSubBank(subBank.release(), std::string(), false);
    }
    AddBank(bank.release(), false);
  }
  return CCPFileIO::kOk;
}

// Prefers the cache, which spares reading a name file per record. The folders are walked, and the
// cache written anew, when m_rebuild is set or the cache cannot be opened.
int PresetTree::BuildTreeCache() {
  std::lock_guard guard(Lock());
  if (!m_rebuild) {
    auto io = makeFileIO(m_specific);
    if (io->Open(CCPFileIO::TREE_CACHE_FILE, "rb") == CCPFileIO::kOk) {
      const int result = loadFromCache(io.get());
      io->Close();
      return result;
    }
  }
  return BuildTreeFile(true);
}

// Has to run before BuildTreeCache to have its effect. A session marker means the last session
// ended through CheckSessionFileQuit: the marker is used up and the cache kept. With no marker the
// cache is deleted, so the next build reads the folders.
void PresetTree::CheckSessionFileLaunch() {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  if (!library.held()) return;
  auto io = makeFileIO(m_specific);
  if (NameFile::exists(m_specific, CCPFileIO::SESSION_FILE)) {
    io->Delete(CCPFileIO::SESSION_FILE);
  } else if (NameFile::exists(m_specific, CCPFileIO::TREE_CACHE_FILE)) {
    io->Delete(CCPFileIO::TREE_CACHE_FILE);
  }
}

void PresetTree::CheckSessionFileQuit() {
  std::lock_guard guard(Lock());
  const LibraryLock library;
  // The marker's presence is what counts, so its content is empty. When the lock is not held it is
  // not written, and the next launch drops the cache, which costs a walk of the folders.
  if (library.held() && GetNbSessions() == 1) NameFile::write(m_specific, CCPFileIO::SESSION_FILE, "");
}
