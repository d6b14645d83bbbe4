#include "platform/os/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/os/DiskError.h"

namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

// A folder as a variable or the password entry names it, without the separators at its end that
// a user may type: every file of the data folder is named by putting names after it, and libstdc++
// 12 leaves a path that ends in a separator broken (its destructor frees what is not its own) when
// an allocation fails as a longer name is put after it.
std::filesystem::path folderNamed(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return std::filesystem::path(name);
}

std::filesystem::path homeFolder() {
  if (const char* home = nonEmptyVariable("HOME")) return folderNamed(home);
  // A process started without HOME (some session managers) still has a password entry.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return folderNamed(entry->pw_dir);
  return "/tmp";
}

std::string reasonFor(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM:
      return "permission denied: this user may not enter it or a folder above it";
    case ENOTDIR:
      return "a file stands where it or a folder above it should be";
    default:
      return std::strerror(errorNumber);
  }
}

}  // namespace

std::filesystem::path DataFolder::path() {
  if (const char* overridden = nonEmptyVariable(kOverrideVariable)) return folderNamed(overridden);
  if (const char* xdg = nonEmptyVariable("XDG_DATA_HOME")) {
    const std::filesystem::path base = folderNamed(xdg);
    // The XDG rules tell applications to ignore relative values.
    if (base.is_absolute()) return base / kProductFolder;
  }
  return homeFolder() / ".local" / "share" / kProductFolder;
}

bool DataFolder::ensureExists() {
  std::error_code error;
  const std::filesystem::path folder = path();
  std::filesystem::create_directories(folder, error);
  if (error) DiskError::record(error.value());
  if (!std::filesystem::is_directory(folder, error)) {
    // A file where the folder should be: the creation said it exists, the status that it is none.
    DiskError::record(error ? error.value() : ENOTDIR);
    return false;
  }
  if (::access(folder.c_str(), R_OK | X_OK) != 0) {
    DiskError::record(errno);
    return false;
  }
  return true;
}

std::string DataFolder::problem() {
  DiskError::clear();
  if (ensureExists()) return {};
  const std::string why = whyUnusable(path());
  return !why.empty() ? why : reasonFor(DiskError::lastErrorNumber());
}

std::string DataFolder::whyUnusable(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status entry = fs::symlink_status(folder, error);
  if (entry.type() == fs::file_type::not_found) return {};
  if (error) return reasonFor(error.value());
  const fs::file_status target = fs::status(folder, error);
  if (fs::is_symlink(entry) && target.type() == fs::file_type::not_found)
    return "it is a link to " + fs::read_symlink(folder, error).string() + ", which does not exist";
  if (error) return reasonFor(error.value());
  if (!fs::is_directory(target)) return reasonFor(ENOTDIR);
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return reasonFor(errno);
  return {};
}
