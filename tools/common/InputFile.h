#pragma once
// Files and folders the tools read as input, named on the command line or in a script: only
// regular files are read, so that a directory or a device is refused with a message instead of
// reading as empty. What is missing or of the wrong kind is wrong input, returned for the caller
// to report with its argument. What is there but out of this user's reach (a folder above it that
// may not be entered, a file that may not be read) is no fault of the command line: the calls
// then throw ToolError::Failure, naming the path and the reason the system gives, so that the
// user looks at permissions instead of for a missing file.

#include <string>

class InputFile {
 public:
  // Whether the path names a regular file this user may read; false with the problem in `error`
  // otherwise.
  static bool IsRegular(const std::string& path, std::string& error);
  // The whole content of the file; false with the problem in `error`, for the caller to put
  // after the path.
  static bool Read(const std::string& path, std::string& content, std::string& error);
  // Whether the path names a folder this user may list and enter; false with the problem in
  // `error` otherwise.
  static bool IsFolder(const std::string& path, std::string& error);
};
