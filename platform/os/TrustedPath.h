#pragma once
// Whether a file can be changed by no account but root and the user it is read for, as ssh asks
// of its configuration before it reads it: the file belongs to root or the user, and so does every
// folder and link the path passes through up to "/", links followed wherever they lead; no folder
// on the way, nor the file, may be written by the group or others. A folder with the sticky bit
// (/tmp) may be written by others above the file's own folder: there nobody can rename or remove
// an entry of someone else, and the entries the path passes through are checked one by one. The
// folder that holds the file, or a link to it, gets no such leave, since anyone could add a file
// beside it there.

#include <sys/types.h>

#include <filesystem>
#include <string>

class TrustedPath {
 public:
  // Empty when only root and `user` can change what `file` (an absolute path) names; else what
  // lets another account change it, naming the entry at fault.
  static std::string problem(const std::filesystem::path& file, uid_t user);
  // For the user this process runs as.
  static std::string problem(const std::filesystem::path& file);
};
