#pragma once
// Files the tools read as input, named on the command line or in a script: only regular files
// are read, so that a directory or a device is refused with a message instead of reading as empty.

#include <string>

class InputFile {
 public:
  // Whether the path names a regular file; false with the problem in `error` otherwise.
  static bool IsRegular(const std::string& path, std::string& error);
  // The whole content of the file; false with the problem in `error`, for the caller to put
  // after the path.
  static bool Read(const std::string& path, std::string& content, std::string& error);
};
