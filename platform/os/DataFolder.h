#pragma once
// The one folder below which the product keeps everything it stores (presets, caches,
// preferences, control maps). Linux has no machine-wide writable preferences folder, so the
// folder follows the per-user data conventions, with an override for tests and portable set-ups.

#include <filesystem>
#include <string>

class DataFolder {
 public:
  static constexpr const char* kOverrideVariable = "KORVANAV2_DATA_DIR";
  static constexpr const char* kProductFolder = "korvanav2";

  // KORVANAV2_DATA_DIR when set and non-empty; else $XDG_DATA_HOME/korvanav2 when that variable
  // holds an absolute path; else ~/.local/share/korvanav2. Read anew on every call.
  static std::filesystem::path path();

  // Creates the folder (and its parents) when missing; false when it cannot be made or this user
  // may not enter and list it (DiskError tells why). A folder this user may only read is usable.
  static bool ensureExists();
  // Makes the folder as ensureExists does; empty when it is usable, else why not, in words.
  static std::string problem();
  // Why `folder` cannot be used as a folder this user may enter and list, in words; empty when it
  // can, or when nothing of that name is there (a link to nothing is something). Makes nothing.
  static std::string whyUnusable(const std::filesystem::path& folder);
};
