// What the host asks besides audio, MIDI and the programme, and what the editor asks of the
// plug-in through VstInstInterface.

#include <cmath>
#include <cstring>
#include <string_view>

#include "gui/editor/KorvanavEditor.h"
#include "platform/vst/HostCallGate.h"
#include "platform/vst/HostText.h"
#include "plugin/CKorvanav.h"

namespace {

// The first character lands in the highest byte, so "Whee" becomes 0x57686565. The array has five
// elements because a literal carries its terminating zero; a text of another length does not
// compile.
constexpr VstInt32 fourCharacters(const char (&code)[5]) {
  return (static_cast<VstInt32>(code[0]) << 24) | (static_cast<VstInt32>(code[1]) << 16) |
         (static_cast<VstInt32>(code[2]) << 8) | static_cast<VstInt32>(code[3]);
}

// The maker's private selector and its questions.
constexpr VstInt32 kPrivateSelector = fourCharacters("OstX");
// A host's mouse-wheel step for the editor: index 'stCA', value 'Whee', the distance in opt.
constexpr VstInt32 kEditorSelector = fourCharacters("stCA");
constexpr VstIntPtr kWheelSelector = fourCharacters("Whee");
constexpr int kAskVersion = 0;
constexpr int kAskLongName = 25;
constexpr int kAskIdentity = -1;
constexpr VstIntPtr kPrivateVersion = 8;
constexpr VstIntPtr kIdentityReply = fourCharacters("OsK2");
constexpr std::size_t kLongNameReplySize = 32;  // with its terminating zero

constexpr std::size_t kProgrammeNameLength = ParamProgramme::kNameSize - 1;

}  // namespace

void CKorvanav::getParameterName(VstInt32 index, char* text) { ParametreTextes::hostName(index, text); }

void CKorvanav::getParameterLabel(VstInt32 index, char* label) { ParametreTextes::hostLabel(index, label); }

void CKorvanav::getParameterDisplay(VstInt32 index, char* text) {
  ParametreTextes::hostDisplay(index, getParameter(index), text);
}

const char* CKorvanav::ParamName(int id) { return textes_.ParamName(id); }

const char* CKorvanav::ParamToValue(int id) { return textes_.ParamToValue(id, conversion_.programme()); }

// An index the host can see goes through the base class, which sets the value and then reports it
// to the host as automation. Another index is set without the host being told.
void CKorvanav::setParameterAutomated(VstInt32 index, float value) {
  if (index >= 0 && index <= Parametres::kLastHostVisible) {
    AudioEffectX::setParameterAutomated(index, value);
  } else {
    setParameter(index, value);
  }
}

void CKorvanav::setIntParameter(int, int) {}

int CKorvanav::getIntParameter(int) { return 0; }

void CKorvanav::setLearntParameter(int id) { controlManager_.getClient().setLearntParameter(id); }

void CKorvanav::stopMidiLearn() {}

bool CKorvanav::TestParametreMidi(int id) { return Parametres::TestParametreMidi(id); }

int CKorvanav::GetEtatLed(int lamp) { return panneau_.GetEtatLed(lamp); }

bool CKorvanav::beginEdit(VstInt32 index) {
  // Only what the host may automate is bracketed for it; the rest is the editor's own business.
  return isParameterAutomated(index) ? AudioEffectX::beginEdit(index) : true;
}

// Uses the same test as beginEdit, so the host gets an end for an edit it saw begin; other ids
// report true without a host call.
bool CKorvanav::endEdit(VstInt32 index) { return isParameterAutomated(index) ? AudioEffectX::endEdit(index) : true; }

bool CKorvanav::sizeWindow(VstInt32 width, VstInt32 height) { return AudioEffectX::sizeWindow(width, height); }

bool CKorvanav::getHostVendorString(char* text) { return AudioEffectX::getHostVendorString(text); }

int CKorvanav::ensureModWheelRouting() { return conversion_.ensureModWheelRouting(); }

// The category is ignored, and whichever index in range is asked for, the answer is the current
// programme's name. Out of range, text is left unwritten.
bool CKorvanav::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  if (index < 0 || index >= kProgramCount) return false;
  getProgramName(text);
  return true;
}

void CKorvanav::getProgramName(char* name) {
  const ParamProgramme programme = conversion_.programme();
  // strnlen stops at the end of nom, so a name that fills the array without a terminating zero is
  // not read past it.
  copyHostText(name, std::string_view(programme.nom, strnlen(programme.nom, sizeof programme.nom)),
               kVstMaxProgNameLen);
}

void CKorvanav::setProgramName(char* name) {
  ParamProgramme programme = conversion_.programme();
  // Clearing the whole field first keeps the tail of a longer old name out of the stored record.
  // The edit is made on a copy and takes effect when replaceProgramme puts it back.
  std::memset(programme.nom, 0, sizeof programme.nom);
  // The host's text is a program name of the interface's size: nothing beyond it is read.
  copyHostText(programme.nom, std::string_view(name, strnlen(name, kVstMaxProgNameLen)), kProgrammeNameLength);
  conversion_.replaceProgramme(programme);
}

// Returns 0 for a selector, value or question it does not know. A wheel step returns 1 if onWheel
// accepts it.
VstIntPtr CKorvanav::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (index == kEditorSelector) {
    if (value != kWheelSelector) return 0;
    return editorCall(HostCallGate::Wait::Briefly, [&] {
      korEditor_->hostWillCall();
      return VstIntPtr{korEditor_->onWheel(opt) ? 1 : 0};
    });
  }
  if (index != kPrivateSelector) return 0;
  // The question travels as a float; compared whole so that no host value is ever converted badly.
  const float question = std::trunc(opt);
  // After truncation 25.9 asks question 25 and -1.5 asks question -1. NaN equals none of them and
  // ends in the 0 below.
  if (question == kAskVersion) return kPrivateVersion;
  if (question == kAskIdentity) return kIdentityReply;
  // This question alone needs the buffer: version and identity travel in the return value, so they
  // are answered even when ptr is null.
  if (question != kAskLongName || ptr == nullptr) return 0;
  copyHostText(static_cast<char*>(ptr), ParamName(static_cast<int>(value)), kLongNameReplySize - 1);
  return 1;
}

bool CKorvanav::isRunningDXI() { return hostVendorIs("FXpansion Audio"); }

bool CKorvanav::isRunningRTAS() { return hostVendorIs("ProTools"); }

bool CKorvanav::isRunningMAS() { return hostVendorIs("DigitalPerformer"); }

bool CKorvanav::isRunningFL4() { return false; }

// A product name beginning with Logic counts, and so does an empty one: the buffer starts zeroed,
// so a host that writes nothing is taken for Logic.
bool CKorvanav::isRunningLogic() {
  char product[kVstMaxProductStrLen + 1] = {};
  callHost(HostOpcode::GetProductString, 0, 0, product);
  // Ends the text even if the host filled the whole buffer, because the string_view below reads up
  // to the first zero.
  product[kVstMaxProductStrLen] = '\0';
  const std::string_view name(product);
  return name.empty() || name.starts_with("Logic");
}

bool CKorvanav::isRunningAudioUnit() { return hostVendorIs("OstrandAudioUnit"); }

// Compares the whole text, case included. The buffer starts zeroed, so a host that writes no
// vendor matches none of the names asked for here.
bool CKorvanav::hostVendorIs(std::string_view vendor) {
  char text[kVstMaxVendorStrLen + 1] = {};
  getHostVendorString(text);
  return vendor == text;
}

void CKorvanav::getViewPosition(int64_t& x, int64_t& y) const {
  x = viewX_;
  y = viewY_;
}

bool CKorvanav::setViewPosition(int64_t x, int64_t y) {
  viewX_ = x;
  viewY_ = y;
  return true;
}

void CKorvanav::IdleFunction() { engine_.IdleFonction(); }

std::string CKorvanav::editionSuffix() const { return identity_.isSynth ? "" : " EFX"; }
