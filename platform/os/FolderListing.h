#pragma once
// Lists a folder for code that turns the names into JUCE strings or paths of its own. A name
// that is not valid UTF-8 is left out with a warning in the developers' log (DiagnosticLog): it
// could not be shown or decoded safely, and it must not stop the rest of the folder from loading.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class FolderListing {
 public:
  enum class Kind { Files, Folders, Everything };  // files: every entry that is not a folder

  struct Result {
    bool folderReadable = false;
    std::vector<std::string> names;  // valid UTF-8, in the order the system lists them
  };

  static Result list(const std::filesystem::path& folder, Kind kind);
  // Every name in `folder` but "." and "..", its bytes as the system gives them, in the order it
  // lists them; the error when the folder cannot be read whole. Every folder is read through here:
  // std::filesystem's iterators make each entry's path inside functions that may not throw, so
  // that an allocation failing there ends the process; here it throws std::bad_alloc.
  static std::error_code readNames(const std::filesystem::path& folder, std::vector<std::string>& names);
  // Writes "warning: <what>: <name shown byte-safe> in <folder>" to the developers' log.
  static void warn(const std::string& what, const std::string& nameBytes, const std::filesystem::path& folder);
};
