// What the host reads and writes besides audio and MIDI: parameters, the programme chunk, the
// plug-in's identity and capabilities.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "gui/editor/KorvanavEditor.h"
#include "platform/vst/HostText.h"
#include "plugin/CKorvanav.h"
#include "presets/Parametres.h"

namespace {

constexpr const char* kVendor = "Ostrand";
constexpr const char* kProduct = "Korvanav2";
constexpr VstInt32 kVendorVersion = 2530;
constexpr VstInt32 kCanDo = 1;
constexpr VstInt32 kCannotDo = -1;
// Not "midiProgramNames": the MIDI program-name opcodes answer that there are none.
constexpr std::string_view kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "1in2out"};
constexpr int kStereoPins = 2;
constexpr VstInt32 kChunkLoaded = 0;
constexpr VstInt32 kChunkRefused = 1;

}  // namespace

void CKorvanav::setParameter(VstInt32 index, float value) {
  // A host may send anything: a value past the parameter's range is brought into it, and one that
  // is no number is refused, so that neither is read back nor written into a preset.
  if (const std::optional<float> legal = Parametres::legalValue(index, value)) conversion_.setParameterEx(index, *legal);
}

float CKorvanav::getParameter(VstInt32 index) { return conversion_.getParameter(index); }

void CKorvanav::setProgram(VstInt32 program) {
  // The only programme is the current one; another index names nothing.
  if (program < 0 || program >= kProgramCount) return;
  AudioEffectX::setProgram(program);
  conversion_.applyProgramme();
}

VstInt32 CKorvanav::getChunk(void** data, bool) {
  chunk_ = conversion_.getChunk(selectedControlMapId());
  *data = &chunk_;
  return static_cast<VstInt32>(sizeof chunk_);
}

VstInt32 CKorvanav::setChunk(void* data, VstInt32 byteSize, bool) {
  // No bytes, no programme: the current one stays.
  if (data == nullptr || byteSize <= 0) return kChunkRefused;
  const int defaultMapId = controlManager_.getDefaultMapId();
  const std::optional<int32_t> defaultId = defaultMapId >= 0 ? std::optional<int32_t>(defaultMapId) : std::nullopt;
  {
    const EngineBatch batch(engineQueue_);
    if (!conversion_.setChunk(data, static_cast<size_t>(byteSize), defaultId)) return kChunkRefused;
  }
  notePlayingSelection();
  controlManager_.selectMap(conversion_.programme().idControlMap);
  // The chunk's programme path names the preset it came from: later saves go there.
  navigation_.LectureNomProgramme();
  navigation_.adoptProgrammeNames();
  return kChunkLoaded;
}

std::optional<int32_t> CKorvanav::selectedControlMapId() const {
  const int id = controlManager_.getSelectedMapId();
  return id >= 0 ? std::optional<int32_t>(id) : std::nullopt;
}

bool CKorvanav::getEffectName(char* name) {
  copyHostText(name, identity_.effectName, kVstMaxEffectNameLen);
  return true;
}

bool CKorvanav::getVendorString(char* text) {
  copyHostText(text, kVendor, kVstMaxVendorStrLen);
  return true;
}

bool CKorvanav::getProductString(char* text) {
  copyHostText(text, kProduct, kVstMaxProductStrLen);
  return true;
}

VstInt32 CKorvanav::getVendorVersion() { return kVendorVersion; }

VstInt32 CKorvanav::canDo(char* text) {
  for (std::string_view capability : kCapabilities) {
    if (capability == text) return kCanDo;
  }
  return kCannotDo;
}

bool CKorvanav::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  if (index < 0 || index >= kOutputChannels) return false;
  char label[kVstMaxLabelLen + 1];
  std::snprintf(label, sizeof label, "KORVANA V2 %1d", static_cast<int>(index + 1));
  copyHostText(properties->label, label, kVstMaxLabelLen - 1);
  properties->flags = kVstPinIsActive;
  if (index < kStereoPins) properties->flags |= kVstPinIsStereo;
  return true;
}

void CKorvanav::parameterEchoed(int id, float value) {
  if (korEditor_ != nullptr) korEditor_->setParameter(id, value);
}

// The selector conversion may ask on the audio thread: these never wait for the tree's lock.
int64_t CKorvanav::subBankCount(int64_t file) { return navigation_.subBankCountNoWait(file); }

int64_t CKorvanav::presetCount(int64_t file, int64_t subBank) { return navigation_.presetCountNoWait(file, subBank); }

// A selector write may come from the audio thread, which must not read files: the load is only
// requested here and carried out by the preset loader on a thread of its own.
void CKorvanav::loadSelectedPreset() { presetLoader_.request(); }
