#include "plugin/AutoloaderSupport.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/os/DiskError.h"
#include "platform/os/RegularFile.h"
#include "plugin/BankFiles.h"
#include "plugin/PluginSpecific.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"
#include "presets/CJuceFileIO.h"

namespace {

// The record that names the bank, right after the product's id, in every bank exchange file.
constexpr const char* kBankRecordId = "BANK";
constexpr const char* kLogName = "autoload";
constexpr const char* kNotWhole = "not a whole bank exchange file";

std::string bankExtension(PluginSpecific* specific) {
  std::string extension = specific != nullptr ? specific->bankExtension : CCPFileIO::BANK_EXTENSION;
  if (extension.empty() || extension.front() != '.') extension.insert(0, ".");
  return extension;
}

// A file as the folder shows it: a file rewritten shows another size or time.
struct FileState {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  bool operator==(const FileState&) const = default;
};

std::optional<FileState> stateOf(const std::filesystem::path& file) {
  std::error_code sizeError, timeError;
  FileState state{std::filesystem::file_size(file, sizeError), std::filesystem::last_write_time(file, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return state;
}

// The bank names found inside the autoload files, for the process: every instance scans the folder
// when it starts, and reading each bank file in full to learn a name already read cost a new
// instance more than anything else the scan does.
class NamesRead {
 public:
  std::optional<std::string> find(const std::filesystem::path& file, const FileState& state) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = names_.find(file);
    if (found == names_.end() || !(found->second.state == state)) return std::nullopt;
    return found->second.name;
  }
  void keep(const std::filesystem::path& file, const FileState& state, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    names_[file] = {state, name};
  }

 private:
  struct Entry {
    FileState state;
    std::string name;
  };
  std::mutex lock_;
  std::map<std::filesystem::path, Entry> names_;
};

NamesRead& namesRead() {
  static NamesRead names;
  return names;
}

// Why the file layer would not open a file, in the words of the reads of untrusted files.
std::string whyUnreadable(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error) return error.message();
  if (!std::filesystem::is_regular_file(status)) return RegularFile::describe(RegularFile::Status::NotRegular);
  std::string content;
  const RegularFile::Status read = RegularFile::read(file, CJuceFileIO::kMaxReadBytes, content);
  return read == RegularFile::Status::Ok ? "changed while it was read" : RegularFile::describe(read);
}

}  // namespace

void IAutoloaderSupport::loadNewBanksIfNeeded() {
  const std::filesystem::path folder = getAutoLoadPath();
  for (const std::filesystem::path& file : BankFiles::list(folder, bankExtension(getPluginSpecific()), kLogName)) {
    const std::string problem = importIfNew(file);
    if (!problem.empty()) BankFiles::skipped(kLogName, file, problem);
  }
}

std::string IAutoloaderSupport::importIfNew(const std::filesystem::path& file) {
  std::string problem;
  const std::string name = bankNameInside(file, problem);
  // Another file of this pass may have brought the same bank already.
  if (name.empty() || SearchBankName(name.c_str())) return problem;
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) return whyUnreadable(file);
  DiskError::clear();
  ImportBank(io.get());
  io->Close();
  // The import says nothing of its failure; a bank it brought bears the name read.
  if (SearchBankName(name.c_str())) return {};
  return DiskError::any() ? DiskError::lastReason() : kNotWhole;
}

std::string IAutoloaderSupport::bankNameInside(const std::filesystem::path& file, std::string& problem) {
  const std::optional<FileState> before = stateOf(file);
  if (before) {
    if (std::optional<std::string> name = namesRead().find(file, *before)) return *name;
  }
  const std::string name = readBankName(file, problem);
  // Kept only when the file held a bank and did not change while it was read.
  if (before && !name.empty() && stateOf(file) == before) namesRead().keep(file, *before, name);
  return name;
}

std::string IAutoloaderSupport::readBankName(const std::filesystem::path& file, std::string& problem) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) {
    problem = whyUnreadable(file);
    return {};
  }
  CChunk chunk;
  std::string name;
  if (chunk.SetFile(io.get()) == CChunk::kOk && chunk.Read(CCPFileIO::CHUNK_ID_STRING) == CChunk::kOk &&
      chunk.IsIdCorrect() && chunk.Read(kBankRecordId) == CChunk::kOk && chunk.IsIdCorrect()) {
    name.assign(chunk.GetData(), chunk.GetLength());
  }
  io->Close();
  if (name.empty()) problem = kNotWhole;
  return name;
}
