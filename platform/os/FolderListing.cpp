#include "platform/os/FolderListing.h"

#include <system_error>

#include "platform/os/DiagnosticLog.h"
#include "platform/os/Utf8Bytes.h"

FolderListing::Result FolderListing::list(const std::filesystem::path& folder, Kind kind) {
  Result result;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  if (error) return result;
  result.folderReadable = true;
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!Utf8Bytes::isValid(name)) {
      warn("skipped a name that is not valid UTF-8", name, folder);
      continue;
    }
    if (kind != Kind::Everything) {
      std::error_code ignored;
      const bool isFolder = entry->is_directory(ignored);
      if (isFolder != (kind == Kind::Folders)) continue;
    }
    result.names.push_back(name);
  }
  return result;
}

void FolderListing::warn(const std::string& what, const std::string& nameBytes,
                         const std::filesystem::path& folder) {
  DiagnosticLog::write("warning: %s: %s in %s\n", what.c_str(), Utf8Bytes::printable(nameBytes).c_str(),
                       Utf8Bytes::printable(folder.string()).c_str());
}
