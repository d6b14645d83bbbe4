#include "presets/FactoryBanks.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiskError.h"
#include "platform/os/LibraryLock.h"
#include "platform/os/RegularFile.h"
#include "presets/BankInstaller.h"
#include "presets/CCPFileIO.h"
#include "presets/NameRules.h"
#include "presets/PresetTree.h"

namespace {

// Far more names than any installation ships.
constexpr std::size_t kMaxRecordBytes = 1 << 16;

// The names the record lists, one a line; false with `problem` when it exists but cannot be read.
bool readGiven(std::vector<std::string>& given, std::string& problem) {
  const std::filesystem::path file = FactoryBanks::recordFile();
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return true;
  std::string content;
  const RegularFile::Status status = RegularFile::read(file, kMaxRecordBytes, content);
  if (status != RegularFile::Status::Ok) {
    problem = file.string() + ": " + RegularFile::describe(status);
    return false;
  }
  std::istringstream lines(content);
  for (std::string name; std::getline(lines, name);) {
    if (NameRules::isValidName(name)) given.push_back(name);
  }
  return true;
}

// Why the library could not be used, as the failing step recorded it, after the data folder's name.
std::string failureReason() {
  return DataFolder::path().string() + ": " +
         (DiskError::any() ? DiskError::lastReason() : "the library's folders could not be read or written");
}

bool recordGiven(std::vector<std::string> given, const std::string& name, std::string& problem) {
  given.push_back(name);
  std::string content;
  for (const std::string& each : given) content += each + "\n";
  DiskError::clear();
  if (AtomicFile::write(FactoryBanks::recordFile(), content) == 0) return true;
  problem = FactoryBanks::recordFile().string() + ": " +
            (DiskError::any() ? DiskError::lastReason() : "the file could not be written");
  return false;
}

}  // namespace

std::filesystem::path FactoryBanks::recordFile() { return DataFolder::path() / kRecordFileName; }

FactoryBanks::Result FactoryBanks::installOnce(PresetTree& tree, const std::filesystem::path& file) {
  Result result;
  BankInstaller::Bank bank;
  if (!BankInstaller::readExchange(file, bank, result.problem)) return result;
  result.bank = bank.name;
  result.subBanks = bank.subBanks.size();
  result.presets = BankInstaller::presetCount(bank);

  std::lock_guard<std::recursive_mutex> guard(PresetTree::Lock());
  DiskError::clear();
  LibraryLock library;
  std::vector<std::string> given;
  if (!library.held()) {
    result.problem = failureReason();
    return result;
  }
  if (!readGiven(given, result.problem)) return result;
  const bool wasGiven = std::find(given.begin(), given.end(), bank.name) != given.end();
  enum class Kind { None, User, Factory };
  const auto bearer = [&] {
    const int index = tree.SearchBankName(bank.name.c_str());
    return index < 0 ? Kind::None : tree.IsBankWritable(index) ? Kind::User : Kind::Factory;
  };
  if (wasGiven) {
    result.outcome = bearer() == Kind::Factory ? Outcome::Present : Outcome::Deleted;
    return result;
  }
  // Nothing changes while a user bank bears the name: no need to look at the disk again.
  if (bearer() != Kind::User) {
    // About to change the library: what other processes changed first.
    if (tree.FollowDisk() != CCPFileIO::kOk) {
      result.problem = failureReason();
      return result;
    }
  }
  switch (bearer()) {
    case Kind::User:
      result.outcome = Outcome::NameTaken;
      return result;
    case Kind::Factory:
      // Given by other means (presetlib add-bank): it counts as given from now on.
      result.outcome = recordGiven(given, bank.name, result.problem) ? Outcome::Present : Outcome::Failed;
      return result;
    case Kind::None:
      break;
  }
  std::string installedName;
  if (BankInstaller::install(tree, bank, installedName) != CCPFileIO::kOk) {
    result.problem = failureReason();
    return result;
  }
  // Installed whatever comes: a record that could not be written is made at the next call, which
  // finds the factory bank there.
  recordGiven(given, bank.name, result.problem);
  result.problem.clear();
  result.outcome = Outcome::Installed;
  return result;
}
