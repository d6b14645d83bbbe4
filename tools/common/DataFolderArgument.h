#pragma once
// The data folder a tool is given on its command line (--data DIR), looked at before anything is
// written there: a mistyped folder must not become a library, and a folder the user may not
// reach ends the run with a message that names it instead of failing deep in the library.

#include <initializer_list>
#include <string>

class DataFolderArgument {
 public:
  enum class Found {
    Nothing,  // no entry of that name (a link to nothing is unreachable, not this)
    Folder,   // a folder that holds none of the marks
    Marked,   // a folder that holds one of the marks
  };

  // What `folder` is. The marks of a data folder are its library's entries (its folder "save"
  // or, before the first preset, its tree cache) and the names in `moreMarks`. Throws
  // ToolError::Failure, naming the folder and what to do, when it or a folder above it cannot be
  // searched, when it is a file or a link to nothing, when its marks cannot be looked at, or when
  // its "save" is something other than a folder this user may open.
  static Found inspect(const std::string& folder, std::initializer_list<const char*> moreMarks = {});
};
