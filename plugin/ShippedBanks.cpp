#include "plugin/ShippedBanks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/FolderListing.h"
#include "platform/os/ModuleFile.h"
#include "presets/CCPFileIO.h"
#include "presets/FactoryBanks.h"

std::filesystem::path ShippedBanks::folderFor(const std::filesystem::path& module) {
  const std::filesystem::path vst = module.parent_path();
  const std::filesystem::path lib = vst.parent_path();
  if (vst.filename() != "vst" || lib.filename() != "lib") return {};
  return lib.parent_path() / "share" / DataFolder::kProductFolder;
}

void ShippedBanks::installInto(PresetTree& tree) {
  const std::filesystem::path folder = folderFor(ModuleFile::path());
  if (folder.empty()) return;
  std::vector<std::string> names = FolderListing::list(folder, FolderListing::Kind::Files).names;
  // In a fixed order, so that banks land the same way on every machine.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (std::filesystem::path(name).extension() != CCPFileIO::BANK_EXTENSION) continue;
    const FactoryBanks::Result result = FactoryBanks::installOnce(tree, folder / name);
    if (result.outcome == FactoryBanks::Outcome::Failed)
      DiagnosticLog::write("the factory bank %s was not installed: %s\n", (folder / name).c_str(), result.problem.c_str());
  }
}
