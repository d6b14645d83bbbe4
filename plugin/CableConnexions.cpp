/*
 * Turns cable values, levels and switch positions into connect and disconnect calls on the engine.
 * A value is first resolved by source() to an output, a bypass or the input's default;
 * GestionConnection then compares that with what the engine has connected and changes it if they
 * differ. The switch methods choose a source and go the same way, so no connection state is kept
 * here.
 */
#include "plugin/CableConnexions.h"

#include <cmath>

#include "plugin/CableTables.h"
#include "presets/Parametres.h"

namespace {

constexpr int64_t kInputSyncOsc1 = 5;
constexpr int64_t kOutputSyncOsc2 = 9;
constexpr int64_t kInputTriggerAdsr = 26;
constexpr int64_t kInputTriggerCommon = 27;
constexpr int64_t kOutputKeyboardGate = 57;
constexpr int64_t kOutputSampleHoldClock = 28;
constexpr int64_t kInputSwitchA = 44;
constexpr int64_t kInputSwitchB = 45;
constexpr int64_t kInputSwitchClock = 46;
constexpr int64_t kInputKeyboardRepeat = 69;
constexpr int64_t kOutputLfoCommonSquare = 42;

}  // namespace

int64_t CableConnexions::source(float value, int64_t input) {
  // Written as a negated comparison so that NaN is caught. Together with the next test it bounds
  // the value before the cast, which is undefined for NaN or huge numbers.
  if (!(value < static_cast<float>(CableTables::kOutputCount))) return kDefaultSource;  // NaN too
  if (value <= -3.0f) return kDefaultSource;
  const auto c = static_cast<int64_t>(value);  // toward zero
  if (c == kBypass) return kBypass;
  if (c < 0) return kDefaultSource;
  // For example, value 9 on input 5 stays 9, but on input 0 it falls back to that input's default.
  if (CableTables::isSyncOutput(c) && !CableTables::isSyncInput(input)) return kDefaultSource;
  return c;
}

void CableConnexions::GestionConnection(float value, float level, int64_t input) {
  const int64_t current = engine_.connectedOutput(input);
  if (level == 0.0f) {
    if (current >= 0) engine_.disconnect(input);
    return;
  }
  const int64_t c = source(value, input);
  if (c >= 0) {
    if (current == c) return;
    if (current >= 0) engine_.disconnect(input);
    engine_.connect(c, input);
    return;
  }
  if (c == kBypass) {
    if (current >= 0) engine_.disconnect(input);
    return;
  }
  const int64_t d = CableTables::defaultSource(input);
  // A negative default means the input stays free, so it is disconnected below and nothing
  // replaces it.
  if (current == d) return;
  if (current >= 0) engine_.disconnect(input);
  if (d >= 0) engine_.connect(d, input);
}

void CableConnexions::connectCable(int cableId, float value, float level) {
  const int64_t input = CableTables::engineInput(cableId);
  if (input >= 0) GestionConnection(value, level, input);
}

void CableConnexions::oscillator1Sync(bool on) {
  if (on) {
    connect(kInputSyncOsc1, kOutputSyncOsc2);
  } else {
    GestionConnection(static_cast<float>(kDefaultSource), kLevelOn, kInputSyncOsc1);
  }
}

void CableConnexions::envelopeTriggers(float choice, float adsrCable, float commonCable) {
  const int64_t a = source(adsrCable, kInputTriggerAdsr);
  const int64_t b = source(commonCable, kInputTriggerCommon);
  int64_t common = kOutputKeyboardGate;
  if (!(choice >= kSwitchOn)) {
    common = b >= 0 ? b : kOutputSampleHoldClock;
  }
  // A bypassed common cable leaves the sample-and-hold clock in common; this flag keeps it from
  // being connected. It also frees an ADSR input without a cable of its own, which otherwise
  // follows common.
  const bool commonFreed = !(choice >= kSwitchOn) && b == kBypass;
  if (commonFreed) {
    release(kInputTriggerCommon);
  } else {
    connect(kInputTriggerCommon, common);
  }
  if (a >= 0) {
    connect(kInputTriggerAdsr, a);
  } else if (a == kBypass || commonFreed) {
    release(kInputTriggerAdsr);
  } else {
    connect(kInputTriggerAdsr, common);
  }
}

void CableConnexions::switchClock(float cableA, float cableB, float clockCable) {
  // Reads the cable values, not the engine's connections, so the order in which the inputs are
  // updated does not matter.
  const bool patched = source(cableA, kInputSwitchA) >= 0 || source(cableB, kInputSwitchB) >= 0;
  GestionConnection(clockCable, patched ? kLevelOn : kLevelOff, kInputSwitchClock);
}

void CableConnexions::keyboardRepeat(float repeat) {
  const bool middle = repeat >= kLowerThird && repeat < kUpperThird;
  if (middle) {
    GestionConnection(static_cast<float>(kDefaultSource), kLevelOn, kInputKeyboardRepeat);
  } else {
    connect(kInputKeyboardRepeat, kOutputLfoCommonSquare);
  }
}
