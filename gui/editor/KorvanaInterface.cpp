/*
 * Passes the editor's calls on to the plug-in object and turns the results of library writes into
 * what the user sees: a clean mark after success, a warning box after failure. Creating, deleting
 * and saving share one order: clear DiskError, call the host, then report from the result, so the
 * reason shown belongs to that call. Two parameter ids are diverted to the control-map client
 * instead of the programme. The library's current indices and pending names live in the host, so
 * calls made here affect what later calls act on.
 */
#include "gui/editor/KorvanaInterface.h"

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/learn/AMidiLearnWindow.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/UiService.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiskError.h"
#include "presets/CJuceFileIO.h"

// SetCurve receives a bare pointer with no length and passes it on unchanged, so the curve views
// and the programme must agree on the number of points when the code is built.
static_assert(KorvanaCurveInterface::kPointCount == ParamProgramme::kCurvePoints);

namespace {

using NameBuffer = KorvanavEditorHost::NameBuffer;

constexpr const char* kSaveTitle = "Unable to save";
constexpr const char* kCreateTitle = "Unable to create";
constexpr const char* kDeleteTitle = "Unable to delete";
constexpr const char* kExportTitle = "Unable to export";
constexpr const char* kStartTitle = "Unable to read the presets";

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

}  // namespace

// The reason is whatever DiskError holds at this moment, so an operation has to clear it before it
// starts. The fallback is for failures that recorded none. It begins in lower case and has no full
// stop because reportFailure puts it between a colon and a full stop.
std::string KorvanaInterface::failureReason() {
  return DiskError::any() ? DiskError::lastReason()
                          : "a folder or file of the library could not be read or written; check that the data "
                            "folder is writable and not damaged";
}

// Uses the text the plug-in kept from its start, not failureReason(), so the present state of
// DiskError plays no part. An empty text means there is nothing to show.
void KorvanaInterface::reportStartProblem() {
  const std::string problem = plugin_->takeStartProblem();
  if (problem.empty()) return;
  UiService::current().showMessage(UiService::Icon::Warning, kStartTitle,
                                   "The presets in " + DataFolder::path().string() + " could not be read: " + problem +
                                       ".");
}

void KorvanaInterface::reportFailure(const char* title, const std::string& what) {
  UiService::current().showMessage(UiService::Icon::Warning, title, what + ": " + failureReason() + ".");
}

KorvanaInterface::KorvanaInterface(KorvanavEditorHost* plugin) : InstrumentInterface(plugin), plugin_(plugin) {}

KorvanaInterface::~KorvanaInterface() { delete learnWindow_; }

void KorvanaInterface::setGuiInterface(GuiInterface* gui) {
  InstrumentInterface::setGuiInterface(gui);
  // The cast gives null for a null pointer or for a GUI interface of another kind, and markClean
  // then does nothing.
  korvanaGui_ = dynamic_cast<KorvanaGuiInterface*>(gui);
}

void KorvanaInterface::markClean() {
  if (korvanaGui_ != nullptr) korvanaGui_->presetClean();
}

// ---- parameters and the learn range ----

void KorvanaInterface::setParameter(int id, float value) {
  if (id == kLearnMinId) {
    setControlMin(value);
  } else if (id == kLearnMaxId) {
    setControlMax(value);
  } else {
    InstrumentInterface::setParameter(id, value);
  }
}

// The range belongs to an assignment, so a read goes from the learnt parameter to its control type
// and number, and from these to the limit. With parameter 12 learnt, id 279 looks up the control
// of 12 and returns that control's minimum for 12.
float KorvanaInterface::getParameter(int id) {
  if (id != kLearnMinId && id != kLearnMaxId) return InstrumentInterface::getParameter(id);
  const int parameter = getControlMapClient()->getLearntParameter();
  const Type type = getControlType(parameter);
  const int control = getControlId(parameter);
  return id == kLearnMinId ? getControlMin(type, control, parameter) : getControlMax(type, control, parameter);
}

// ---- MIDI learn ----

ControlMapClient* KorvanaInterface::getControlMapClient() { return &plugin_->getControlMapClient(); }

ISoundMapSupport* KorvanaInterface::getSoundMapSupport() { return plugin_->getSoundMapSupport(); }

bool KorvanaInterface::isStandaloneHost() { return plugin_->isStandaloneHost(); }

void KorvanaInterface::assignControl(Type type, int controlId, int parameter) {
  getControlMapClient()->assign(type, controlId, parameter);
}

void KorvanaInterface::clearControl(int parameter) { getControlMapClient()->clear(parameter); }

Type KorvanaInterface::getControlType(int parameter) { return getControlMapClient()->getControlType(parameter); }

int KorvanaInterface::getControlId(int parameter) { return getControlMapClient()->getControlId(parameter); }

void KorvanaInterface::setControlMin(float value) {
  try {
    getControlMapClient()->setMin(value);
  } catch (...) {
    // A range the map refuses leaves it as it was; the set-up window reads it back.
  }
}

void KorvanaInterface::setControlMax(float value) {
  try {
    getControlMapClient()->setMax(value);
  } catch (...) {
  }
}

float KorvanaInterface::getControlMin(Type type, int controlId, int parameter) {
  return getControlMapClient()->getMin(type, controlId, parameter);
}

float KorvanaInterface::getControlMax(Type type, int controlId, int parameter) {
  return getControlMapClient()->getMax(type, controlId, parameter);
}

bool KorvanaInterface::isLearningControl() { return getControlMapClient()->isLearnMode(); }

// The parameter is set before the mode is switched on, so learning cannot begin with the parameter
// of an earlier session.
void KorvanaInterface::startLearningControl(int parameter) {
  getControlMapClient()->setLearntParameter(parameter);
  getControlMapClient()->setLearnMode(true);
}

// The argument is ignored because learn mode is one switch on the client, not one per parameter.
void KorvanaInterface::stopLearningControl(int) { getControlMapClient()->setLearnMode(false); }

void KorvanaInterface::openLearnWindow(AAssignableComponent* component, int parameter) {
  // Only one window pointer is kept, so opening another without this call would lose the earlier
  // window and leak it.
  closeLearnWindow();
  learnWindow_ = AMidiLearnWindow::open(this, component, parameter, kLearnMinId, kLearnMaxId);
}

void KorvanaInterface::openLearnWindow(APanel* panel, CPoint point, int parameter) {
  closeLearnWindow();
  learnWindow_ = AMidiLearnWindow::open(this, panel, point, parameter, kLearnMinId, kLearnMaxId);
}

void KorvanaInterface::closeLearnWindow() {
  if (learnWindow_ == nullptr) return;
  learnWindow_->close();
  delete learnWindow_;
  // Reset after the delete so that a second close, or the destructor, does not free the same
  // window again.
  learnWindow_ = nullptr;
}

int KorvanaInterface::getKnobMode() {
  // Null covers both no open editor and an editor of another class; both get the circular mode.
  const auto* editor = dynamic_cast<const AEffGUIEditor*>(plugin_->currentEditor());
  return editor != nullptr ? editor->getKnobMode() : AEffGUIEditor::kCircularMode;
}

// ---- curves and trackers ----

int KorvanaInterface::GetNbPointPerCurve() { return plugin_->GetNbPointPerCurve(); }

KorvanaCurveInterface::Points KorvanaInterface::GetCurve(int k) { return plugin_->GetCurve(k); }

void KorvanaInterface::SetCurve(int k, const float* points) { plugin_->SetCurve(k, points); }

bool KorvanaInterface::GetTrackingActif(int k) { return plugin_->GetTrackingActif(k); }

float KorvanaInterface::GetTrackingPos(int k, long& unused) { return plugin_->GetTrackingPos(k, unused); }

// ---- preset library: queries ----

int KorvanaInterface::GetIndiceFichier() { return static_cast<int>(plugin_->GetIndiceFichier()); }

int KorvanaInterface::GetIndiceBanque() { return static_cast<int>(plugin_->GetIndiceBanque()); }

int KorvanaInterface::GetIndiceInstrument() { return static_cast<int>(plugin_->GetIndiceInstrument()); }

int KorvanaInterface::GetNbrFichier() { return static_cast<int>(plugin_->GetNbrFichiers()); }

int KorvanaInterface::GetNbrBanque(int bank) { return static_cast<int>(plugin_->GetNbrBanque(bank)); }

int KorvanaInterface::GetNbrInstrument(int bank, int subBank) {
  return static_cast<int>(plugin_->GetNbrInstrument(bank, subBank));
}

void KorvanaInterface::GetNomFichier(char* name, int bank) { plugin_->GetNomFichier(name, bank); }

// The item's own index comes before its parent's here, and GetNomInstrument likewise takes the
// preset before bank and sub-bank. The counting and deleting calls start with the bank. The
// indices are plain ints, so a swapped pair still compiles.
void KorvanaInterface::GetNomBanque(char* name, int subBank, int bank) { plugin_->GetNomBanque(name, subBank, bank); }

void KorvanaInterface::GetNomInstrument(char* name, int preset, int bank, int subBank) {
  plugin_->GetNomInstrument(name, preset, bank, subBank);
}

void KorvanaInterface::GetNouveauxNoms(char* bank, char* subBank, char* preset) {
  plugin_->GetNouveauxNoms(bank, subBank, preset);
}

void KorvanaInterface::SetNouveauxNoms(const char* bank, const char* subBank, const char* preset) {
  plugin_->SetNouveauxNoms(bank, subBank, preset);
}

bool KorvanaInterface::IsBankWritable(int bank) { return plugin_->IsBankWritable(bank); }

bool KorvanaInterface::bankNameExists(const char* name) { return plugin_->bankNameExists(name); }

bool KorvanaInterface::subbankNameExists(const char* name, int bank) { return plugin_->subbankNameExists(name, bank); }

bool KorvanaInterface::presetNameExists(const char* name, int bank, int subBank) {
  return plugin_->presetNameExists(name, bank, subBank);
}

// The listener is handed to the plug-in and not recorded here, so destroying this object does not
// unregister it. Whoever adds one has to remove it.
void KorvanaInterface::AddPresetTreeListener(PresetTreeListener* listener) { plugin_->AddPresetTreeListener(listener); }

void KorvanaInterface::RemovePresetTreeListener(PresetTreeListener* listener) {
  plugin_->RemovePresetTreeListener(listener);
}

int KorvanaInterface::getMidiActive() { return static_cast<int>(plugin_->GetEtatMidi()); }

// ---- preset library: operations ----

int KorvanaInterface::WriteModularParameter() {
  // Without this, a reason left by an earlier operation could be shown for this one. A failure is
  // only returned, not reported, so that the caller chooses the message.
  DiskError::clear();
  const int result = static_cast<int>(plugin_->WriteModularParameter());
  if (result == 0) markClean();
  return result;
}

// The host's call is an argument of this one, so it has already run by the time the body starts.
// Zero is success and any other value is a failure.
bool KorvanaInterface::finish(long result, const char* title, const std::string& what) {
  if (result == 0) {
    markClean();
    return true;
  }
  reportFailure(title, what);
  return false;
}

void KorvanaInterface::save() {
  if (WriteModularParameter() == 0) return;
  NameBuffer bank{}, subBank{}, preset{};
  // The names are needed only for the message, so they are fetched after the write has failed.
  GetNouveauxNoms(bank, subBank, preset);
  reportFailure(kSaveTitle, "The preset " + quoted(preset) + " could not be saved");
}

void KorvanaInterface::SetIndicePreset(int bank, int subBank, int preset) {
  plugin_->SetIndicePreset(bank, subBank, preset);
  markClean();
}

void KorvanaInterface::createBank() {
  DiskError::clear();
  finish(plugin_->NewFichier(), kCreateTitle, "The programme could not be saved as a new bank");
}

void KorvanaInterface::createSubBank(int bank) {
  DiskError::clear();
  finish(plugin_->NewBanque(bank), kCreateTitle, "The programme could not be saved as a new sub-bank");
}

void KorvanaInterface::createPreset(int bank, int subBank) {
  DiskError::clear();
  finish(plugin_->NewInstrument(bank, subBank), kCreateTitle, "The programme could not be saved as a new preset");
}

void KorvanaInterface::deletePreset(int bank, int subBank, int preset) {
  // At least two presets are required so that one is left: with a count of 2 the deletion goes
  // ahead, with 1 nothing happens.
  if (!IsBankWritable(bank) || GetNbrInstrument(bank, subBank) < 2) return;
  NameBuffer name{};
  // The name is read while the preset still exists. Clearing DiskError after this lookup limits
  // the reported reason to the deletion itself.
  GetNomInstrument(name, preset, bank, subBank);
  DiskError::clear();
  finish(plugin_->SupprimeRepertoireInstrument(bank, subBank, preset), kDeleteTitle,
         "The preset " + quoted(name) + " could not be deleted");
}

void KorvanaInterface::deleteSubbank(int bank, int subBank) {
  if (!IsBankWritable(bank) || GetNbrBanque(bank) < 2) return;
  NameBuffer name{};
  GetNomBanque(name, subBank, bank);
  DiskError::clear();
  finish(plugin_->SupprimeRepertoireBanque(bank, subBank), kDeleteTitle,
         "The sub-bank " + quoted(name) + " could not be deleted");
}

void KorvanaInterface::deleteBank(int bank) {
  if (!IsBankWritable(bank)) return;
  int writable = 0;
  // Writable banks are counted because the total includes read-only ones. The loop stops at two,
  // which is enough to know that another writable bank remains besides this one. For writable,
  // read-only, writable, the count goes 1, 1, 2 and the deletion proceeds.
  for (int i = 0, count = GetNbrFichier(); i < count && writable < 2; ++i) {
    if (IsBankWritable(i)) ++writable;
  }
  if (writable < 2) return;
  NameBuffer name{};
  GetNomFichier(name, bank);
  DiskError::clear();
  finish(plugin_->SupprimeRepertoireFichier(bank), kDeleteTitle, "The bank " + quoted(name) + " could not be deleted");
}

void KorvanaInterface::selectWithoutLoading(int bank, int subBank, int preset) {
  NameBuffer bankName{};
  NameBuffer subBankName{};
  NameBuffer presetName{};
  // The three names are read before the selection moves, since a negative bank or sub-bank stands
  // for the current one and would mean something else afterwards.
  GetNomFichier(bankName, bank);
  GetNomBanque(subBankName, subBank, bank);
  GetNomInstrument(presetName, preset, bank, subBank);
  // Given as the next write's names alone, they would rename the loaded preset instead.
  plugin_->SetNouveauxNoms(bankName, subBankName, presetName);
  // Has to follow the setting of the new names, because these are what it adopts as the names the
  // programme was loaded under.
  plugin_->adoptProgrammeNames();
  // The selection moves from bank to sub-bank to preset. The inner two calls are given a name
  // without a parent, so the parent is selected first.
  plugin_->MajIndiceFichier(bankName);
  plugin_->MajIndiceBanque(subBankName);
  plugin_->MajIndiceInstrument(presetName);
}

// A save onto an existing preset that fails leaves the programme where it was loaded from.
void KorvanaInterface::saveAs(int bank, int subBank, int preset) {
  DiskError::clear();
  long result = 0;
  // The indices are tested from the outermost inwards, so a sub-bank or preset count is asked for
  // only within a bank that exists. With 3 banks, bank 3 creates a new one whatever the other two
  // indices are.
  if (bank >= GetNbrFichier()) {
    result = plugin_->NewFichier();
  } else if (subBank >= GetNbrBanque(bank)) {
    result = plugin_->NewBanque(bank);
  } else if (preset >= GetNbrInstrument(bank, subBank)) {
    result = plugin_->NewInstrument(bank, subBank);
  } else {
    // Noted before the selection moves, so that a failed write can go back to this place.
    const int from[3] = {GetIndiceFichier(), GetIndiceBanque(), GetIndiceInstrument()};
    // Loading the target would replace the edits that are to be saved.
    selectWithoutLoading(bank, subBank, preset);
    // Calls the host directly, not this class's own WriteModularParameter, so the clean mark is
    // left to finish, after a failed write has had its selection restored.
    result = plugin_->WriteModularParameter();
    if (result != 0) selectWithoutLoading(from[0], from[1], from[2]);
    finish(result, kSaveTitle, "The programme could not be saved there");
    return;
  }
  // A new bank, sub-bank or preset is written to only if its creation worked; otherwise the
  // creation's error code is kept for finish.
  if (result == 0) result = plugin_->WriteModularParameter();
  finish(result, kSaveTitle, "The programme could not be saved there");
}

void KorvanaInterface::incrementPreset() {
  // Indices start at 0, so with 8 presets the last is 7: next is 8, which is not below the count,
  // and the preset stays. The clean mark is skipped too, so edits remain marked as modified.
  const int64_t next = plugin_->GetIndiceInstrument() + 1;
  if (next >= plugin_->GetNbrInstrumentCourant()) return;
  plugin_->SetIndiceInstrument(next);
  markClean();
}

void KorvanaInterface::decrementPreset() {
  const int64_t previous = plugin_->GetIndiceInstrument() - 1;
  // At index 0 the previous index is -1, and the method leaves both the selection and the modified
  // mark alone.
  if (previous < 0) return;
  plugin_->SetIndiceInstrument(previous);
  markClean();
}

// ---- bank files ----

void KorvanaInterface::importBank() {
  CJuceFileIO file(plugin_->getPluginSpecific(), &UiService::current());
  // Anything but kOk ends the import before the library is touched.
  if (file.OpenWithFileDialog(plugin_, nullptr, nullptr, nullptr) != CCPFileIO::kOk) return;
  plugin_->ImportBank(&file);
  markClean();
}

// A cancelled dialog ends the export silently; a file that cannot be made or written says so.
void KorvanaInterface::exportTo(const char* what, const char* name, ExportCall call) {
  CJuceFileIO file(plugin_->getPluginSpecific(), &UiService::current());
  DiskError::clear();
  const int opened = file.NewWithFileDialog(name, plugin_->bankExtension().c_str(), nullptr);
  // kFailed is the silent way out. Other results that are not kOk go on, leave `written` false and
  // reach the message below.
  if (opened == CCPFileIO::kFailed) return;
  // The export call runs only on a file that opened, because the && stops at the first false
  // operand.
  const bool written = opened == CCPFileIO::kOk && (plugin_->*call)(&file) == 0;
  // Close stands first in the condition so that it runs even when writing failed. A failure to
  // close also counts as a failed export.
  if (file.Close() == CCPFileIO::kOk && written) return;
  reportFailure(kExportTitle, std::string("The ") + what + " " + quoted(name) + " could not be exported");
}

void KorvanaInterface::exportBank() {
  NameBuffer name{};
  GetNomFichier(name, GetIndiceFichier());
  exportTo("bank", name, &KorvanavEditorHost::ExportBank);
}

void KorvanaInterface::exportSubbank() {
  NameBuffer name{};
  GetNomBanque(name, GetIndiceBanque(), GetIndiceFichier());
  exportTo("sub-bank", name, &KorvanavEditorHost::ExportSubbank);
}

void KorvanaInterface::exportPreset() {
  NameBuffer name{};
  // The order is preset, bank, sub-bank, unlike the bank and sub-bank pair used elsewhere.
  GetNomInstrument(name, GetIndiceInstrument(), GetIndiceFichier(), GetIndiceBanque());
  exportTo("preset", name, &KorvanavEditorHost::ExportPreset);
}
