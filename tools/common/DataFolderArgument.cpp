#include "tools/common/DataFolderArgument.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "presets/CCPFileIO.h"
#include "tools/common/ToolError.h"

namespace {

ToolError unreachable(const std::string& folder, const std::string& why) {
  return ToolError::Failure("cannot reach the data folder " + folder + ": " + why);
}

}  // namespace

DataFolderArgument::Found DataFolderArgument::inspect(const std::string& folder,
                                                      std::initializer_list<const char*> moreMarks) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status entry = fs::symlink_status(folder, error);
  if (entry.type() == fs::file_type::not_found) return Found::Nothing;
  if (error) {
    throw unreachable(folder, error.message() + "; check that you may open every folder on its path");
  }
  const fs::file_status target = fs::status(folder, error);
  if (fs::is_symlink(entry) && target.type() == fs::file_type::not_found) {
    throw unreachable(folder, "it is a link to " + fs::read_symlink(folder, error).string() +
                                  ", which does not exist; mend the link or name another folder");
  }
  if (error) throw unreachable(folder, error.message() + "; check the link and the folders it leads through");
  if (!fs::is_directory(target)) throw unreachable(folder, "it is a file, not a folder; name a folder");
  std::vector<const char*> marks = {CCPFileIO::SAVE_FOLDER, CCPFileIO::TREE_CACHE_FILE};
  marks.insert(marks.end(), moreMarks);
  for (const char* mark : marks) {
    const fs::file_status inside = fs::status(fs::path(folder) / mark, error);
    if (error && inside.type() != fs::file_type::not_found) {
      throw unreachable(folder, error.message() + "; make it a folder you may read and open (chmod u+rwx)");
    }
    if (fs::exists(inside)) return Found::Marked;
  }
  return Found::Folder;
}
