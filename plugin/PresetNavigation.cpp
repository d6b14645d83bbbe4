/*
 * Keeps the selected bank, sub-bank and preset as indices with their counts, and moves programmes
 * between that selection and the preset files. Selecting settles the indices and ends in
 * ReadModularParameter, which reads the file over a default programme and applies it. Saving runs
 * through WriteModularParameter, which finds, creates or renames the tree's entries before it
 * writes. Two sets of names drive a save: loadedNames_ finds the entry, programmeNames_ says what
 * it is to be called. The tree's lock is recursive, so methods that hold it can call one another.
 */
#include "plugin/PresetNavigation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/os/LibraryLock.h"
#include "presets/CCPFileIO.h"
#include "presets/LibraryText.h"
#include "presets/Parametres.h"
#include "presets/PresetTree.h"
#include "soundmap/ProcessLockGuard.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The index of the first of `count` entries named `name`, or `unchanged` when none is.
template <class NameAt>
int64_t IndexOfName(int64_t count, const char* name, int64_t unchanged, NameAt nameAt) {
  for (int64_t i = 0; i < count; ++i)
    if (std::strcmp(nameAt(static_cast<int>(i)), name) == 0) return i;
  // Callers use this in two ways: they pass the current index to keep the selection when the name
  // is gone, or set the index to -1 beforehand to learn that nothing was found.
  return unchanged;
}

constexpr char kPathSeparator = '/';
// A name the tree creates an entry from leaves room for the number that may make it free.
constexpr std::size_t kCreatedNameLimit = PresetTree::kNameBufferSize - 8;

// Steps round the ends of a list, but is no modulo: with 5 entries, 5 and 7 both give 0, while -1
// and -3 both give 4. An empty list, or a count of -1 for a missing tree, gives 0.
int64_t wrapIndex(int64_t index, int64_t count) {
  if (count <= 0 || index >= count) return 0;
  return index < 0 ? count - 1 : index;
}

// Unlike wrapIndex, this keeps an index that still exists and sends one past the end to the first
// entry. A negative index below the count passes through unchanged.
int64_t atMostCount(int64_t index, int64_t count) { return index >= count ? 0 : index; }

// The position as a fraction of the count, not of the last index: entry 3 of 12 gives 0.25, and
// the last entry stays below 1. An empty list gives 0 instead of a division by zero.
float selectorWord(int64_t index, int64_t count) {
  return count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

// A null text becomes an empty name. strnlen stops at the limit, so a longer text is cut to
// kNameSize - 1 bytes and not read beyond them.
std::string boundedName(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, PresetNavigation::kNameSize - 1));
}

// A name buffer the tree may write its chosen name back into.
struct CreationName {
  // The array is zeroed before this body runs and the copy stops 8 bytes short of its end, so the
  // name is terminated without a further step.
  explicit CreationName(const std::string& name) {
    const std::size_t length = std::min(name.size(), kCreatedNameLimit);
    std::memcpy(text.data(), name.data(), length);
  }
  std::array<char, PresetTree::kNameBufferSize> text{};
  char* data() { return text.data(); }
  std::string str() const { return std::string(text.data(), strnlen(text.data(), text.size())); }
};

}  // namespace

// ---- reads ----

int64_t PresetNavigation::GetNbrFichiers() {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr ? tree->GetNbrFichiers() : 0;
}

int64_t PresetNavigation::GetNbrBanque(int64_t bank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr ? tree->GetNbrBanque(static_cast<int>(bank)) : 0;
}

int64_t PresetNavigation::GetNbrInstrument(int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  // Without a tree this gives -1 where the two counts above give 0. wrapIndex and selectorWord
  // treat both as an empty list.
  return tree != nullptr ? tree->GetNbrInstrument(static_cast<int>(bank), static_cast<int>(subBank)) : -1;
}

// For callers that must not wait. When another thread holds the tree, or there is no tree, the
// answer is that of GetNbrBanqueCourante, which takes no bank and so may belong to another one
// than `bank`.
int64_t PresetNavigation::subBankCountNoWait(int64_t bank) {
  std::unique_lock<std::recursive_mutex> lock(PresetTree::Lock(), std::try_to_lock);
  PresetTree* tree = lock.owns_lock() ? host_.tree() : nullptr;
  if (tree == nullptr) return GetNbrBanqueCourante();
  return tree->GetNbrBanque(static_cast<int>(bank));
}

int64_t PresetNavigation::presetCountNoWait(int64_t bank, int64_t subBank) {
  std::unique_lock<std::recursive_mutex> lock(PresetTree::Lock(), std::try_to_lock);
  PresetTree* tree = lock.owns_lock() ? host_.tree() : nullptr;
  if (tree == nullptr) return GetNbrInstrumentCourant();
  return tree->GetNbrInstrument(static_cast<int>(bank), static_cast<int>(subBank));
}

// The tree's text is copied before its lock is let go: another thread may change the tree.
void PresetNavigation::GetNomFichier(char* text, int64_t bank) {
  Lock lock(PresetTree::Lock());
  LibraryText::copyName(text, PresetTree::kNameBufferSize, LectureNomFichier(bank));
}

// The argument order differs from LectureNomBanque: here the sub-bank comes before its bank.
// GetNomInstrument likewise takes the preset first, then bank and sub-bank.
void PresetNavigation::GetNomBanque(char* text, int64_t subBank, int64_t bank) {
  Lock lock(PresetTree::Lock());
  LibraryText::copyName(text, PresetTree::kNameBufferSize, LectureNomBanque(bank, subBank));
}

void PresetNavigation::GetNomInstrument(char* text, int64_t preset, int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  LibraryText::copyName(text, PresetTree::kNameBufferSize, LectureNomInstrument(bank, subBank, preset));
}

// The lock is let go on return, but the pointer leads to the tree's text. A caller that shares the
// tree with other threads must hold the lock around the call and its use of the text, as
// GetNomFichier does.
const char* PresetNavigation::LectureNomFichier(int64_t bank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr ? tree->lectureNomFichier(static_cast<int>(bank)) : PresetTree::kErrorName;
}

const char* PresetNavigation::LectureNomBanque(int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr ? tree->lectureNomBanque(static_cast<int>(bank), static_cast<int>(subBank))
                         : PresetTree::kErrorName;
}

const char* PresetNavigation::LectureNomInstrument(int64_t bank, int64_t subBank, int64_t preset) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr ? tree->lectureNomInstrument(static_cast<int>(bank), static_cast<int>(subBank),
                                                      static_cast<int>(preset))
                         : PresetTree::kErrorName;
}

bool PresetNavigation::bankNameExists(const char* name) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr && tree->SearchBankName(name) != -1;
}

bool PresetNavigation::subbankNameExists(const char* name, int64_t bank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  const CBank* found = tree != nullptr ? tree->GetBankAt(static_cast<int>(bank)) : nullptr;
  return found != nullptr && found->SearchSubBankName(name) != -1;
}

// Goes down level by level under one hold of the lock, because the bank and sub-bank pointers
// belong to the tree. A missing tree, bank or sub-bank counts as "no such name".
bool PresetNavigation::presetNameExists(const char* name, int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  const CBank* found = tree != nullptr ? tree->GetBankAt(static_cast<int>(bank)) : nullptr;
  const CSubBank* sub = found != nullptr ? found->GetSubBankAt(static_cast<int>(subBank)) : nullptr;
  return sub != nullptr && sub->SearchPresetName(name) != -1;
}

bool PresetNavigation::IsBankWritable(int64_t bank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  return tree != nullptr && tree->IsBankWritable(static_cast<int>(bank));
}

// The buffers come without a size: each must have room for its name and the final null.
void PresetNavigation::GetNouveauxNoms(char* bank, char* subBank, char* preset) {
  Lock lock(PresetTree::Lock());
  std::strcpy(bank, programmeNames_.bank.c_str());
  std::strcpy(subBank, programmeNames_.subBank.c_str());
  std::strcpy(preset, programmeNames_.preset.c_str());
}

// Changes programmeNames_ alone. loadedNames_ still names the entry on disk, and the difference
// between the two is what makes the next save rename it.
void PresetNavigation::SetNouveauxNoms(const char* bank, const char* subBank, const char* preset) {
  Lock lock(PresetTree::Lock());
  programmeNames_ = {boundedName(bank), boundedName(subBank), boundedName(preset)};
}

void PresetNavigation::AddPresetTreeListener(PresetTreeListener* listener) {
  Lock lock(PresetTree::Lock());
  if (PresetTree* tree = host_.tree()) tree->AddPresetTreeListener(listener);
}

void PresetNavigation::RemovePresetTreeListener(PresetTreeListener* listener) {
  Lock lock(PresetTree::Lock());
  if (PresetTree* tree = host_.tree()) tree->RemovePresetTreeListener(listener);
}

// ---- state helpers ----

void PresetNavigation::setIndices(int64_t file, int64_t subBank, int64_t preset) {
  Conversion::Selection selection = conversion_.selection();
  selection.file = file;
  selection.subBank = subBank;
  selection.preset = preset;
  conversion_.setSelection(selection);
}

void PresetNavigation::setCounts(int64_t files, int64_t subBanks, int64_t presets) {
  Conversion::Selection selection = conversion_.selection();
  selection.fileCount = files;
  selection.subBankCount = subBanks;
  selection.presetCount = presets;
  conversion_.setSelection(selection);
}

void PresetNavigation::writeSelectorWords(ParamProgramme& programme, const Conversion::Selection& selection) {
  programme.setWord(Parametres::info(ParamId::FICHIER_MENU).word, selectorWord(selection.file, selection.fileCount));
  programme.setWord(Parametres::info(ParamId::BANQUE_MENU).word,
                    selectorWord(selection.subBank, selection.subBankCount));
  programme.setWord(Parametres::info(ParamId::INSTRUMENT_MENU).word,
                    selectorWord(selection.preset, selection.presetCount));
}

// The programme is changed as a copy and handed back whole, so the three selector words arrive
// together.
void PresetNavigation::storeSelectorWords() {
  ParamProgramme programme = conversion_.programme();
  writeSelectorWords(programme, conversion_.selection());
  conversion_.replaceProgramme(programme);
}

// The index one past the last real bank stands for the bank that gathers presets of the others:
// with 4 banks, 0 to 3 are real and 4 is that one. Its presets carry the indices of the place they
// come from.
bool PresetNavigation::isAllBank(PresetTree& tree) const { return GetIndiceFichier() == tree.GetNbBank(); }

CPreset* PresetNavigation::currentPreset(PresetTree& tree) const {
  const CBank* bank = tree.GetBankAt(static_cast<int>(GetIndiceFichier()));
  const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(static_cast<int>(GetIndiceBanque())) : nullptr;
  return subBank != nullptr ? subBank->GetPresetAt(static_cast<int>(GetIndiceInstrument())) : nullptr;
}

// Finds where a preset shown in the gathering bank really lives. When it returns false, `origin`
// is untouched; ReadModularParameter relies on that by filling in the plain selection first and
// ignoring the result.
bool PresetNavigation::allOrigin(PresetTree& tree, Origin& origin) const {
  if (!isAllBank(tree)) return false;
  const CPreset* preset = currentPreset(tree);
  if (preset == nullptr) return false;
  origin = {preset->bankIndex, preset->subBankIndex, preset->presetIndex};
  return true;
}

// ---- finding by name ----

void PresetNavigation::MajIndiceFichier(const char* name) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return;
  Conversion::Selection selection = conversion_.selection();
  selection.fileCount = tree->GetNbrFichiers();
  selection.file = IndexOfName(selection.fileCount, name, selection.file,
                               [&](int i) { return tree->lectureNomFichier(i); });
  conversion_.setSelection(selection);
}

void PresetNavigation::MajIndiceBanque(const char* name) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return;
  Conversion::Selection selection = conversion_.selection();
  const int bank = static_cast<int>(selection.file);
  selection.subBankCount = tree->GetNbrBanque(bank);
  selection.subBank = IndexOfName(selection.subBankCount, name, selection.subBank,
                                  [&](int j) { return tree->lectureNomBanque(bank, j); });
  conversion_.setSelection(selection);
}

void PresetNavigation::MajIndiceInstrument(const char* name) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return;
  Conversion::Selection selection = conversion_.selection();
  const int bank = static_cast<int>(selection.file);
  const int subBank = static_cast<int>(selection.subBank);
  selection.presetCount = tree->GetNbrInstrument(bank, subBank);
  selection.preset = IndexOfName(selection.presetCount, name, selection.preset,
                                 [&](int k) { return tree->lectureNomInstrument(bank, subBank, k); });
  conversion_.setSelection(selection);
}

// The order matters: sub-banks are searched in the bank just found, and presets in the sub-bank
// just found.
void PresetNavigation::findAll() {
  MajIndiceFichier(loadedNames_.bank.c_str());
  MajIndiceBanque(loadedNames_.subBank.c_str());
  MajIndiceInstrument(loadedNames_.preset.c_str());
}

void PresetNavigation::followTree() {
  {
    // The inner block ends this method's hold on the tree before the host is told, so the callback
    // does not run under it. The selection is matched again by name; the programme is not
    // reloaded.
    Lock lock(PresetTree::Lock());
    if (host_.tree() == nullptr) return;
    findAll();
  }
  host_.presetListsChanged();
}

// ---- selecting ----

long PresetNavigation::SetIndiceFichier(int64_t bank) {
  Lock lock(PresetTree::Lock());
  Conversion::Selection selection = conversion_.selection();
  selection.file = wrapIndex(bank, selection.fileCount);
  selection.subBankCount = GetNbrBanque(selection.file);
  selection.subBank = atMostCount(selection.subBank, selection.subBankCount);
  selection.presetCount = GetNbrInstrument(selection.file, selection.subBank);
  selection.preset = atMostCount(selection.preset, selection.presetCount);
  conversion_.setSelection(selection);
  storeSelectorWords();
  return ReadModularParameter();
}

long PresetNavigation::SetIndiceBanque(int64_t subBank) {
  Lock lock(PresetTree::Lock());
  Conversion::Selection selection = conversion_.selection();
  selection.subBank = wrapIndex(subBank, selection.subBankCount);
  selection.presetCount = GetNbrInstrument(selection.file, selection.subBank);
  selection.preset = atMostCount(selection.preset, selection.presetCount);
  conversion_.setSelection(selection);
  storeSelectorWords();
  return ReadModularParameter();
}

long PresetNavigation::SetIndiceInstrument(int64_t preset) {
  Lock lock(PresetTree::Lock());
  Conversion::Selection selection = conversion_.selection();
  selection.preset = wrapIndex(preset, selection.presetCount);
  conversion_.setSelection(selection);
  storeSelectorWords();
  const long result = ReadModularParameter();
  // Must follow the load, which replaces the whole programme and with it anything set up earlier.
  conversion_.ensureModWheelRouting();
  return result;
}

// Takes the process lock before the tree's lock. loadRequestedPreset does the same work without
// the process lock and leaves that to its caller.
long PresetNavigation::SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset) {
  ProcessLockGuard processLock(host_.processLock());
  return loadRequestedPreset(bank, subBank, preset);
}

// Each count depends on the index above it, so the levels are settled from the bank down. The
// three indices wrap, so -1 picks the last entry at its level. The bank wraps against the stored
// count, which must therefore be set before the first call.
long PresetNavigation::loadRequestedPreset(int64_t bank, int64_t subBank, int64_t preset) {
  Lock lock(PresetTree::Lock());
  Conversion::Selection selection = conversion_.selection();
  selection.file = wrapIndex(bank, selection.fileCount);
  selection.subBankCount = GetNbrBanque(selection.file);
  selection.subBank = wrapIndex(subBank, selection.subBankCount);
  selection.presetCount = GetNbrInstrument(selection.file, selection.subBank);
  selection.preset = wrapIndex(preset, selection.presetCount);
  conversion_.setSelection(selection);
  storeSelectorWords();
  const long result = ReadModularParameter();
  conversion_.ensureModWheelRouting();
  return result;
}

long PresetNavigation::selectStartPreset(int64_t subBank, int64_t preset) {
  Lock lock(PresetTree::Lock());
  const int64_t files = GetNbrFichiers();
  // loadRequestedPreset wraps the bank against the stored count, so the counts must be in place
  // before it runs. The start bank is the last in the list; with no banks, -1 wraps to 0.
  setCounts(files, GetNbrBanque(0), GetNbrInstrument(0, 0));
  ReadModularParameter();
  // The start preset is loaded as a program change loads it, so that a fresh instance plays it
  // exactly as one that changed to it does.
  return loadRequestedPreset(files - 1, subBank, preset);
}

// ---- loading ----

long PresetNavigation::ReadModularParameter() {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  host_.panicRestart();
  // The file is read over the defaults, so a parameter it does not name gets its default and not
  // the value of the preset before. The copy must be taken after this reset.
  host_.resetToDefaultProgramme();
  ParamProgramme programme = conversion_.programme();
  if (tree == nullptr) return 1;

  Conversion::Selection selection = conversion_.selection();
  selection.fileCount = tree->GetNbrFichiers();
  // The tree may have changed since the indices were stored, so they are wrapped once more against
  // fresh counts before anything is opened.
  selection.file = wrapIndex(selection.file, selection.fileCount);
  selection.subBankCount = tree->GetNbrBanque(static_cast<int>(selection.file));
  selection.subBank = wrapIndex(selection.subBank, selection.subBankCount);
  selection.presetCount = tree->GetNbrInstrument(static_cast<int>(selection.file), static_cast<int>(selection.subBank));
  selection.preset = wrapIndex(selection.preset, selection.presetCount);
  conversion_.setSelection(selection);
  writeSelectorWords(programme, selection);

  Origin origin{static_cast<int>(selection.file), static_cast<int>(selection.subBank), static_cast<int>(selection.preset)};
  allOrigin(*tree, origin);
  std::unique_ptr<CCPFileIO> file(tree->OuvrirFichierMultiPatchLecture(origin.bank, origin.subBank, origin.preset));
  if (file == nullptr) {
    // With no file to read, the default programme stays, with the selector words of the chosen
    // place. The names are left as they were, so they still belong to the last preset that was
    // read.
    conversion_.replaceProgramme(programme);
    return 1;
  }

  const int bank = static_cast<int>(selection.file);
  const int subBank = static_cast<int>(selection.subBank);
  // The names are those of the selected entry, not of its origin: in the gathering bank, the bank
  // name is that bank's own.
  programmeNames_ = {tree->lectureNomFichier(bank), tree->lectureNomBanque(bank, subBank),
                     tree->lectureNomInstrument(bank, subBank, static_cast<int>(selection.preset))};
  loadedNames_ = programmeNames_;
  writePath(programme, programmeNames_);

  PatchText::read(*file, programme, currentPreset(*tree));
  file->Close();
  file.reset();
  // The selection is the preset just read, whatever selector lines the file held.
  writeSelectorWords(programme, selection);
  conversion_.replaceProgramme(programme);
  // The flag covers just the apply step, so code that runs during it can tell a preset load from a
  // single parameter change. The finished programme is already in place by then.
  conversion_.setPresetLoading(true);
  host_.applyProgramme();
  conversion_.setPresetLoading(false);
  return 0;
}

// ---- saving ----

// A change of the tree that fails takes the names back to those the programme was loaded under,
// which name what is on disk (a rename asked for with SetNouveauxNoms is dropped), and the
// selection back to them; the programme stays unsaved.
long PresetNavigation::WriteModularParameter() {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return 1;
  // Names and selection are kept before the tree is touched, because the steps below overwrite
  // both as they go.
  const PatchText::Names loadedNames = loadedNames_;
  const Conversion::Selection selection = conversion_.selection();
  treeStepFailed_ = false;
  bool allCase = false;
  Origin origin;
  settleTarget(*tree, allCase, origin);
  if (treeStepFailed_) {
    programmeNames_ = loadedNames_ = loadedNames;
    conversion_.setSelection(selection);
    // Steps that did succeed may have moved entries, so the restored indices are matched again by
    // name. The selection is put back first because a name that is not found leaves its index
    // alone.
    findAll();
    return 1;
  }
  return writeFile(*tree, allCase, origin);
}

// Remembers a failure and lets the next steps run; WriteModularParameter looks at the flag once at
// the end. A later success does not clear it.
void PresetNavigation::treeStep(int result) {
  if (result != 0) treeStepFailed_ = true;
}

void PresetNavigation::settleTarget(PresetTree& tree, bool& allCase, Origin& origin) {
  // Asked first, because findOrCreateEntries overwrites the indices that tell whether the
  // gathering bank is selected.
  allCase = allOrigin(tree, origin);
  // A request for a new bank brings its own sub-bank and preset, so there is no existing entry to
  // look for.
  if (!newBankRequest_) findOrCreateEntries(tree, allCase, origin);
  handleRequests(tree, allCase, origin);
  renameToLoadedNames(tree, allCase, origin);
}

void PresetNavigation::findOrCreateEntries(PresetTree& tree, bool allCase, const Origin& origin) {
  // IndexOfName leaves the index alone when it finds nothing, so it is set to -1 first; if it is
  // still -1 after the search, the entry is missing and must be created.
  setIndices(-1, GetIndiceBanque(), GetIndiceInstrument());
  MajIndiceFichier(loadedNames_.bank.c_str());
  if (GetIndiceFichier() == -1) {
    // Creating a bank also creates one sub-bank and one preset in it, so the tree gets three names
    // and may change each. The searches further down then find these entries.
    CreationName bank(loadedNames_.bank), subBank(loadedNames_.subBank), preset(loadedNames_.preset);
    treeStep(tree.CreerRepertoireFichier(bank.data(), subBank.data(), preset.data()));
    // Found by the name the tree chose, which differs from the loaded one when that was taken or empty.
    loadedNames_ = {bank.str(), subBank.str(), preset.str()};
    MajIndiceFichier(loadedNames_.bank.c_str());
    programmeNames_ = loadedNames_;
  }
  // A new sub-bank needs just its bank, so the search ends here; a new preset ends it one level
  // lower.
  if (newSubBankRequest_) return;
  // The gathering bank cannot receive entries itself, so a missing sub-bank is created in the bank
  // the preset comes from.
  const int targetBank = allCase ? origin.bank : static_cast<int>(GetIndiceFichier());
  setIndices(GetIndiceFichier(), -1, GetIndiceInstrument());
  MajIndiceBanque(loadedNames_.subBank.c_str());
  if (GetIndiceBanque() == -1) {
    CreationName subBank(loadedNames_.subBank), preset(loadedNames_.preset);
    treeStep(tree.CreerRepertoireBanque(subBank.data(), preset.data(), targetBank));
    loadedNames_.subBank = subBank.str();
    loadedNames_.preset = preset.str();
    MajIndiceBanque(loadedNames_.subBank.c_str());
    programmeNames_ = loadedNames_;
  }
  if (newPresetRequest_) return;
  const int targetSubBank = allCase ? origin.subBank : static_cast<int>(GetIndiceBanque());
  setIndices(GetIndiceFichier(), GetIndiceBanque(), -1);
  MajIndiceInstrument(loadedNames_.preset.c_str());
  if (GetIndiceInstrument() == -1) {
    CreationName preset(loadedNames_.preset);
    treeStep(tree.CreerRepertoireInstrument(preset.data(), targetBank, targetSubBank));
    loadedNames_.preset = preset.str();
    MajIndiceInstrument(loadedNames_.preset.c_str());
    programmeNames_ = loadedNames_;
  }
  // Here a pending rename takes effect. With "A" loaded and "B" asked for, the entry was found
  // above as "A"; loadedNames_ now becomes "B", and renameToLoadedNames sees that the tree still
  // says "A". Where an entry had to be created, both sets already agree and no rename follows.
  loadedNames_ = programmeNames_;
}

void PresetNavigation::handleRequests(PresetTree& tree, bool& allCase, const Origin& origin) {
  const int bank = allCase ? origin.bank : static_cast<int>(GetIndiceFichier());
  const int subBank = allCase ? origin.subBank : static_cast<int>(GetIndiceBanque());
  // std::exchange reads and clears the request in one step, so a creation that fails is not tried
  // again by the next save. Empty names leave the choice to the tree, and the chosen names are
  // read back from the buffers.
  if (std::exchange(newBankRequest_, false)) {
    CreationName bankName(""), subBankName(""), presetName("");
    treeStep(tree.CreerRepertoireFichier(bankName.data(), subBankName.data(), presetName.data()));
    programmeNames_ = {bankName.str(), subBankName.str(), presetName.str()};
    loadedNames_ = programmeNames_;
    findAll();
    // The new bank is a real one, so from here on the target comes from the indices and no longer
    // from the old preset's origin.
    allCase = false;
  }
  if (std::exchange(newSubBankRequest_, false)) {
    CreationName subBankName(""), presetName("");
    treeStep(tree.CreerRepertoireBanque(subBankName.data(), presetName.data(), bank));
    programmeNames_.subBank = loadedNames_.subBank = subBankName.str();
    programmeNames_.preset = loadedNames_.preset = presetName.str();
    MajIndiceBanque(loadedNames_.subBank.c_str());
    MajIndiceInstrument(loadedNames_.preset.c_str());
  }
  if (std::exchange(newPresetRequest_, false)) {
    CreationName presetName("");
    treeStep(tree.CreerRepertoireInstrument(presetName.data(), bank, subBank));
    programmeNames_.preset = loadedNames_.preset = presetName.str();
    MajIndiceInstrument(loadedNames_.preset.c_str());
  }
}

// A record that has its name already is left alone: its name may be one the rules for new names
// refuse (a long one from a name file made by hand), and writing it again would change nothing.
void PresetNavigation::renameToLoadedNames(PresetTree& tree, bool allCase, Origin& origin) {
  if (!allCase) {
    const int bank = static_cast<int>(GetIndiceFichier());
    if (loadedNames_.bank != tree.lectureNomFichier(bank))
      treeStep(tree.EcritureNomFichier(loadedNames_.bank.c_str(), bank));
    programmeNames_.bank = loadedNames_.bank;
    // A renamed bank may move in the list: if it goes from index 2 to 0, index 2 now belongs to
    // another bank. The index is therefore looked up again before the sub-bank is touched, and
    // likewise one level down.
    MajIndiceFichier(loadedNames_.bank.c_str());
    const int renamedBank = static_cast<int>(GetIndiceFichier());
    const int subBank = static_cast<int>(GetIndiceBanque());
    if (loadedNames_.subBank != tree.lectureNomBanque(renamedBank, subBank))
      treeStep(tree.EcritureNomBanque(loadedNames_.subBank.c_str(), renamedBank, subBank));
    programmeNames_.subBank = loadedNames_.subBank;
    MajIndiceBanque(loadedNames_.subBank.c_str());
    const int renamedSubBank = static_cast<int>(GetIndiceBanque());
    const int preset = static_cast<int>(GetIndiceInstrument());
    if (loadedNames_.preset != tree.lectureNomInstrument(renamedBank, renamedSubBank, preset))
      treeStep(tree.EcritureNomInstrument(loadedNames_.preset.c_str(), renamedBank, renamedSubBank, preset));
    programmeNames_.preset = loadedNames_.preset;
    MajIndiceInstrument(loadedNames_.preset.c_str());
    return;
  }
  // In the gathering bank the bank itself is not renamed; the sub-bank and preset names are
  // changed at the place the preset comes from.
  programmeNames_.bank = loadedNames_.bank;
  MajIndiceFichier(loadedNames_.bank.c_str());
  // Each renaming re-sorts its level: the origin is read again before every step.
  if (allOrigin(tree, origin) && loadedNames_.subBank != tree.lectureNomBanque(origin.bank, origin.subBank))
    treeStep(tree.EcritureNomBanque(loadedNames_.subBank.c_str(), origin.bank, origin.subBank));
  programmeNames_.subBank = loadedNames_.subBank;
  MajIndiceBanque(loadedNames_.subBank.c_str());
  if (allOrigin(tree, origin) &&
      loadedNames_.preset != tree.lectureNomInstrument(origin.bank, origin.subBank, origin.preset))
    treeStep(tree.EcritureNomInstrument(loadedNames_.preset.c_str(), origin.bank, origin.subBank, origin.preset));
  programmeNames_.preset = loadedNames_.preset;
  MajIndiceInstrument(loadedNames_.preset.c_str());
  // The last renaming may have moved the preset once more, and writeFile opens whatever `origin`
  // says.
  allOrigin(tree, origin);
}

long PresetNavigation::writeFile(PresetTree& tree, bool allCase, const Origin& origin) {
  const Origin target = allCase ? origin
                                : Origin{static_cast<int>(GetIndiceFichier()), static_cast<int>(GetIndiceBanque()),
                                         static_cast<int>(GetIndiceInstrument())};
  // Held until the close commits the file: no other process renumbers the folders in between.
  const LibraryLock library;
  std::unique_ptr<CCPFileIO> file(tree.OuvrirFichierMultiPatchEcriture(target.bank, target.subBank, target.preset));
  if (file == nullptr) return 1;
  PatchText::Names names = programmeNames_;
  // The file's bank line names the real bank that holds the preset, while programmeNames_ keeps
  // the name of the gathering bank for the programme's path.
  if (allCase) names.bank = tree.lectureNomFichier(origin.bank);
  const bool written = PatchText::write(*file, conversion_.programme(), names, currentPreset(tree));
  // The file replaces the preset's only when the close commits it.
  const bool committed = file->Close() == CCPFileIO::kOk;
  file.reset();

  ParamProgramme programme = conversion_.programme();
  // Entries may have moved or been added during the save, so the selector words and the path are
  // brought up to date. This happens even when the write failed.
  writeSelectorWords(programme, conversion_.selection());
  writePath(programme, programmeNames_);
  conversion_.replaceProgramme(programme);
  tree.RefreshBankAll();
  return written && committed ? 0 : 1;
}

// ---- creating and deleting ----

long PresetNavigation::NewFichier() {
  Lock lock(PresetTree::Lock());
  newBankRequest_ = true;
  const long result = WriteModularParameter();
  storeSelectorWords();
  return result;
}

long PresetNavigation::NewBanque(int64_t bank) {
  Lock lock(PresetTree::Lock());
  newSubBankRequest_ = true;
  setIndices(bank, GetIndiceBanque(), GetIndiceInstrument());
  setCounts(GetNbrFichiers(), GetNbrBanqueCourante(), GetNbrInstrumentCourant());
  // The save finds the bank by its loaded name, so the name must match the index given here.
  // Setting both names also drops a pending rename of the bank.
  programmeNames_.bank = loadedNames_.bank = LectureNomFichier(bank);
  const long result = WriteModularParameter();
  storeSelectorWords();
  return result;
}

long PresetNavigation::NewInstrument(int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  newPresetRequest_ = true;
  setIndices(bank, subBank, GetIndiceInstrument());
  setCounts(GetNbrFichiers(), GetNbrBanque(bank), GetNbrInstrumentCourant());
  programmeNames_.bank = loadedNames_.bank = LectureNomFichier(bank);
  // Both parents are found by name during the save, so bank and sub-bank are set together; the
  // preset name comes from the tree.
  programmeNames_.subBank = loadedNames_.subBank = LectureNomBanque(bank, subBank);
  const long result = WriteModularParameter();
  storeSelectorWords();
  return result;
}

long PresetNavigation::SupprimeRepertoireInstrument(int64_t bank, int64_t subBank, int64_t preset) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return 1;
  // Taken before the tree changes, so the comparison below uses the indices the caller's arguments
  // refer to.
  const Conversion::Selection before = conversion_.selection();
  const int result =
      tree->SuprimeRepertoireInstrument(static_cast<int>(bank), static_cast<int>(subBank), static_cast<int>(preset));
  if (result != 0) return 1;
  if (before.file == bank && before.subBank == subBank && before.preset == preset) {
    setIndices(GetIndiceFichier(), GetIndiceBanque(), 0);
    // The selected preset is gone, so the first one left in the same sub-bank is loaded. The
    // method returns 0 for the deletion itself; the result of this load is not passed on.
    SetIndiceInstrument(0);
  } else {
    // Entries after the deleted one move up: with preset 5 selected and 2 deleted, the selected
    // one is now 4. Finding it by name corrects the index without a reload.
    MajIndiceInstrument(loadedNames_.preset.c_str());
  }
  return 0;
}

long PresetNavigation::SupprimeRepertoireBanque(int64_t bank, int64_t subBank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return 1;
  const Conversion::Selection before = conversion_.selection();
  if (tree->SuprimeRepertoireBanque(static_cast<int>(bank), static_cast<int>(subBank)) != 0) return 1;
  if (before.file == bank && before.subBank == subBank) {
    // The indices go to 0 before the setters run, because each setter takes the levels above it
    // from the stored selection. SetIndiceInstrument comes last: it loads again and then calls
    // ensureModWheelRouting, which SetIndiceBanque does not.
    setIndices(GetIndiceFichier(), 0, 0);
    SetIndiceBanque(0);
    SetIndiceInstrument(0);
  } else {
    MajIndiceBanque(loadedNames_.subBank.c_str());
  }
  return 0;
}

long PresetNavigation::SupprimeRepertoireFichier(int64_t bank) {
  Lock lock(PresetTree::Lock());
  PresetTree* tree = host_.tree();
  if (tree == nullptr) return 1;
  const Conversion::Selection before = conversion_.selection();
  if (tree->SuprimeRepertoireFichier(static_cast<int>(bank)) != 0) return 1;
  if (before.file == bank) {
    setIndices(0, 0, 0);
    SetIndiceFichier(0);
    SetIndiceBanque(0);
    SetIndiceInstrument(0);
  } else {
    // A change in the bank list moves just the bank index; the sub-bank and preset indices count
    // within their own bank and stay right.
    MajIndiceFichier(loadedNames_.bank.c_str());
  }
  return 0;
}

// ---- programme path ----

void PresetNavigation::writePath(ParamProgramme& programme, const PatchText::Names& names) {
  const std::string path = names.bank + kPathSeparator + names.subBank + kPathSeparator + names.preset;
  // Clearing the field first removes the tail of a longer earlier path. A path that fills the
  // field is cut and has no final null, which is why LectureNomProgramme measures it with strnlen.
  std::memset(programme.chemin, 0, sizeof programme.chemin);
  std::memcpy(programme.chemin, path.data(), std::min(path.size(), sizeof programme.chemin));
}

void PresetNavigation::ChangementNomProgramme() {
  Lock lock(PresetTree::Lock());
  ParamProgramme programme = conversion_.programme();
  writePath(programme, programmeNames_);
  conversion_.replaceProgramme(programme);
}

// The reverse of writePath: splits at the first two separators and leaves further ones in the
// preset name, so "A/B/C/D" gives "A", "B" and "C/D". With fewer separators, the missing names
// stay empty. loadedNames_ does not change.
void PresetNavigation::LectureNomProgramme() {
  Lock lock(PresetTree::Lock());
  const ParamProgramme programme = conversion_.programme();
  std::string_view path(programme.chemin, strnlen(programme.chemin, sizeof programme.chemin));
  programmeNames_ = {};
  const std::size_t first = path.find(kPathSeparator);
  programmeNames_.bank = std::string(path.substr(0, first));
  if (first == std::string_view::npos) return;
  path.remove_prefix(first + 1);
  const std::size_t second = path.find(kPathSeparator);
  programmeNames_.subBank = std::string(path.substr(0, second));
  if (second == std::string_view::npos) return;
  programmeNames_.preset = std::string(path.substr(second + 1));
}

// Makes the programme's names the ones the next save looks for. With both sets equal, that save
// renames nothing; it uses the entries of these names or creates those that are missing.
void PresetNavigation::adoptProgrammeNames() {
  Lock lock(PresetTree::Lock());
  loadedNames_ = programmeNames_;
}
