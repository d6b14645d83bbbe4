#pragma once
// The file this code runs from: the plug-in module a host opened, or the program the code is
// linked into. Links are followed, so a module reached through one (a host's folder of links to
// an installation) names the installation's own file.

#include <filesystem>

class ModuleFile {
 public:
  // Empty when the system cannot tell.
  static std::filesystem::path path();
};
