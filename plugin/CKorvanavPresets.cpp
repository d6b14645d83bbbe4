// The plug-in object's side of the preset library: the shared tree's life, the patch text of the
// current programme, preset navigation, bank import and export, the autoload folder, and the
// loader that carries out the preset loads MIDI program changes ask for.

#include <mutex>
#include <string>
#include <utility>

#include "platform/gui/JuceFileDialogs.h"
#include "platform/os/DiskError.h"
#include "plugin/CKorvanav.h"
#include "plugin/FirstProgramme.h"
#include "plugin/ShippedBanks.h"
#include "presets/PresetTree.h"

PresetTree* CKorvanav::ptree = nullptr;

namespace {

// Keeps two instances from importing the same autoload or shipped file at once.
std::recursive_mutex& autoloadLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

long CKorvanav::GetNomParametre(char* name, float* value, long id, char* outputText) {
  return PatchText::GetNomParametre(conversion_.programme(), name, value, id, outputText);
}

void CKorvanav::AffecteParametre(const char* name, float value) {
  ParamProgramme programme = conversion_.programme();
  PatchText::AffecteParametre(programme, name, value);
  conversion_.replaceProgramme(programme);
}

PresetTree* CKorvanav::tree() { return ptree; }

void CKorvanav::panicRestart() { engineQueue_.panicRestart(); }

void CKorvanav::applyProgramme() {
  setProgram(0);
  notePlayingSelection();
  updateDisplay();
}

void CKorvanav::notePlayingSelection() {
  const Conversion::Selection selection = conversion_.selection();
  playingSelection_.store({selection.file, selection.subBank, selection.preset});
}

// The editor rebuilds its menus from its own listener; nothing else of this instance shows lists.
void CKorvanav::presetListsChanged() {}

void CKorvanav::attachPresetTree() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  if (ptree == nullptr) ptree = new PresetTree(getPluginSpecific());
  ptree->AddPresetTreeListener(this);
}

void CKorvanav::detachPresetTree(bool lastInstance) {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  if (ptree == nullptr) return;
  ptree->RemovePresetTreeListener(this);
  if (!lastInstance) return;
  ptree->ClearAll();
  delete ptree;
  ptree = nullptr;
}

void CKorvanav::startPresets() {
  bankTransfer_.emplace(navigation_, getPluginSpecific(), JuceFileDialogs::shared());
  const std::string folderProblem = dataFolderProblem();
  if (!folderProblem.empty()) {
    // No library to read or give banks to: the first programme plays, and the editor says why.
    loadFirstProgramme();
    startProblem_ = folderProblem;
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(autoloadLock());
    // The shipped banks first: an autoload file of the same bank, left by an earlier install,
    // then finds its name taken instead of making a user bank of it.
    ShippedBanks::installInto(*ptree);
    bankTransfer_->loadNewBanksIfNeeded();
  }
  // Without a start preset the default programme would stay, and it is no playable patch.
  DiskError::clear();
  if (selectStartPreset() == 0) return;
  loadFirstProgramme();
  // An empty library has no start preset; one that cannot be reached at all says why.
  startProblem_ = DiskError::lastReason();
}

std::string CKorvanav::takeStartProblem() { return std::exchange(startProblem_, std::string()); }

void CKorvanav::UpdateSessionTree() {
  if (ptree != nullptr) ptree->UpdateSessionTree();
}

long CKorvanav::selectStartPreset() {
  // The instrument's start preset would leave a fresh effect deaf to its input.
  if (!identity_.isSynth) {
    if (const std::optional<int64_t> effects = firstEffectSubBank()) return navigation_.selectStartPreset(*effects, 0);
  }
  return navigation_.selectStartPreset();
}

std::optional<int64_t> CKorvanav::firstEffectSubBank() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  const int64_t all = navigation_.GetNbrFichiers() - 1;
  for (int64_t subBank = 0; subBank < navigation_.GetNbrBanque(all); ++subBank) {
    if (instrumentOfCategory(navigation_.LectureNomBanque(all, subBank)) == kInstrumentEfx) return subBank;
  }
  return std::nullopt;
}

void CKorvanav::loadFirstProgramme() {
  ParamProgramme programme = conversion_.programme();
  FirstProgramme::readOver(programme, identity_.isSynth);
  conversion_.replaceProgramme(programme);
  applyProgramme();
}

void CKorvanav::loadRequestedPreset() {
  try {
    // The tree's lock before the batch, as in every load: the two are always taken in this order.
    std::lock_guard<std::recursive_mutex> treeLock(PresetTree::Lock());
    const EngineBatch batch(engineQueue_);
    // Read when the load starts, so the latest of several requests wins.
    const RequestedSelection::Indices wanted = requestedSelection_.load();
    navigation_.loadRequestedPreset(wanted.file, wanted.subBank, wanted.preset);
  } catch (...) {
    // A load cut short (no memory) leaves no preset playing whole: the next program change loads
    // whichever it names, the one that played before included.
    playingSelection_.store({-1, -1, -1});
    throw;
  }
  programChanged();
}

void CKorvanav::finishRequestedLoadsOffline() {
  if (!presetLoader_.outstanding() || getCurrentProcessLevel() != kVstProcessLevelOffline) return;
  // No block is rendered while waiting: a batch the loader waits on cannot wait for a fade.
  presetLoader_.waitUntilServed([this] { engineQueue_.applyQueued(); });
  engineQueue_.applyQueued();
}
