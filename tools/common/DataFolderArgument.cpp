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

}  // namespace

DataFolderArgument::Found DataFolderArgument::inspect(const std::string& folder,
                                                      std::initializer_list<const char*> moreMarks) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::symlink_status(folder, error).type() == fs::file_type::not_found) return Found::Nothing;
  // The same words the plug-ins use for a data folder they cannot use.
  if (const std::string why = DataFolder::whyUnusable(folder); !why.empty()) throw unreachable(folder, why);
  std::vector<const char*> marks = {CCPFileIO::SAVE_FOLDER, CCPFileIO::TREE_CACHE_FILE};
  marks.insert(marks.end(), moreMarks);
  for (const char* mark : marks) {
    const fs::file_status inside = fs::status(fs::path(folder) / mark, error);
    if (error && inside.type() != fs::file_type::not_found) throw unreachable(folder, error.message());
    if (fs::exists(inside)) return Found::Marked;
  }
  return Found::Folder;
}
