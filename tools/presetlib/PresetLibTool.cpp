#include "tools/presetlib/PresetLibTool.h"

#include <stdlib.h>

#include <charconv>
#include <memory>
#include <ostream>

#include "platform/os/DataFolder.h"
#include "platform/os/LibraryLock.h"
#include "presets/BankInstaller.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"
#include "presets/PresetTree.h"

namespace {

constexpr std::size_t kMaxAddressParts = 3;

// The library lives as long as one command; opening it repairs and loads, closing it writes
// the tree cache. The data folder's lock is held from the opening to the closing, so that the
// command is one change that no other program interleaves with.
class OpenLibrary {
 public:
  OpenLibrary() : m_tree(m_lock.held() ? std::make_unique<PresetTree>(nullptr) : nullptr) {}
  explicit operator bool() const { return m_tree != nullptr; }
  PresetTree* operator->() const { return m_tree.get(); }
  PresetTree& operator*() const { return *m_tree; }

 private:
  LibraryLock m_lock;
  std::unique_ptr<PresetTree> m_tree;
};

std::string resultText(int code) { return "failed (code " + std::to_string(code) + ")"; }

}  // namespace

int PresetLibTool::usage() {
  m_err << "usage: presetlib --data DIR COMMAND\n"
           "  list\n"
           "  new bank NAME | new sub-bank B NAME | new preset B/S NAME\n"
           "  rename ADDRESS NAME\n"
           "  delete ADDRESS\n"
           "  cache dump\n"
           "  add-bank FOLDER                 install a bank kept as FOLDER/SUB-BANK/PRESET.txt\n"
           "ADDRESS: B, B/S or B/S/P, indices from 0\n";
  return kUsage;
}

int PresetLibTool::busy() {
  m_err << "presetlib: " << LibraryLock::kBusyMessage << "\n";
  return kFailure;
}

bool PresetLibTool::parseAddress(const std::string& text, Address& address) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    int index = -1;
    const auto parsed = std::from_chars(text.data() + start, text.data() + end, index);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + end || index < 0) return false;
    address.indices.push_back(index);
    start = end + 1;
  }
  return !address.indices.empty() && address.indices.size() <= kMaxAddressParts;
}

int PresetLibTool::run(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3 || arguments[0] != "--data" || arguments[1].empty()) return usage();
  setenv(DataFolder::kOverrideVariable, arguments[1].c_str(), 1);
  const std::string& command = arguments[2];
  const std::vector<std::string> rest(arguments.begin() + 3, arguments.end());
  if (command == "list" && rest.empty()) return list();
  if (command == "new" && !rest.empty()) return create(rest[0], {rest.begin() + 1, rest.end()});
  if (command == "rename" && rest.size() == 2) return rename(rest[0], rest[1]);
  if (command == "delete" && rest.size() == 1) return remove(rest[0]);
  if (command == "cache" && rest.size() == 1 && rest[0] == "dump") return dumpCache();
  if (command == "add-bank" && rest.size() == 1) return addBank(rest[0]);
  return usage();
}

int PresetLibTool::list() {
  if (!DataFolder::ensureExists()) {
    m_err << "cannot make the data folder " << DataFolder::path() << "\n";
    return kFailure;
  }
  OpenLibrary tree;
  if (!tree) return busy();
  std::lock_guard guard(PresetTree::Lock());
  for (int i = 0; i < tree->GetNbBank(); ++i) {
    m_out << i << " " << tree->lectureNomFichier(i)
          << (tree->IsBankWritable(i) ? "" : " (factory)") << "\n";
    for (int j = 0; j < tree->GetNbrBanque(i); ++j) {
      m_out << i << "/" << j << " " << tree->lectureNomBanque(i, j) << "\n";
      for (int k = 0; k < tree->GetNbrInstrument(i, j); ++k)
        m_out << i << "/" << j << "/" << k << " " << tree->lectureNomInstrument(i, j, k) << "\n";
    }
  }
  return kOk;
}

int PresetLibTool::create(const std::string& kind, const std::vector<std::string>& rest) {
  Address address;
  const bool bank = kind == "bank" && rest.size() == 1;
  const bool subBank = kind == "sub-bank" && rest.size() == 2 && parseAddress(rest[0], address) &&
                       address.indices.size() == 1;
  const bool preset = kind == "preset" && rest.size() == 2 && parseAddress(rest[0], address) &&
                      address.indices.size() == 2;
  if (!bank && !subBank && !preset) return usage();
  if (rest.back().size() >= PresetTree::kNameBufferSize) {
    m_err << "name too long\n";
    return kFailure;
  }
  if (!DataFolder::ensureExists()) return kFailure;
  char name[PresetTree::kNameBufferSize] = {};
  char firstSubBank[PresetTree::kNameBufferSize] = {};
  char firstPreset[PresetTree::kNameBufferSize] = {};
  rest.back().copy(name, rest.back().size());
  OpenLibrary tree;
  if (!tree) return busy();
  int result = 0;
  if (bank) result = tree->CreerRepertoireFichier(name, firstSubBank, firstPreset);
  else if (subBank) result = tree->CreerRepertoireBanque(name, firstPreset, address.indices[0]);
  else result = tree->CreerRepertoireInstrument(name, address.indices[0], address.indices[1]);
  if (result != 0) {
    m_err << "new " << kind << " " << resultText(result) << "\n";
    return kFailure;
  }
  m_out << name << "\n";
  return kOk;
}

int PresetLibTool::rename(const std::string& text, const std::string& name) {
  Address address;
  if (!parseAddress(text, address)) return usage();
  OpenLibrary tree;
  if (!tree) return busy();
  const std::vector<int>& at = address.indices;
  int result = 0;
  if (at.size() == 1) result = tree->EcritureNomFichier(name.c_str(), at[0]);
  else if (at.size() == 2) result = tree->EcritureNomBanque(name.c_str(), at[0], at[1]);
  else result = tree->EcritureNomInstrument(name.c_str(), at[0], at[1], at[2]);
  if (result != 0) {
    m_err << "rename " << resultText(result) << "\n";
    return kFailure;
  }
  return kOk;
}

int PresetLibTool::remove(const std::string& text) {
  Address address;
  if (!parseAddress(text, address)) return usage();
  OpenLibrary tree;
  if (!tree) return busy();
  std::lock_guard guard(PresetTree::Lock());
  const std::vector<int>& at = address.indices;
  // The tree ignores deletions of records that do not exist; the tool says so.
  const bool exists = at.size() == 1   ? at[0] < tree->GetNbBank()
                      : at.size() == 2 ? at[0] < tree->GetNbBank() && at[1] < tree->GetNbrBanque(at[0])
                                       : at[0] < tree->GetNbBank() && at[2] < tree->GetNbrInstrument(at[0], at[1]);
  if (!exists) {
    m_err << "no such record: " << text << "\n";
    return kFailure;
  }
  int result = 0;
  if (at.size() == 1) result = tree->SuprimeRepertoireFichier(at[0]);
  else if (at.size() == 2) result = tree->SuprimeRepertoireBanque(at[0], at[1]);
  else result = tree->SuprimeRepertoireInstrument(at[0], at[1], at[2]);
  if (result != 0) {
    m_err << "delete " << resultText(result) << "\n";
    return kFailure;
  }
  return kOk;
}

int PresetLibTool::addBank(const std::string& folder) {
  BankInstaller::Bank bank;
  std::string error;
  if (!BankInstaller::read(folder, bank, error)) {
    m_err << error << "\n";
    return kFailure;
  }
  if (!DataFolder::ensureExists()) {
    m_err << "cannot make the data folder " << DataFolder::path() << "\n";
    return kFailure;
  }
  OpenLibrary tree;
  if (!tree) return busy();
  std::string name;
  const int result = BankInstaller::install(*tree, bank, name);
  if (result != 0) {
    m_err << "add-bank " << resultText(result) << ": check that " << DataFolder::path() << " is writable\n";
    return kFailure;
  }
  std::size_t presets = 0;
  for (const BankInstaller::SubBank& subBank : bank.subBanks) presets += subBank.presets.size();
  m_out << name << ": " << bank.subBanks.size() << " sub-banks, " << presets << " presets\n";
  return kOk;
}

int PresetLibTool::dumpCache() {
  const LibraryLock library(LibraryLock::Mode::Shared);
  if (!library.held()) return busy();
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  if (io->Open(CCPFileIO::TREE_CACHE_FILE, "rb") != CCPFileIO::kOk) {
    m_err << "no tree cache in " << DataFolder::path() << "\n";
    return kFailure;
  }
  CChunk chunk;
  chunk.SetFile(io.get());
  int result = CChunk::kOk;
  while (!io->IsEof()) {
    result = chunk.Read("");
    if (result != CChunk::kOk) break;
    m_out << chunk.GetReadId() << " " << std::string_view(chunk.GetData(), chunk.GetLength())
          << "\n";
  }
  io->Close();
  if (result != CChunk::kOk) {
    m_err << "damaged tree cache\n";
    return kFailure;
  }
  return kOk;
}
