#include "platform/os/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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
  return std::filesystem::is_directory(folder, error);
}
