#include "plugin/BankFiles.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/os/DiagnosticLog.h"
#include "platform/os/FolderListing.h"
#include "platform/os/Utf8Bytes.h"

namespace {

// Writes a line of the developers' log unless this process wrote it before.
void writeOnce(const std::string& line) {
  static std::mutex lock;
  static std::set<std::string> written;
  if (!DiagnosticLog::shown()) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!written.insert(line).second) return;
  }
  DiagnosticLog::write("%s\n", line.c_str());
}

std::string shown(const std::filesystem::path& path) { return Utf8Bytes::printable(path.string()); }

}  // namespace

std::vector<std::filesystem::path> BankFiles::list(const std::filesystem::path& folder, const std::string& extension,
                                                   const char* what) {
  // Named without the separator the autoload folder's path ends in: libstdc++ 12 leaves a path
  // that ends in one broken when an allocation fails as a longer name is put after it.
  const std::filesystem::path base = folder.has_filename() ? folder : folder.parent_path();
  std::vector<std::filesystem::path> files;
  std::vector<std::string> names;
  const std::error_code error = FolderListing::readNames(base, names);
  for (const std::string& name : names) {
    const std::filesystem::path file = base / name;
    std::error_code ignored;
    if (file.extension() != extension || std::filesystem::is_directory(file, ignored)) continue;
    if (!Utf8Bytes::isValid(name))
      skipped(what, file, "the name is not valid UTF-8");
    else
      files.push_back(file);
  }
  if (error && error != std::errc::no_such_file_or_directory)
    writeOnce(std::string(what) + ": cannot read the folder " + shown(folder) + ": " + error.message());
  std::sort(files.begin(), files.end());
  return files;
}

void BankFiles::skipped(const char* what, const std::filesystem::path& file, const std::string& reason) {
  writeOnce(std::string(what) + ": skipped " + shown(file) + ": " + reason);
}
