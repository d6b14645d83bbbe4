#include "tools/common/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/os/RegularFile.h"
#include "tools/common/ToolError.h"

namespace {

// The largest input a tool takes in whole: a WAV file, the largest kind, holds at most 4 GiB.
constexpr std::size_t kLargestInput = std::size_t{1} << 32;

enum class Kind { File, Folder };

ToolError outOfReach(const std::string& path, int errorNumber, Kind kind) {
  const bool file = kind == Kind::File;
  const std::string reason = errorNumber != EACCES && errorNumber != EPERM ? std::strerror(errorNumber)
                             : file ? "permission denied: this user may not read it or enter a folder above it"
                                    : "permission denied: this user may not open it or a folder above it";
  return ToolError::Failure(path + ": " + reason + "; give this user access to it, or name another " +
                            (file ? "file" : "folder"));
}

// What is at `path`, links followed, and whether this user may take it in as `kind`; false with
// the problem in `error` when nothing is there or something of another kind.
bool lookUp(const std::string& path, Kind kind, std::string& error) {
  const bool file = kind == Kind::File;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int number = errno;
    // A file where a folder of the path should be: nothing of that name either.
    if (number != ENOENT && number != ENOTDIR) throw outOfReach(path, number, kind);
    error = file ? "no such file" : "no such folder";
    return false;
  }
  if (file ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode)) {
    error = file ? "not a regular file" : "not a folder";
    return false;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), file ? R_OK : R_OK | X_OK, AT_EACCESS) != 0) {
    throw outOfReach(path, errno, kind);
  }
  return true;
}

}  // namespace

bool InputFile::IsRegular(const std::string& path, std::string& error) { return lookUp(path, Kind::File, error); }

bool InputFile::Read(const std::string& path, std::string& content, std::string& error) {
  if (!IsRegular(path, error)) return false;
  const RegularFile::Status status = RegularFile::read(path, kLargestInput, content);
  switch (status) {
    case RegularFile::Status::Ok: return true;
    case RegularFile::Status::NotRegular: error = "not a regular file"; return false;
    case RegularFile::Status::TooLarge: error = "larger than the 4 GiB a tool reads"; return false;
    case RegularFile::Status::CannotOpen:
    case RegularFile::Status::ReadFailed: break;
  }
  // It changed or failed between the look and the read.
  throw ToolError::Failure(path + ": " + RegularFile::describe(status) + "; check the file and try again");
}

bool InputFile::IsFolder(const std::string& path, std::string& error) { return lookUp(path, Kind::Folder, error); }
