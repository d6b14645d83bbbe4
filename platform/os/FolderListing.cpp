/*
 * Gathers a folder's raw names first, then filters them by valid UTF-8 and by kind. The directory
 * stream is therefore closed again before an entry is examined. The listing reports a failed read
 * only as an unreadable folder, while readNames gives the error itself.
 */
#include "platform/os/FolderListing.h"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/os/DiagnosticLog.h"
#include "platform/os/Utf8Bytes.h"

FolderListing::Result FolderListing::list(const std::filesystem::path& folder, Kind kind) {
  Result result;
  std::vector<std::string> names;
  // An error partway also ends here: the names gathered so far are dropped, not passed on as a
  // whole listing.
  if (readNames(folder, names)) return result;
  result.folderReadable = true;
  for (std::string& name : names) {
    if (!Utf8Bytes::isValid(name)) {
      warn("skipped a name that is not valid UTF-8", name, folder);
      continue;
    }
    if (kind != Kind::Everything) {
      std::error_code ignored;
      // Links are followed, so a link to a folder counts as a folder. An entry whose status cannot
      // be read gives false and is listed among Files.
      const bool isFolder = std::filesystem::is_directory(folder / name, ignored);
      if (isFolder != (kind == Kind::Folders)) continue;
    }
    result.names.push_back(std::move(name));
  }
  return result;
}

std::error_code FolderListing::readNames(const std::filesystem::path& folder, std::vector<std::string>& names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
  if (!listing) return {errno, std::generic_category()};
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // zeroed before each call.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) return errno == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
}

void FolderListing::warn(const std::string& what, const std::string& nameBytes,
                         const std::filesystem::path& folder) {
  DiagnosticLog::write("warning: %s: %s in %s\n", what.c_str(), Utf8Bytes::printable(nameBytes).c_str(),
                       Utf8Bytes::printable(folder.string()).c_str());
}
