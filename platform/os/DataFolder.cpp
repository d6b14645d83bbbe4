#include "platform/os/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/os/DiskError.h"

namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

std::filesystem::path homeFolder() {
  if (const char* home = nonEmptyVariable("HOME")) return home;
  // A process started without HOME (some session managers) still has a password entry.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return "/tmp";
}

}  // namespace

std::filesystem::path DataFolder::path() {
  if (const char* overridden = nonEmptyVariable(kOverrideVariable)) return overridden;
  if (const char* xdg = nonEmptyVariable("XDG_DATA_HOME")) {
    std::filesystem::path base(xdg);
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
  const std::filesystem::path folder = path();
  std::error_code error;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error)) &&
      !std::filesystem::exists(folder, error))
    return "it is a link to " + std::filesystem::read_symlink(folder, error).string() + ", which does not exist";
  switch (DiskError::lastErrorNumber()) {
    case EACCES:
    case EPERM:
      return "permission denied: this user may not enter it or a folder above it";
    case ENOTDIR:
      return "a file stands where it or a folder above it should be";
    default:
      return std::strerror(DiskError::lastErrorNumber());
  }
}
