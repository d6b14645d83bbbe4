#include "plugin/AutoloaderSupport.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "plugin/PluginSpecific.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"

namespace {

// The record that names the bank, right after the product's id, in every bank exchange file.
constexpr const char* kBankRecordId = "BANK";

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

}  // namespace

void IAutoloaderSupport::loadNewBanksIfNeeded() {
  std::vector<std::filesystem::path> files = candidateFiles();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [this](const std::filesystem::path& file) {
                               const std::string name = bankNameInside(file);
                               return name.empty() || SearchBankName(name.c_str());
                             }),
              files.end());
  for (const std::filesystem::path& file : files) importFile(file);
}

std::vector<std::filesystem::path> IAutoloaderSupport::candidateFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path folder = getAutoLoadPath();
  if (!std::filesystem::is_directory(folder, error)) return files;
  const std::string extension = bankExtension(getPluginSpecific());
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == extension) files.push_back(entry.path());
  }
  // Imports in a fixed order, so that numbered names fall the same way on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

std::string IAutoloaderSupport::bankNameInside(const std::filesystem::path& file) {
  const std::optional<FileState> before = stateOf(file);
  if (before) {
    if (std::optional<std::string> name = namesRead().find(file, *before)) return *name;
  }
  const std::string name = readBankName(file);
  // Kept only when the file held a bank and did not change while it was read.
  if (before && !name.empty() && stateOf(file) == before) namesRead().keep(file, *before, name);
  return name;
}

std::string IAutoloaderSupport::readBankName(const std::filesystem::path& file) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) return {};
  CChunk chunk;
  std::string name;
  if (chunk.SetFile(io.get()) == CChunk::kOk && chunk.Read(CCPFileIO::CHUNK_ID_STRING) == CChunk::kOk &&
      chunk.IsIdCorrect() && chunk.Read(kBankRecordId) == CChunk::kOk && chunk.IsIdCorrect()) {
    name.assign(chunk.GetData(), chunk.GetLength());
  }
  io->Close();
  return name;
}

void IAutoloaderSupport::importFile(const std::filesystem::path& file) {
  // Another file of this pass may have brought the same bank already.
  const std::string name = bankNameInside(file);
  if (name.empty() || SearchBankName(name.c_str())) return;
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) return;
  ImportBank(io.get());
  io->Close();
}
