#include "tools/common/DataFolderArgument.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/DataFolder.h"
#include "presets/CCPFileIO.h"
#include "tools/common/ToolError.h"

namespace {

ToolError unreachable(const std::string& folder, const std::string& why) {
  return ToolError::Failure("cannot reach the data folder " + folder + ": " + why +
                            "; make it a folder this user may open, or name another");
}

// What stands at `entry` when it is no folder, in words: "a FIFO", "a link to /dev/zero (a device)",
// "a link to gone, which does not exist".
std::string whatStands(const std::filesystem::path& entry) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status target = fs::status(entry, error);
  std::string kind;
  switch (target.type()) {
    case fs::file_type::regular: kind = "a file"; break;
    case fs::file_type::fifo: kind = "a FIFO"; break;
    case fs::file_type::character:
    case fs::file_type::block: kind = "a device"; break;
    case fs::file_type::socket: kind = "a socket"; break;
    default: kind = error ? error.message() : "something else"; break;
  }
  if (!fs::is_symlink(fs::symlink_status(entry, error))) return kind;
  const std::string link = "a link to " + fs::read_symlink(entry, error).string();
  return target.type() == fs::file_type::not_found ? link + ", which does not exist" : link + " (" + kind + ")";
}

}  // namespace

DataFolderArgument::Found DataFolderArgument::inspect(const std::string& folder,
                                                      std::initializer_list<const char*> moreMarks) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::symlink_status(folder, error).type() == fs::file_type::not_found) return Found::Nothing;
  // The same words the plug-ins use for a data folder they cannot use.
  if (const std::string why = DataFolder::whyUnusable(folder); !why.empty()) throw unreachable(folder, why);
  // The library keeps its presets in a folder: anything else there, or one this user may not
  // open, would pass for a library without presets, which no change could be made to.
  const fs::path presets = fs::path(folder) / CCPFileIO::SAVE_FOLDER;
  if (fs::symlink_status(presets, error).type() != fs::file_type::not_found) {
    const std::string where =
        "cannot use the library in " + folder + ": " + presets.string() + ", where it keeps its presets";
    if (!fs::is_directory(fs::status(presets, error))) {
      throw ToolError::Failure(where + ", is " + whatStands(presets) +
                               ", not a folder; rename it, or name another data folder");
    }
    if (const std::string why = DataFolder::whyUnusable(presets); !why.empty()) {
      throw ToolError::Failure(where + ": " + why +
                               "; make it a folder this user may open, or name another data folder");
    }
  }
  std::vector<const char*> marks = {CCPFileIO::SAVE_FOLDER, CCPFileIO::TREE_CACHE_FILE};
  marks.insert(marks.end(), moreMarks);
  for (const char* mark : marks) {
    const fs::file_status inside = fs::status(fs::path(folder) / mark, error);
    if (error && inside.type() != fs::file_type::not_found) throw unreachable(folder, error.message());
    if (fs::exists(inside)) return Found::Marked;
  }
  return Found::Folder;
}
