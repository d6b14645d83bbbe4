/*
 * Works out which share folder belongs to the running module and offers each bank file in it to
 * the preset tree. A file that is refused or fails is logged and the loop goes on, so one bad bank
 * does not hold back the others.
 */
#include "plugin/ShippedBanks.h"

#include "platform/os/DataFolder.h"
#include "platform/os/ModuleFile.h"
#include "platform/os/TrustedPath.h"
#include "plugin/BankFiles.h"
#include "presets/CCPFileIO.h"
#include "presets/FactoryBanks.h"

namespace {

constexpr const char* kLogName = "shipped banks";

}  // namespace

// For /opt/k/lib/vst/a.so the two parents are /opt/k/lib/vst and /opt/k/lib, so the result lies
// under /opt/k/share. The empty path for other places is what makes installInto do nothing.
std::filesystem::path ShippedBanks::folderFor(const std::filesystem::path& module) {
  const std::filesystem::path vst = module.parent_path();
  const std::filesystem::path lib = vst.parent_path();
  if (vst.filename() != "vst" || lib.filename() != "lib") return {};
  return lib.parent_path() / "share" / DataFolder::kProductFolder;
}

void ShippedBanks::installInto(PresetTree& tree) {
  const std::filesystem::path folder = folderFor(ModuleFile::path());
  if (!folder.empty()) installFrom(folder, tree);
}

void ShippedBanks::installFrom(const std::filesystem::path& folder, PresetTree& tree) {
  for (const std::filesystem::path& file : BankFiles::list(folder, CCPFileIO::BANK_EXTENSION, kLogName)) {
    // A bank another account could have put or changed there would become the user's own factory
    // bank, which the editor cannot delete.
    if (const std::string problem = TrustedPath::problem(file); !problem.empty()) {
      BankFiles::skipped(kLogName, file, problem);
      continue;
    }
    const FactoryBanks::Result result = FactoryBanks::installOnce(tree, file);
    if (result.outcome == FactoryBanks::Outcome::Failed) BankFiles::skipped(kLogName, file, result.problem);
  }
}
