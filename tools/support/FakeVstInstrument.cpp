/*
 * Stands in for the plug-in by keeping its state in arrays and logging what the editor asks of it.
 * Parameter writes, including the one that announces a changed curve, meet in one function that
 * logs, stores and then echoes. Other editor requests such as notes, edits and window sizes are
 * only logged. A mutex guards the log, the names and the shared text buffer, while parameter
 * values and LEDs are atomics read without it. Preset lookups check their indices against the tree
 * and answer zero, empty or false outside it.
 */
#include "tools/support/FakeVstInstrument.h"

#include <cstdio>
#include <cstring>

namespace {

// Stored ids 256 to 258, 263 and 264 lie above this limit, so they have a value text but an empty
// name until a test sets one.
constexpr int kLastNamedId = 255;

// The ids the plug-in stores in its programme (and so answers with getParameter and a value text).
bool isStored(int id) { return (id >= 0 && id <= 258) || id == 263 || id == 264; }

// The cable inputs: 207 and 208, in their range, are the VCA's two mode switches.
constexpr int kFirstCableInput = 178;
constexpr int kLastCableInput = 252;
// The range spans 75 ids; without the two switches, 73 are cable inputs.
bool isCableInput(int id) { return id >= kFirstCableInput && id <= kLastCableInput && id != 207 && id != 208; }

}  // namespace

std::string FakeVstInstrument::describe(const Call& call) {
  char line[96];
  switch (call.kind) {
    case CallKind::Write:
      std::snprintf(line, sizeof line, "write %d=%g", call.id, call.value);
      break;
    case CallKind::AutomatedWrite:
      std::snprintf(line, sizeof line, "automated %d=%g", call.id, call.value);
      break;
    case CallKind::IntWrite:
      std::snprintf(line, sizeof line, "int %d=%g", call.id, call.value);
      break;
    case CallKind::BeginEdit:
      std::snprintf(line, sizeof line, "begin %d", call.id);
      break;
    case CallKind::EndEdit:
      std::snprintf(line, sizeof line, "end %d", call.id);
      break;
    case CallKind::Note:
      std::snprintf(line, sizeof line, "note %d %g", call.id, call.value);
      break;
    case CallKind::WindowSize:
      // The width travels in the id and the height in the value, so {920, 527} gives "size
      // 920x527".
      std::snprintf(line, sizeof line, "size %dx%g", call.id, call.value);
      break;
    case CallKind::Learn:
      std::snprintf(line, sizeof line, "learn %d", call.id);
      break;
    case CallKind::StopLearn:
      std::snprintf(line, sizeof line, "stop-learn");
      break;
  }
  return line;
}

FakeVstInstrument::FakeVstInstrument()
    : banks_{{"Factory", false, {{"Bass", {"Deep", "Round", "Growl"}}, {"Lead", {"Bright", "Soft"}}}},
             {"User", true, {{"Pad", {"Warm"}}}}} {
  // As in the plug-in's default programme, no input has a cable.
  for (int id = kFirstCableInput; id <= kLastCableInput; ++id) {
    // Zero would not do for an empty input, since 0 is itself an output number. Storing directly,
    // not through write, keeps these values out of the record and the echo.
    if (isCableInput(id)) values_[static_cast<size_t>(id)].store(-1.0f, std::memory_order_relaxed);
  }
}

void FakeVstInstrument::record(Call call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(call);
}

std::vector<FakeVstInstrument::Call> FakeVstInstrument::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<FakeVstInstrument::Call> FakeVstInstrument::takeCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Call> taken;
  // Swapping under the lock hands over the log and empties it in one step, so a call recorded
  // meanwhile by another thread lands in this take or the next.
  taken.swap(calls_);
  return taken;
}

float FakeVstInstrument::storedValue(int id) const {
  return id >= 0 && id < kIdCount ? values_[static_cast<size_t>(id)].load(std::memory_order_relaxed) : 0.0f;
}

// The order matters. The call is logged first, so an id outside 0..280 still appears in the record
// although nothing is stored or echoed. The value is stored before the echo, so a target that
// reads it back sees the new one. The mutex is already released by then, so the target may call
// back into methods that lock it.
void FakeVstInstrument::write(CallKind kind, int id, float value) {
  record({kind, id, value});
  if (id < 0 || id >= kIdCount) return;
  values_[static_cast<size_t>(id)].store(value, std::memory_order_relaxed);
  if (echoTarget_) echoTarget_(id, value);
}

void FakeVstInstrument::setParameter(int id, float value) { write(CallKind::Write, id, value); }

void FakeVstInstrument::setParameterAutomated(int id, float value) { write(CallKind::AutomatedWrite, id, value); }

// Ids that are not stored answer 0 even after a write: once a curve is set, id 259 holds 1 in
// storedValue but still reads 0 here.
float FakeVstInstrument::getParameter(int id) { return isStored(id) ? storedValue(id) : 0.0f; }

void FakeVstInstrument::setIntParameter(int id, int value) {
  // Only logged: the value is neither stored nor echoed, and getIntParameter keeps answering 0.
  record({CallKind::IntWrite, id, static_cast<float>(value)});
}

void FakeVstInstrument::TraitEvenement(int key, int velocity, int unused) {
  record({CallKind::Note, key, static_cast<float>(velocity)});
}

// A name set by the test wins for any id, even one outside the numbered range. The returned
// pointer is to the shared buffer, so the text lasts only until the next name or value request.
const char* FakeVstInstrument::ParamName(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto named = names_.find(id);
  if (named != names_.end()) {
    std::snprintf(text_.data(), text_.size(), "%s", named->second.c_str());
  } else if (id >= 0 && id <= kLastNamedId) {
    std::snprintf(text_.data(), text_.size(), "Parameter %d", id);
  } else {
    text_[0] = '\0';
  }
  return text_.data();
}

const char* FakeVstInstrument::ParamToValue(int id) {
  // Null means there is no value text, whereas ParamName answers an unknown id with an empty
  // string.
  if (!isStored(id)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  // storedValue reads an atomic and takes no lock, so it can be called while the mutex is held.
  std::snprintf(text_.data(), text_.size(), "%.3f", storedValue(id));
  return text_.data();
}

void FakeVstInstrument::setParamName(int id, std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  names_[id] = std::move(name);
}

void FakeVstInstrument::setLearntParameter(int id) { record({CallKind::Learn, id, 0.0f}); }

void FakeVstInstrument::stopMidiLearn() { record({CallKind::StopLearn, 0, 0.0f}); }

void FakeVstInstrument::setLed(int led, int state) {
  // A LED outside 0..20 is ignored here and reads as 0 in GetEtatLed.
  if (led >= 0 && led < kLedCount) leds_[static_cast<size_t>(led)].store(state, std::memory_order_relaxed);
}

int FakeVstInstrument::GetEtatLed(int lamp) {
  return lamp >= 0 && lamp < kLedCount ? leds_[static_cast<size_t>(lamp)].load(std::memory_order_relaxed) : 0;
}

bool FakeVstInstrument::beginEdit(int id) {
  record({CallKind::BeginEdit, id, 0.0f});
  return true;
}

bool FakeVstInstrument::endEdit(int id) {
  record({CallKind::EndEdit, id, 0.0f});
  return true;
}

bool FakeVstInstrument::sizeWindow(int width, int height) {
  record({CallKind::WindowSize, width, static_cast<float>(height)});
  return true;
}

bool FakeVstInstrument::getVendorString(char* text) {
  std::strcpy(text, "Ostrand");
  return true;
}

bool FakeVstInstrument::getHostVendorString(char* text) {
  std::strcpy(text, "korvana tests");
  return true;
}

float* FakeVstInstrument::GetCurve(int k) { return curves_[static_cast<size_t>(k >= 0 && k < 3 ? k : 3)].data(); }

void FakeVstInstrument::SetCurve(long k, const float* points) {
  // Any other k falls back to curve 3, as in GetCurve, so k = 7 fills curve 3 and writes id 262.
  const int curve = k >= 0 && k < 3 ? static_cast<int>(k) : 3;
  // The caller must supply 255 points. They are copied before the write below, so an echo target
  // that fetches the curve gets the new points.
  std::memcpy(curves_[static_cast<size_t>(curve)].data(), points, sizeof(float) * kCurvePoints);
  write(CallKind::Write, kFirstCurveId + curve, 1.0f);
}

void FakeVstInstrument::setTracking(int tracker, bool active, float position) {
  // Unlike a curve index, a tracker index out of range is ignored, not redirected to the last one.
  if (tracker < 0 || tracker >= kCurveCount) return;
  trackingActive_[static_cast<size_t>(tracker)] = active;
  trackingPosition_[static_cast<size_t>(tracker)] = position;
}

bool FakeVstInstrument::GetTrackingActif(int k) const {
  return k >= 0 && k < kCurveCount && trackingActive_[static_cast<size_t>(k)];
}

float FakeVstInstrument::GetTrackingPos(int k, long&) const {
  // The position is returned whether or not the tracker is active.
  return k >= 0 && k < kCurveCount ? trackingPosition_[static_cast<size_t>(k)] : 0.0f;
}

const FakeVstInstrument::SubBank* FakeVstInstrument::subBankAt(int64_t bank, int64_t subBank) const {
  if (bank < 0 || bank >= GetNbrFichiers()) return nullptr;
  const auto& subBanks = banks_[static_cast<size_t>(bank)].subBanks;
  if (subBank < 0 || subBank >= static_cast<int64_t>(subBanks.size())) return nullptr;
  // The pointer leads into the tree itself, so it must not be kept across changes made through
  // banks().
  return &subBanks[static_cast<size_t>(subBank)];
}

int64_t FakeVstInstrument::GetNbrBanque(int64_t bank) const {
  return bank >= 0 && bank < GetNbrFichiers() ? static_cast<int64_t>(banks_[static_cast<size_t>(bank)].subBanks.size())
                                              : 0;
}

int64_t FakeVstInstrument::GetNbrInstrument(int64_t bank, int64_t subBank) const {
  const SubBank* found = subBankAt(bank, subBank);
  return found != nullptr ? static_cast<int64_t>(found->presets.size()) : 0;
}

std::string FakeVstInstrument::LectureNomFichier(int64_t bank) const {
  return bank >= 0 && bank < GetNbrFichiers() ? banks_[static_cast<size_t>(bank)].name : std::string();
}

std::string FakeVstInstrument::LectureNomBanque(int64_t bank, int64_t subBank) const {
  const SubBank* found = subBankAt(bank, subBank);
  return found != nullptr ? found->name : std::string();
}

std::string FakeVstInstrument::LectureNomInstrument(int64_t bank, int64_t subBank, int64_t preset) const {
  const SubBank* found = subBankAt(bank, subBank);
  if (found == nullptr || preset < 0 || preset >= static_cast<int64_t>(found->presets.size())) return {};
  return found->presets[static_cast<size_t>(preset)];
}

bool FakeVstInstrument::IsBankWritable(int64_t bank) const {
  return bank >= 0 && bank < GetNbrFichiers() && banks_[static_cast<size_t>(bank)].writable;
}

bool FakeVstInstrument::SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset) {
  // A wrong bank or sub-bank counts as 0 presets, so this one test covers all three indices. In
  // the starting tree, bank 0, sub-bank 0 holds three presets: 2 is accepted and 3 refused. A
  // refusal leaves the earlier selection in place.
  if (preset < 0 || preset >= GetNbrInstrument(bank, subBank)) return false;
  bank_ = bank;
  subBank_ = subBank;
  preset_ = preset;
  return true;
}
