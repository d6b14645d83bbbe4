#include "gui/editor/KorvanaInterface.h"

#include "controlmaps/ControlMapClient.h"
#include "controlmaps/learn/AMidiLearnWindow.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/UiService.h"
#include "plugin/CKorvanav.h"
#include "plugin/PluginSpecific.h"
#include "presets/CJuceFileIO.h"

static_assert(KorvanaCurveInterface::kPointCount == ParamProgramme::kCurvePoints);

namespace {

using NameBuffer = char[PresetNavigation::kNameSize];

}  // namespace

KorvanaInterface::KorvanaInterface(CKorvanav* plugin) : InstrumentInterface(plugin), plugin_(plugin) {}

KorvanaInterface::~KorvanaInterface() { delete learnWindow_; }

void KorvanaInterface::setGuiInterface(GuiInterface* gui) {
  InstrumentInterface::setGuiInterface(gui);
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

float KorvanaInterface::getParameter(int id) {
  if (id != kLearnMinId && id != kLearnMaxId) return InstrumentInterface::getParameter(id);
  const int parameter = getControlMapClient()->getLearntParameter();
  const Type type = getControlType(parameter);
  const int control = getControlId(parameter);
  return id == kLearnMinId ? getControlMin(type, control, parameter) : getControlMax(type, control, parameter);
}

// ---- MIDI learn ----

ControlMapClient* KorvanaInterface::getControlMapClient() { return &plugin_->getControlMapClient(); }

ISoundMapSupport* KorvanaInterface::getSoundMapSupport() { return plugin_; }

bool KorvanaInterface::isStandaloneHost() { return plugin_->hostIsStandalone(); }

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

void KorvanaInterface::startLearningControl(int parameter) {
  getControlMapClient()->setLearntParameter(parameter);
  getControlMapClient()->setLearnMode(true);
}

void KorvanaInterface::stopLearningControl(int) { getControlMapClient()->setLearnMode(false); }

void KorvanaInterface::openLearnWindow(AAssignableComponent* component, int parameter) {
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
  learnWindow_ = nullptr;
}

int KorvanaInterface::getKnobMode() {
  const auto* editor = dynamic_cast<const AEffGUIEditor*>(plugin_->getEditor());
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

void KorvanaInterface::AddPresetTreeListener(PresetTreeListener* listener) { plugin_->AddPresetTreeListener(listener); }

void KorvanaInterface::RemovePresetTreeListener(PresetTreeListener* listener) {
  plugin_->RemovePresetTreeListener(listener);
}

int KorvanaInterface::getMidiActive() { return static_cast<int>(plugin_->GetEtatMidi()); }

// ---- preset library: operations ----

int KorvanaInterface::WriteModularParameter() {
  const int result = static_cast<int>(plugin_->WriteModularParameter());
  if (result == 0) markClean();
  return result;
}

void KorvanaInterface::save() {
  plugin_->WriteModularParameter();
  markClean();
}

void KorvanaInterface::SetIndicePreset(int bank, int subBank, int preset) {
  plugin_->SetIndicePreset(bank, subBank, preset);
  markClean();
}

void KorvanaInterface::createBank() {
  plugin_->NewFichier();
  markClean();
}

void KorvanaInterface::createSubBank(int bank) {
  plugin_->NewBanque(bank);
  markClean();
}

void KorvanaInterface::createPreset(int bank, int subBank) {
  plugin_->NewInstrument(bank, subBank);
  markClean();
}

void KorvanaInterface::deletePreset(int bank, int subBank, int preset) {
  if (!IsBankWritable(bank) || GetNbrInstrument(bank, subBank) < 2) return;
  plugin_->SupprimeRepertoireInstrument(bank, subBank, preset);
  markClean();
}

void KorvanaInterface::deleteSubbank(int bank, int subBank) {
  if (!IsBankWritable(bank) || GetNbrBanque(bank) < 2) return;
  plugin_->SupprimeRepertoireBanque(bank, subBank);
  markClean();
}

void KorvanaInterface::deleteBank(int bank) {
  if (!IsBankWritable(bank)) return;
  int writable = 0;
  for (int i = 0, count = GetNbrFichier(); i < count && writable < 2; ++i) {
    if (IsBankWritable(i)) ++writable;
  }
  if (writable < 2) return;
  plugin_->SupprimeRepertoireFichier(bank);
  markClean();
}

void KorvanaInterface::selectWithoutLoading(int bank, int subBank, int preset) {
  NameBuffer bankName{};
  NameBuffer subBankName{};
  NameBuffer presetName{};
  GetNomFichier(bankName, bank);
  GetNomBanque(subBankName, subBank, bank);
  GetNomInstrument(presetName, preset, bank, subBank);
  // Given as the next write's names alone, they would rename the loaded preset instead.
  plugin_->SetNouveauxNoms(bankName, subBankName, presetName);
  plugin_->adoptProgrammeNames();
  plugin_->MajIndiceFichier(bankName);
  plugin_->MajIndiceBanque(subBankName);
  plugin_->MajIndiceInstrument(presetName);
}

void KorvanaInterface::saveAs(int bank, int subBank, int preset) {
  if (bank >= GetNbrFichier()) {
    createBank();
  } else if (subBank >= GetNbrBanque(bank)) {
    createSubBank(bank);
  } else if (preset >= GetNbrInstrument(bank, subBank)) {
    createPreset(bank, subBank);
  } else {
    // Loading the target would replace the edits that are to be saved.
    selectWithoutLoading(bank, subBank, preset);
  }
  WriteModularParameter();
}

void KorvanaInterface::incrementPreset() {
  const int64_t next = plugin_->GetIndiceInstrument() + 1;
  if (next >= plugin_->GetNbrInstrumentCourant()) return;
  plugin_->SetIndiceInstrument(next);
  markClean();
}

void KorvanaInterface::decrementPreset() {
  const int64_t previous = plugin_->GetIndiceInstrument() - 1;
  if (previous < 0) return;
  plugin_->SetIndiceInstrument(previous);
  markClean();
}

// ---- bank files ----

void KorvanaInterface::importBank() {
  CJuceFileIO file(plugin_->getPluginSpecific(), &UiService::current());
  if (file.OpenWithFileDialog(plugin_, nullptr, nullptr, nullptr) != CCPFileIO::kOk) return;
  plugin_->ImportBank(&file);
  markClean();
}

void KorvanaInterface::exportTo(const char* name, ExportCall call) {
  CJuceFileIO file(plugin_->getPluginSpecific(), &UiService::current());
  if (file.NewWithFileDialog(name, plugin_->getPluginSpecific()->bankExtension.c_str(), nullptr) == CCPFileIO::kOk) {
    (plugin_->*call)(&file);
  }
  file.Close();
}

void KorvanaInterface::exportBank() {
  NameBuffer name{};
  GetNomFichier(name, GetIndiceFichier());
  exportTo(name, &CKorvanav::ExportBank);
}

void KorvanaInterface::exportSubbank() {
  NameBuffer name{};
  GetNomBanque(name, GetIndiceBanque(), GetIndiceFichier());
  exportTo(name, &CKorvanav::ExportSubbank);
}

void KorvanaInterface::exportPreset() {
  NameBuffer name{};
  GetNomInstrument(name, GetIndiceInstrument(), GetIndiceFichier(), GetIndiceBanque());
  exportTo(name, &CKorvanav::ExportPreset);
}
