#pragma once
// The factory banks an installation ships beside the plug-in, as `cmake --install` lays them out:
// for a plug-in module at PREFIX/lib/vst, the bank exchange files of PREFIX/share/korvanav2. Each
// is given to the library once, as a factory bank (presets/FactoryBanks.h), so that every user of
// a system-wide installation finds it in a data folder of their own.
// PREFIX is the installation's own: the module's path with its links followed (ModuleFile), not
// the host's folder of links to it. A bank is taken only when no account but root and the user
// could have put it there or changed it (platform/os/TrustedPath.h); any other is left, and named
// in the developers' log once a process.

#include <filesystem>

class PresetTree;

class ShippedBanks {
 public:
  // The folder of the banks for a module at `module`; empty when the module lies elsewhere than
  // in a lib/vst folder (a build tree, a user's own plug-in folder).
  static std::filesystem::path folderFor(const std::filesystem::path& module);

  // The running module's banks, each given once; what fails goes to the developers' log.
  static void installInto(PresetTree& tree);
  // The banks of `folder`, as installInto gives those of the running module's.
  static void installFrom(const std::filesystem::path& folder, PresetTree& tree);
};
