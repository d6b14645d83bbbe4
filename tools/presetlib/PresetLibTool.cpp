/*
 * Runs one command on the preset library of a data folder. execute reads the options, checks the
 * command's form and reads any bank to be installed before it opens the data folder, so an unknown
 * command or a bad input bank leaves the folder untouched. The methods that change the library
 * hold an OpenLibrary for the length of the change and turn a code other than 0 into an error.
 * Errors travel as thrown ToolErrors up to RunTool, which run wraps around execute. DiskError is
 * shared state: it is cleared once the library is open and read when a change fails.
 */
#include "tools/presetlib/PresetLibTool.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "platform/os/DataFolder.h"
#include "platform/os/DiskError.h"
#include "platform/os/LibraryLock.h"
#include "presets/BankInstaller.h"
#include "presets/CBank.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"
#include "presets/FactoryBanks.h"
#include "presets/NameRules.h"
#include "presets/PresetTree.h"
#include "tools/common/DataFolderArgument.h"
#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {

// Bank, sub-bank and preset. parseAddress reads one part beyond this, so that it can tell when an
// address is too long.
constexpr std::size_t kMaxAddressParts = 3;

const char* const kUsage =
    "usage: presetlib --data DIR [--create] COMMAND\n"
    "  list                     every bank, sub-bank and preset with its address\n"
    "  new bank NAME            a bank, with a first sub-bank and preset (Default0)\n"
    "  new sub-bank B NAME      a sub-bank of bank B, with a first preset (Default0)\n"
    "  new preset B/S NAME      a preset in sub-bank S of bank B\n"
    "  rename ADDRESS NAME      gives a bank, sub-bank or preset a new name\n"
    "  delete ADDRESS           deletes a bank, sub-bank or preset with all it holds\n"
    "  cache dump               the records of the tree cache file\n"
    "  add-bank FOLDER          installs a bank kept as FOLDER/SUB-BANK/PRESET.txt as a factory bank\n"
    "  install-bank FILE        installs the bank of a bank exchange file as a factory bank, once:\n"
    "                           never while a bank bears its name, never again once it was given\n"
    "                           (the data folder's factory-banks.txt lists the banks given)\n"
    "  export B FILE            writes bank B as a bank exchange file (.korbank2), as the plug-in\n"
    "                           exports it; a file of that name is replaced\n"
    "new and add-bank print the name given: a name a sibling has already becomes NAME0, NAME1 ...\n"
    "--data DIR     the data folder, which holds the library\n"
    "--create       starts a library in DIR, making DIR when it does not exist; without it, a folder\n"
    "               that holds no library is refused and left as it is\n"
    "ADDRESS        B, B/S or B/S/P: indices from 0 in the library's sorted order (names in byte\n"
    "               order, factory banks first), as list prints them; they change when records\n"
    "               are added, renamed or deleted, so list again after a change\n"
    "NAME           1 to 127 bytes from '!' to 'z': no spaces, no accents, none of { | } ~\n"
    "exit status: 0 done; 1 failed, or DIR holds no library, its save is no folder or it cannot be\n"
    "reached, or this user may not read a FILE or FOLDER given (the message says what to do); 2 wrong\n"
    "usage, a DIR that does not exist (without --create), or a FILE or FOLDER given that is missing or\n"
    "cannot be read as one\n";

// Only the wording of the rule: NameRules::isValidName does the check, and the two have to agree.
const char* const kNameRule = "a name is 1 to 127 bytes from '!' to 'z' (no spaces, no accents, none of { | } ~)";

ToolError usage(const std::string& message) { return ToolError::Usage(message + " (see presetlib --help)"); }

// Why the data folder could not be used, from the step that failed.
ToolError dataFolderFailure() {
  // DiskError holds the reason of the last failing step, so this has to be called right after that
  // step, before other disk work can replace it.
  return ToolError::Failure("cannot use the data folder " + DataFolder::path().string() + ": " +
                            DiskError::lastReason());
}

// The library lives as long as one command; opening it repairs and loads, closing it writes
// the tree cache. The data folder's lock is held from the opening to the closing, so that the
// command is one change that no other program interleaves with.
class OpenLibrary {
 public:
  // A listing only reads, as it may in a folder that cannot be written.
  explicit OpenLibrary(LibraryLock::Mode mode = LibraryLock::Mode::Exclusive) : m_lock(mode) {
    // Throwing here leaves the tree unbuilt, so the library is neither loaded nor repaired without
    // the lock.
    if (!m_lock.held()) throw dataFolderFailure();
    m_tree = std::make_unique<PresetTree>(nullptr);
    // What failed while the library was opened (a tree cache that could not be written) is no
    // reason for the command's own failure.
    DiskError::clear();
  }
  PresetTree& operator*() const { return *m_tree; }
  PresetTree* operator->() const { return m_tree.get(); }

 private:
  // Must stay declared before m_tree: members are destroyed in reverse, so the tree writes its
  // cache while the lock is still held.
  LibraryLock m_lock;
  std::unique_ptr<PresetTree> m_tree;
};

// What a library code means, for a change that returned it: the reason the failing disk step
// recorded, when one did (a file that cannot be opened answers -1, as a refusal does).
ToolError libraryFailure(const std::string& change, int code) {
  // Goes from the most telling source to the least: a recorded disk reason, the code for a
  // refusal, then the bare number. This relies on OpenLibrary having cleared DiskError; otherwise
  // a reason left from the opening would be blamed on the change.
  std::string meaning;
  if (DiskError::any()) {
    meaning = DiskError::lastReason() + " (data folder " + DataFolder::path().string() + ")";
  } else if (code == PresetTree::kFailure) {
    meaning = "the library refused it (the record is gone or a sibling has that name); list it and try again";
  } else {
    meaning = "a file or folder of the library could not be read or written (code " + std::to_string(code) +
              "); check that " + DataFolder::path().string() + "/save is a writable folder and not damaged";
  }
  return ToolError::Failure(change + " failed: " + meaning);
}

// A bad name counts as a failure (status 1) and not as wrong usage. The callers check it before
// they open the library.
void checkName(const std::string& what, const std::string& name) {
  if (!NameRules::isValidName(name)) {
    throw ToolError::Failure("cannot name " + what + " " + ToolError::quoted(name) + ": " + kNameRule);
  }
}

// Checks that the address names records of the library: a failure says which part is missing.
void checkExists(PresetTree& tree, const std::vector<int>& at) {
  // Words the message for one missing part: with 3 sub-banks the range reads "sub-banks 0 to 2",
  // and a count of 0 reads "none" instead of "0 to -1".
  const auto missing = [](const std::string& what, int index, const std::string& in, int count) {
    const std::string range = count == 0 ? "none" : what + "s 0 to " + std::to_string(count - 1);
    return ToolError::Failure("no " + what + " " + std::to_string(index) + ": " + in + " has " + range +
                              " (presetlib list shows them)");
  };
  // Held for the counts alone and released on return, before the caller goes on. The data folder's
  // lock in OpenLibrary is what spans both the check and the change.
  std::lock_guard guard(PresetTree::Lock());
  const std::string bank = "bank " + std::to_string(at[0]);
  // Each level is checked before it is used to ask for the next, so the tree is not asked about a
  // bank or sub-bank that is not there. The address must hold at least one index, and parseAddress
  // lets no negative one through.
  if (at[0] >= tree.GetNbBank()) throw missing("bank", at[0], "the library", tree.GetNbBank());
  if (at.size() > 1 && at[1] >= tree.GetNbrBanque(at[0])) {
    throw missing("sub-bank", at[1], bank, tree.GetNbrBanque(at[0]));
  }
  if (at.size() > 2 && at[2] >= tree.GetNbrInstrument(at[0], at[1])) {
    throw missing("preset", at[2], "sub-bank " + std::to_string(at[0]) + "/" + std::to_string(at[1]),
                  tree.GetNbrInstrument(at[0], at[1]));
  }
}

// Counts the levels of the record itself; create therefore adds 1 to its address length, as its
// address names the parent.
const char* recordKind(std::size_t parts) { return parts == 1 ? "a bank" : parts == 2 ? "a sub-bank" : "a preset"; }

}  // namespace

// RunTool is given m_err because execute prints no errors itself but throws them.
int PresetLibTool::run(const std::vector<std::string>& arguments) {
  return RunTool("presetlib", m_err, [&] { return execute(arguments); });
}

// Splits the text at its slashes into indices. parts is the exact number wanted, or 0 for one to
// three, where the number found tells the caller which kind of record is meant. For 2/0/5 the
// parts end at 1, 3 and 5, and start finishes at 6, past the text's length of 5, which marks the
// address as read to its end.
PresetLibTool::Address PresetLibTool::parseAddress(const std::string& text, std::size_t parts) {
  Address address;
  std::size_t start = 0;
  // Up to four indices are read, one more than allowed, so that 1/2/3/4 is taken in and then fails
  // the size test.
  while (start <= text.size() && address.indices.size() <= kMaxAddressParts) {
    // Without a further slash find gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::optional<int64_t> index = NumberText::Integer(std::string_view(text).substr(start, end - start));
    // A larger index would not survive the cast to int. Breaking off here leaves start within the
    // text, and that is how the address is known to be bad.
    if (!index || *index < 0 || *index > INT32_MAX) break;
    address.indices.push_back(static_cast<int>(*index));
    start = end + 1;
  }
  const bool whole = start > text.size() && !address.indices.empty();
  const bool fits = parts == 0 ? address.indices.size() <= kMaxAddressParts : address.indices.size() == parts;
  if (!whole || !fits) {
    const char* form = parts == 1 ? "B" : parts == 2 ? "B/S" : "B, B/S or B/S/P";
    throw usage("address " + ToolError::quoted(text) + " is not " + form + " (indices from 0)");
  }
  return address;
}

int PresetLibTool::execute(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    m_out << kUsage;
    return kToolDone;
  }
  std::string folder;
  bool create = false;
  std::size_t at = 0;
  // Options come before the command: the loop ends at the first argument without a dash, so a
  // later one, such as a preset named -x, is not taken for an option.
  for (; at < arguments.size() && arguments[at].starts_with("-"); ++at) {
    if (arguments[at] == "--create") {
      create = true;
    } else if (arguments[at] == "--data") {
      // An empty value is refused here, so an empty folder can only mean that --data has not been
      // given; the tests for a second and for a missing --data rely on that.
      if (at + 1 >= arguments.size() || arguments[at + 1].empty()) throw usage("--data needs a folder");
      if (!folder.empty()) throw usage("--data is given twice");
      // Moves onto the value, and the loop's increment then moves past it.
      folder = arguments[++at];
    } else {
      throw usage("unknown option " + ToolError::quoted(arguments[at]));
    }
  }
  if (folder.empty()) throw usage("missing --data DIR");
  if (at >= arguments.size()) throw usage("missing COMMAND");
  const std::string& command = arguments[at];
  const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1, arguments.end());
  const auto expect = [&](bool right, const char* form) {
    if (!right) throw usage(command + " takes " + form);
  };
  // The number of arguments is settled here for each command, so the calls further down index rest
  // without tests of their own.
  if (command == "list") {
    expect(rest.empty(), "no arguments");
  } else if (command == "new") {
    const bool bank = rest.size() == 2 && rest[0] == "bank";
    const bool inBank = rest.size() == 3 && (rest[0] == "sub-bank" || rest[0] == "preset");
    expect(bank || inBank, "bank NAME, sub-bank B NAME or preset B/S NAME");
  } else if (command == "rename") {
    expect(rest.size() == 2, "ADDRESS NAME");
  } else if (command == "delete") {
    expect(rest.size() == 1, "ADDRESS");
  } else if (command == "cache") {
    expect(rest.size() == 1 && rest[0] == "dump", "dump");
  } else if (command == "add-bank") {
    expect(rest.size() == 1, "FOLDER");
  } else if (command == "install-bank") {
    expect(rest.size() == 1, "FILE");
  } else if (command == "export") {
    expect(rest.size() == 2, "B FILE");
  } else {
    throw usage("unknown command " + ToolError::quoted(command));
  }
  // The input is read before the data folder is touched: a bad one changes nothing.
  BankInstaller::Bank bank;
  // add-bank installs the very bank read here. For install-bank this is only a check, since
  // installOnce is given the file's path and not a bank.
  if (command == "add-bank") bank = readBankFolder(rest[0]);
  if (command == "install-bank") checkExchangeFile(rest[0]);
  // Has to come before the command methods, as it sets the folder that DataFolder names.
  openDataFolder(folder, create);
  if (command == "list") return list();
  // The method needs this-> because the local flag create hides it. Without its first word, rest
  // ends with the name and, except for a bank, starts with the parent's address.
  if (command == "new") return this->create(rest[0], {rest.begin() + 1, rest.end()});
  if (command == "rename") return rename(rest[0], rest[1]);
  if (command == "delete") return remove(rest[0]);
  if (command == "add-bank") return addBank(bank);
  if (command == "install-bank") return installBank(rest[0]);
  if (command == "export") return exportBank(rest[0], rest[1]);
  // Only cache dump is left, the checks above having refused anything else.
  return dumpCache();
}

// Both problems lie in the argument and not in the library, so they are reported as wrong usage
// (status 2).
BankInstaller::Bank PresetLibTool::readBankFolder(const std::string& folder) {
  std::string problem;
  if (!InputFile::IsFolder(folder, problem)) {
    throw ToolError::Usage("add-bank " + folder + ": " + problem + " (a bank is kept as FOLDER/SUB-BANK/PRESET.txt)");
  }
  BankInstaller::Bank bank;
  if (!BankInstaller::read(folder, bank, problem)) throw ToolError::Usage("add-bank " + folder + ": " + problem);
  return bank;
}

// Reads the whole file and drops the bank, just to fail before the library is touched. The content
// is parsed only when the file is a regular one, and problem carries the reason from whichever
// test failed.
void PresetLibTool::checkExchangeFile(const std::string& file) {
  std::string problem;
  BankInstaller::Bank bank;
  if (!InputFile::IsRegular(file, problem) || !BankInstaller::readExchange(file, bank, problem)) {
    throw ToolError::Usage("install-bank " + file + ": " + problem);
  }
}

// Makes sure that the folder holds a library and points DataFolder at it. Without --create, a
// folder that does not exist is wrong usage (2) and one without a library is a failure (1); with
// it, what is missing is made. A folder that already holds a library gets nothing new, even when
// --create is given.
void PresetLibTool::openDataFolder(const std::string& folder, bool create) {
  const DataFolderArgument::Found found = DataFolderArgument::inspect(folder);
  if (found == DataFolderArgument::Found::Nothing && !create) {
    throw ToolError::Usage("--data " + folder + ": no such folder (give --create to start a library there)");
  }
  if (found != DataFolderArgument::Found::Marked && !create) {
    throw ToolError::Failure("no library in " + folder + "; --create makes one");
  }
  std::error_code error;
  if (found == DataFolderArgument::Found::Nothing && !std::filesystem::create_directories(folder, error)) {
    throw ToolError::Failure("cannot make " + folder + ": " + error.message());
  }
  // Set before the file layer is used, since Mkdir below works inside the folder that DataFolder
  // names.
  setenv(DataFolder::kOverrideVariable, folder.c_str(), 1);
  if (found != DataFolderArgument::Found::Marked) {
    const std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
    if (io->Mkdir("", CCPFileIO::SAVE_FOLDER) != CCPFileIO::kOk) throw dataFolderFailure();
  }
}

int PresetLibTool::list() {
  OpenLibrary tree(LibraryLock::Mode::Shared);
  // Declared after the library, so it is released before the library closes.
  std::lock_guard guard(PresetTree::Lock());
  for (int i = 0; i < tree->GetNbBank(); ++i) {
    // Factory banks are told apart only by not being writable.
    m_out << i << " " << tree->lectureNomFichier(i) << (tree->IsBankWritable(i) ? "" : " (factory)") << "\n";
    for (int j = 0; j < tree->GetNbrBanque(i); ++j) {
      m_out << i << "/" << j << " " << tree->lectureNomBanque(i, j) << "\n";
      for (int k = 0; k < tree->GetNbrInstrument(i, j); ++k)
        m_out << i << "/" << j << "/" << k << " " << tree->lectureNomInstrument(i, j, k) << "\n";
    }
  }
  return kToolDone;
}

int PresetLibTool::create(const std::string& kind, const std::vector<std::string>& rest) {
  // The length of the parent's address: nothing for a bank, B for a sub-bank, B/S for a preset.
  const std::size_t parts = kind == "bank" ? 0 : kind == "sub-bank" ? 1 : 2;
  const Address address = parts == 0 ? Address{} : parseAddress(rest[0], parts);
  checkName(recordKind(parts + 1), rest.back());
  // The tree gets writable buffers because it may change the name: when a sibling has it already,
  // name comes back as NAME0 or the like, and that is what gets printed.
  char name[PresetTree::kNameBufferSize] = {};
  char firstSubBank[PresetTree::kNameBufferSize] = {};
  char firstPreset[PresetTree::kNameBufferSize] = {};
  // copy adds no terminating zero; the zeroed buffer supplies it. The name, at most 127 bytes
  // after checkName, therefore has to stay shorter than kNameBufferSize.
  rest.back().copy(name, rest.back().size());
  OpenLibrary tree;
  if (parts > 0) checkExists(*tree, address.indices);
  int result = 0;
  if (parts == 0) result = tree->CreerRepertoireFichier(name, firstSubBank, firstPreset);
  else if (parts == 1) result = tree->CreerRepertoireBanque(name, firstPreset, address.indices[0]);
  else result = tree->CreerRepertoireInstrument(name, address.indices[0], address.indices[1]);
  if (result != 0) throw libraryFailure("new " + kind, result);
  m_out << name << "\n";
  return kToolDone;
}

// The number of indices picks the record: 2 is a bank, 2/0 a sub-bank, 2/0/5 a preset. Address and
// name are both checked before the library is opened.
int PresetLibTool::rename(const std::string& text, const std::string& name) {
  const Address address = parseAddress(text, 0);
  const std::vector<int>& at = address.indices;
  checkName(recordKind(at.size()), name);
  OpenLibrary tree;
  checkExists(*tree, at);
  int result = 0;
  if (at.size() == 1) result = tree->EcritureNomFichier(name.c_str(), at[0]);
  else if (at.size() == 2) result = tree->EcritureNomBanque(name.c_str(), at[0], at[1]);
  else result = tree->EcritureNomInstrument(name.c_str(), at[0], at[1], at[2]);
  if (result != 0) throw libraryFailure("rename", result);
  return kToolDone;
}

// As in rename, the length of the address picks the record, so a short one such as 2 deletes the
// entire bank.
int PresetLibTool::remove(const std::string& text) {
  const Address address = parseAddress(text, 0);
  const std::vector<int>& at = address.indices;
  // The exclusive lock is taken before the address is checked and kept through the deletion.
  // Indices shift when records change, so with a check made outside the lock the same address
  // could name another record by the time it is deleted.
  OpenLibrary tree;
  checkExists(*tree, at);
  int result = 0;
  if (at.size() == 1) result = tree->SuprimeRepertoireFichier(at[0]);
  else if (at.size() == 2) result = tree->SuprimeRepertoireBanque(at[0], at[1]);
  else result = tree->SuprimeRepertoireInstrument(at[0], at[1], at[2]);
  if (result != 0) throw libraryFailure("delete", result);
  return kToolDone;
}

int PresetLibTool::addBank(const BankInstaller::Bank& bank) {
  OpenLibrary tree;
  std::string name;
  // install fills in name, which can differ from the one asked for when a bank bears that already.
  const int result = BankInstaller::install(*tree, bank, name);
  if (result != 0) throw libraryFailure("add-bank", result);
  m_out << name << ": " << bank.subBanks.size() << " sub-banks, " << BankInstaller::presetCount(bank) << " presets\n";
  return kToolDone;
}

int PresetLibTool::installBank(const std::string& file) {
  OpenLibrary tree;
  const FactoryBanks::Result result = FactoryBanks::installOnce(*tree, file);
  // Only Failed is an error. The other outcomes end with status 0, so a script can run the command
  // repeatedly on the same library.
  switch (result.outcome) {
    case FactoryBanks::Outcome::Installed:
      m_out << result.bank << ": installed as a factory bank, " << result.subBanks << " sub-banks, " << result.presets
            << " presets\n";
      break;
    case FactoryBanks::Outcome::Present:
      m_out << result.bank << ": the library has this factory bank already\n";
      break;
    case FactoryBanks::Outcome::Deleted:
      // The record keeps the name whatever became of the bank: a rename looks like a deletion.
      m_out << result.bank << ": given to this library once, and renamed or deleted since; not installed again "
            << "(to have it installed again, delete the line " << result.bank << " from "
            << FactoryBanks::recordFile().string() << " and run install-bank again)\n";
      break;
    case FactoryBanks::Outcome::NameTaken:
      m_out << result.bank << ": a user bank of this name is in the library and stays as it is; rename or delete "
            << "it (presetlib rename, delete) to have the factory bank installed\n";
      break;
    case FactoryBanks::Outcome::Failed:
      throw ToolError::Failure("install-bank failed: " + result.problem);
  }
  return kToolDone;
}

int PresetLibTool::exportBank(const std::string& text, const std::string& file) {
  const Address address = parseAddress(text, 1);
  // The file may be named relative to where the tool runs, which the data folder need not be.
  std::error_code error;
  // If absolute fails, error stays set and is reported at the open below.
  const std::filesystem::path path = std::filesystem::absolute(file, error).lexically_normal();
  // Written beside the file and renamed over it once whole: a failed export leaves what was there.
  std::filesystem::path partial = path;
  // For bank.korbank2 this gives bank.korbank2.partial in the same folder, so the rename never has
  // to cross file systems.
  partial += ".partial";
  const auto cannotWrite = [&path] {
    return ToolError::Failure("cannot write " + path.string() + ": check that its folder exists and can be written");
  };
  OpenLibrary tree;
  checkExists(*tree, address.indices);
  int result = 0;
  {
    // The block ends before the rename, so that by then the file is closed and the tree's lock
    // released.
    std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
    if (error || io->OpenAbsolute(partial.c_str(), "wb") != CCPFileIO::kOk) throw cannotWrite();
    std::lock_guard guard(PresetTree::Lock());
    CBank bank(nullptr);
    result = bank.ExportBank(io.get(), CBank::kExportBank, CCPFileIO::SAVE_FOLDER, address.indices[0], -1, -1);
    // Buffered data can fail to reach the disk as late as the close, so its result counts too. An
    // earlier code is kept, since it is the first cause.
    if (io->Close() != CCPFileIO::kOk && result == 0) result = CCPFileIO::kFailed;
  }
  if (result != 0) {
    std::filesystem::remove(partial, error);
    throw libraryFailure("export", result);
  }
  // On POSIX systems this replaces a file of that name in one step, so a reader finds the old bank
  // or the new one and not a part of it.
  std::filesystem::rename(partial, path, error);
  if (error) {
    // This overwrites error, which is no longer needed: cannotWrite uses the path alone.
    std::filesystem::remove(partial, error);
    throw cannotWrite();
  }
  return kToolDone;
}

int PresetLibTool::dumpCache() {
  // Takes the lock directly and not through OpenLibrary, which loads the library and writes the
  // tree cache on closing; the dump is to show the cache as it lies on disk.
  const LibraryLock library(LibraryLock::Mode::Shared);
  if (!library.held()) throw dataFolderFailure();
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  if (io->Open(CCPFileIO::TREE_CACHE_FILE, "rb") != CCPFileIO::kOk) {
    throw ToolError::Failure("no tree cache in " + DataFolder::path().string() + " (any other command writes one)");
  }
  CChunk chunk;
  chunk.SetFile(io.get());
  int result = CChunk::kOk;
  // Records are printed as they are read, so those before a damaged one are already out when the
  // loop breaks off.
  while (!io->IsEof()) {
    result = chunk.Read("");
    if (result != CChunk::kOk) break;
    // The length goes along with the pointer, so the data need not end in a zero.
    m_out << chunk.GetReadId() << " " << std::string_view(chunk.GetData(), chunk.GetLength()) << "\n";
  }
  // Reached after a good and a bad read alike, before the error is thrown.
  io->Close();
  if (result != CChunk::kOk) {
    throw ToolError::Failure("the tree cache is damaged; any command but cache dump writes it anew");
  }
  return kToolDone;
}
