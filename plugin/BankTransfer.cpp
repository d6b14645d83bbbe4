/*
 * Moves banks between the shared preset tree and exchange files. The three exports differ only in
 * the kind and indices they hand to one helper, which lets a temporary CBank write the file. An
 * import fills a new CBank from the file, gives it a name, hands it to the tree, sorts, then finds
 * the instance's selection again by name. Work on the tree runs under its process-wide lock, and
 * an import takes the library lock inside that one.
 */
#include "plugin/BankTransfer.h"

#include <memory>
#include <mutex>

#include "platform/os/DataFolder.h"
#include "platform/os/LibraryLock.h"
#include "plugin/PluginSpecific.h"
#include "plugin/PresetNavigation.h"
#include "presets/CBank.h"
#include "presets/PresetTree.h"

namespace {

// Passed for a sub-bank or preset index that the export kind does not use.
constexpr int kNone = -1;

}  // namespace

int BankTransfer::ExportBank(CCPFileIO* file) { return exportEntries(file, CBank::kExportBank, kNone, kNone); }

int BankTransfer::ExportSubbank(CCPFileIO* file) {
  return exportEntries(file, CBank::kExportSubBank, static_cast<int>(navigation_.GetIndiceBanque()), kNone);
}

int BankTransfer::ExportPreset(CCPFileIO* file) {
  return exportEntries(file, CBank::kExportPreset, static_cast<int>(navigation_.GetIndiceBanque()),
                       static_cast<int>(navigation_.GetIndiceInstrument()));
}

int BankTransfer::exportEntries(CCPFileIO* file, int kind, int subBank, int preset) {
  if (file == nullptr) return 1;
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  CBank bank(specific_);
  const int result = bank.ExportBank(file, kind, saveFolder().c_str(), static_cast<int>(navigation_.GetIndiceFichier()),
                                     subBank, preset);
  // Callers see only 0 or 1, whatever non-zero code CBank gave.
  return result == 0 ? 0 : 1;
}

int BankTransfer::importBank(CCPFileIO* file) {
  // One hold of both locks: no other instance or process can take the chosen name or the
  // bank's folder number before the bank is added.
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  PresetTree* presets = tree();
  if (presets == nullptr || file == nullptr) return 0;
  LibraryLock library;
  if (presets->FollowDisk() != CCPFileIO::kOk) return 0;
  try {
    auto bank = std::make_unique<CBank>(specific_);
    if (bank->ImportBank(saveFolder().c_str(), file, dialogs_) != 0) return 0;
    std::string name = PresetTree::UniqueName(
        bank->GetName(), [presets](const char* candidate) { return presets->SearchBankName(candidate) != -1; });
    if (name.empty() || name.size() > kMaxBankName) name = bank->GetName();
    bank->SetName(name.c_str());
    // The tree takes the bank over here, so the unique_ptr must let go of it.
    presets->AddBank(bank.release(), false);
    // The new bank is still the last entry: with four banks before, it is index 4 of five. After
    // Sort that index could belong to another bank, so the file name is set first.
    presets->SetBankFileName(name.c_str(), presets->GetNbBank() - 1);
    presets->Sort();
  } catch (...) {
    // Cut short (no memory), the import leaves the tree out of step with the folders: they are
    // read again, put right as after a crash, before the exception goes on.
    presets->Reload();
    throw;
  }
  presets->NotifyBankList();
  // Sorting can shift the indices: a loaded bank at 2 moves to 3 when the new one lands ahead of
  // it. The names still identify the selection, looked up from bank down to preset.
  const PatchText::Names loaded = navigation_.loadedNames();
  navigation_.MajIndiceFichier(loaded.bank.c_str());
  navigation_.MajIndiceBanque(loaded.subBank.c_str());
  navigation_.MajIndiceInstrument(loaded.preset.c_str());
  return 0;
}

bool BankTransfer::SearchBankName(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  PresetTree* presets = tree();
  return presets != nullptr && presets->SearchBankName(name) != -1;
}

bool BankTransfer::ImportBank(CCPFileIO* file) {
  // The result is dropped because it is 0 for a refused file too; true does not mean that a bank
  // was added.
  importBank(file);
  return true;
}

std::string BankTransfer::getAutoLoadPath() { return (DataFolder::path() / kAutoloadFolder).string() + "/"; }

std::string BankTransfer::saveFolder() const {
  return specific_ != nullptr ? specific_->saveFolder : CCPFileIO::SAVE_FOLDER;
}

PresetTree* BankTransfer::tree() { return navigation_.tree(); }
