// The instrument as the sound map sees it: how each parameter weighs in a preset's feature vector
// and how it morphs, copies of programmes, and the presets of the tree walked by preset id.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "gui/editor/KorvanavEditor.h"
#include "platform/os/DataFolder.h"
#include "plugin/CKorvanav.h"
#include "presets/CCPFileIO.h"
#include "presets/ParamIds.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"
#include "presets/PresetTree.h"

namespace {

// A cable input holds the id of one of the 63 engine outputs: its weight is scaled to that range.
constexpr float kCableScale = 1.0f / 63.0f;

struct WeightRow {
  int first;
  int last;
  float weight;
  bool cable;
};

// Ids missing here weigh 0.
constexpr WeightRow kWeights[] = {
    {ParamId::WIDTH_OSC1, ParamId::COARSE_TUNE_OSC1, 6.0f, false},
    {ParamId::WIDTH_OSC2, ParamId::COARSE_TUNE_OSC2, 6.0f, false},
    {ParamId::WIDTH_OSC3, ParamId::COARSE_TUNE_OSC3, 6.0f, false},
    {ParamId::NOTCH_FREQ_FILTER, ParamId::AMOUNT_FM3_FILTER, 6.0f, false},
    {ParamId::RANGE_OSC1, ParamId::TYPE_FILTER, 6.0f, false},
    {ParamId::AMOUNT_FM1_OSC1, ParamId::AMOUNT_PWM_OSC1, 2.0f, false},
    {ParamId::AMOUNT_FM1_OSC2, ParamId::AMOUNT_PWM_OSC2, 2.0f, false},
    {ParamId::AMOUNT_FM1_OSC3, ParamId::AMOUNT_PWM_OSC3, 2.0f, false},
    {ParamId::CUTOFFF_NOISE, ParamId::LEVEL_NOISE, 2.0f, false},
    {ParamId::FINE_TUNE_FILTER, ParamId::RESONANCE_FILTER, 18.0f, false},
    {ParamId::ATTACK_ENVELOPPE1, ParamId::RELEASE_ENVELOPPE1, 4.0f, false},
    {ParamId::AMOUNT_AUDIO1_VCA, ParamId::AMOUNT_AM_EXP_VCA, 4.0f, false},
    {ParamId::START_ENVELOPPES, ParamId::CHOIX_TRIGG_ENVELOPPES, 4.0f, false},
    {ParamId::MODE_AM1_VCA, ParamId::MODE_AM2_VCA, 4.0f, false},
    {ParamId::ATTACK_ENVELOPPE2, ParamId::RELEASE_ENVELOPPE2, 5.0f, false},
    {ParamId::AMOUNT_AUDIO1_MIXER, ParamId::AMOUNT_PAN_MIXER, 1.5f, false},
    {ParamId::MIXE_1_2_VOLTAGE_PROCESSOR, ParamId::AMOUNT_AM_7_VOLTAGE_PROCESSOR, 1.5f, false},
    {ParamId::LINK_3_4_VOLTAGE_PROCESSOR, ParamId::INV_7_VOLTAGE_PROCESSOR, 1.5f, false},
    {ParamId::AMOUNT_LEFT_REVERB, ParamId::AMOUNT_RIGHT_REVERB, 1.0f, false},
    {ParamId::AMOUNT_AUDIO1_RINGMOD, ParamId::AMOUNT_AUDIO2_RINGMOD, 1.0f, false},
    {ParamId::LEVEL_SAMPLE_HOLD, ParamId::RATE_SAMPLE_HOLD, 1.0f, false},
    {ParamId::RATE_CHORUS, ParamId::DRY_WET_DELAY, 1.0f, false},
    {ParamId::SELECT_DC_RINGMOD, ParamId::SELECT_HQ_RINGMOD, 1.0f, false},
    {ParamId::TIME_LEFT_DELAY, ParamId::SYNCHRO_DELAY, 1.0f, false},
    {ParamId::ON_CHORUS, ParamId::ON_CHORUS, 1.0f, false},
    {ParamId::SYNCHRO_SAMPLE_HOLD, ParamId::SYNCHRO_SAMPLE_HOLD, 1.0f, false},
    {ParamId::TRAPPE_EFFETS, ParamId::TRAPPE_EFFETS, 1.0f, false},
    {ParamId::SPEED_LFO, ParamId::AMOUNT_AM_LFO, 3.0f, false},
    {ParamId::SYNCHRO_LFO, ParamId::SYNCHRO_LFO, 3.0f, false},
    {ParamId::SET_PAS1_SEQUENCEUR, ParamId::WIDTH_SEQUENCEUR, 0.5f, false},
    {ParamId::SWITCH_PAS1_SEQUENCEUR, ParamId::SEQ_START, 0.5f, false},
    {ParamId::IN_FM1_OSC1, ParamId::IN_PWM_OSC3, 2.0f, true},
    {ParamId::IN_AUDIO1_FILTER, ParamId::IN_FM3_FILTER, 6.0f, true},
    {ParamId::IN_TRIGG_ENVELOPPE_ADSR, ParamId::IN_AM_EXP_VCA, 4.0f, true},
    {ParamId::IN_AUDIO1_MIXER, ParamId::IN_PAN_MIXER, 1.5f, true},
    {ParamId::IN_1_VOLTAGE_PROCESSOR, ParamId::IN_AM_7_VOLTAGE_PROCESSOR, 1.5f, true},
    {ParamId::IN_AUDIO_REVERB, ParamId::IN_AUDIO_REVERB, 1.0f, true},
    {ParamId::IN_AUDIO1_RINGMOD, ParamId::IN_AUDIO_SAMPLE_HOLD, 1.0f, true},
    {ParamId::IN_EXTERNE_VIBRATO, ParamId::IN_AM_LFO, 3.0f, true},
    {ParamId::IN_KEYBOARD_SEQUENCEUR, ParamId::IN_TRIGG_RESET_SEQUENCEUR, 0.5f, true},
};

constexpr const char* kPresetCacheFile = "presetCache.dat";
constexpr const char* kMapImageFile = "mapBackground.png";

// The tree's texts live in the tree: they are copied while its lock is held.
using TreeLock = std::lock_guard<std::recursive_mutex>;

std::string text(const char* name) { return name != nullptr ? std::string(name) : std::string(); }

}  // namespace

void CKorvanav::registerParamSections() {
  for (const ParamSection& section : kParamSections) addParamSection(section);
}

float CKorvanav::getParameterWeight(int id) const {
  for (const WeightRow& row : kWeights) {
    if (id >= row.first && id <= row.last) return row.cable ? row.weight * kCableScale : row.weight;
  }
  return 0.0f;
}

int CKorvanav::getMorphingMethod(int id) const {
  // A fine tune between two presets' detunings, or a cable between two outputs, means nothing:
  // those take the nearest preset's value.
  const bool fineTune = id == ParamId::FINE_TUNE_OSC1 || id == ParamId::FINE_TUNE_OSC2 || id == ParamId::FINE_TUNE_OSC3;
  const bool patch = id >= Parametres::kFirstCable && id <= Parametres::kLastCable;
  return fineTune || patch ? kMorphHeaviest : kMorphMean;
}

ParamProgramme CKorvanav::getDefaultChunk() const {
  ParamProgramme programme{};
  ParamProgrammeV1::setToDefaultV1(programme);
  programme.idControlMap = 0;
  return programme;
}

ParamProgramme CKorvanav::getCurrentChunk() const { return conversion_.programme(); }

// The sound comes in; the preset it is filed under stays. A morph hands over a mix whose selectors,
// path and name are those of one of its corners: taken along, they would move the selection
// without the names, and the next save would go where neither the toolbar nor the map say.
void CKorvanav::setChunk(const ParamProgramme* programme) {
  if (programme == nullptr) return;
  const ParamProgramme current = conversion_.programme();
  ParamProgramme taken = *programme;
  for (const int id : {ParamId::FICHIER_MENU, ParamId::BANQUE_MENU, ParamId::INSTRUMENT_MENU}) {
    const int word = Parametres::info(id).word;
    taken.setWord(word, current.word(word));
  }
  std::memcpy(taken.chemin, current.chemin, sizeof taken.chemin);
  std::memcpy(taken.nom, current.nom, sizeof taken.nom);
  conversion_.replaceProgramme(taken);
  setProgram(getProgram());
}

void CKorvanav::normalizeChunk(ParamProgramme* programme) {
  if (programme != nullptr) ParamProgrammeV1::normalizeV1(*programme);
}

void CKorvanav::getMatrixCellVector(std::vector<float>&, const ParamProgramme*) const {}

float CKorvanav::getParameterValue(int id, const ParamProgramme* programme) const {
  return programme == nullptr ? conversion_.getParameter(id) : Conversion::getParameterEx(*programme, id);
}

void CKorvanav::setParameterValue(int id, ParamProgramme* programme, float value) {
  if (programme == nullptr) {
    conversion_.setParameterEx(id, value);
  } else {
    Conversion::setParameterEx(*programme, id, value);
  }
}

void CKorvanav::programChanged() {
  if (korEditor_ != nullptr) korEditor_->programChanged();
}

void CKorvanav::closeSoundMap() {
  if (korEditor_ != nullptr) korEditor_->removeSoundMapWindow();
}

// Every id the walk gives names an existing preset: empty sub-banks and banks are skipped. The
// last bank file is the "All" bank, whose presets the walk meets in their own banks.
int CKorvanav::getNextPresetID(int id) {
  const TreeLock lock(PresetTree::Lock());
  int bank = 0, subBank = 0, preset = -1;
  if (id >= 0) decodeID(bank, subBank, preset, id);
  const int64_t realBanks = GetNbrFichiers() - 1;
  for (; bank < realBanks; ++bank, subBank = 0, preset = -1) {
    for (; subBank < GetNbrBanque(bank); ++subBank, preset = -1) {
      if (preset + 1 < GetNbrInstrument(bank, subBank)) {
        int next = kNoPreset;
        encodeID(bank, subBank, preset + 1, next);
        return next;
      }
    }
  }
  return kEndOfWalk;
}

void CKorvanav::loadPreset(int id) {
  int bank = 0, subBank = 0, preset = 0;
  decodeID(bank, subBank, preset, id);
  SetIndicePreset(bank, subBank, preset);
}

// As a load makes it (PresetNavigation::ReadModularParameter, then the wheel's patch), into a
// record of its own: the live programme, its selection and names are not touched.
ParamProgramme CKorvanav::readPresetChunk(int id) {
  int bank = 0, subBank = 0, preset = 0;
  decodeID(bank, subBank, preset, id);
  ParamProgramme programme = defaultProgramme();
  {
    const TreeLock lock(PresetTree::Lock());
    PresetTree* presets = tree();
    const std::unique_ptr<CCPFileIO> file(
        presets != nullptr ? presets->OuvrirFichierMultiPatchLecture(bank, subBank, preset) : nullptr);
    if (file != nullptr) {
      PatchText::read(*file, programme, nullptr);
      file->Close();
    }
  }
  Conversion::ensureModWheelRouting(programme);
  return programme;
}

std::string CKorvanav::getPresetName(int id) {
  int bank = 0, subBank = 0, preset = 0;
  decodeID(bank, subBank, preset, id);
  const TreeLock lock(PresetTree::Lock());
  return text(LectureNomInstrument(bank, subBank, preset));
}

// Bank files stand for their authors.
std::string CKorvanav::getPresetAuthor(int id) {
  int bank = 0, subBank = 0, preset = 0;
  decodeID(bank, subBank, preset, id);
  const TreeLock lock(PresetTree::Lock());
  return text(LectureNomFichier(bank));
}

InstrumentType CKorvanav::getPresetInstrument(int id) {
  int bank = 0, subBank = 0, preset = 0;
  decodeID(bank, subBank, preset, id);
  const TreeLock lock(PresetTree::Lock());
  return instrumentOfCategory(text(LectureNomBanque(bank, subBank)));
}

int CKorvanav::getReserved1() { return 0; }

int CKorvanav::getReserved2() { return 0; }

std::string CKorvanav::getDefPresetCacheFName() const {
  const PluginSpecific* specific = getPluginSpecific();
  return specific->saveFolder + specific->pathSeparator + kPresetCacheFile;
}

std::string CKorvanav::getDefMapImageFName(bool absolute) const {
  const PluginSpecific* specific = getPluginSpecific();
  const std::string relative = specific->saveFolder + specific->pathSeparator + kMapImageFile;
  return absolute ? (DataFolder::path() / relative).string() : relative;
}
