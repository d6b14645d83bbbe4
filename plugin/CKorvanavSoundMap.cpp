// The instrument as the sound map sees it: how each parameter weighs in a preset's feature vector
// and how it morphs, copies of programmes, and the presets of the tree walked by preset id.

#include <memory>
#include <mutex>
#include <string>

#include "platform/os/DataFolder.h"
#include "plugin/CKorvanav.h"
#include "presets/CCPFileIO.h"
#include "presets/ParamProgrammeV1.h"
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
    {0, 2, 6.0f, false},      {8, 10, 6.0f, false},     {16, 18, 6.0f, false},    {27, 35, 6.0f, false},
    {118, 124, 6.0f, false},  {3, 7, 2.0f, false},      {11, 15, 2.0f, false},    {19, 23, 2.0f, false},
    {54, 55, 2.0f, false},    {24, 26, 18.0f, false},   {36, 39, 4.0f, false},    {42, 45, 4.0f, false},
    {125, 126, 4.0f, false},  {207, 208, 4.0f, false},  {40, 41, 5.0f, false},    {46, 48, 1.5f, false},
    {58, 69, 1.5f, false},    {129, 135, 1.5f, false},  {49, 50, 1.0f, false},    {52, 53, 1.0f, false},
    {56, 57, 1.0f, false},    {86, 91, 1.0f, false},    {127, 128, 1.0f, false},  {136, 138, 1.0f, false},
    {140, 140, 1.0f, false},  {142, 142, 1.0f, false},  {263, 263, 1.0f, false},  {82, 85, 3.0f, false},
    {141, 141, 3.0f, false},  {92, 111, 0.5f, false},   {147, 170, 0.5f, false},  {178, 192, 2.0f, true},
    {193, 200, 6.0f, true},   {201, 206, 4.0f, true},   {209, 213, 1.5f, true},   {223, 234, 1.5f, true},
    {214, 214, 1.0f, true},   {216, 218, 1.0f, true},   {239, 240, 3.0f, true},   {241, 250, 0.5f, true},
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

void CKorvanav::setChunk(const ParamProgramme* programme) {
  if (programme == nullptr) return;
  conversion_.replaceProgramme(*programme);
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
