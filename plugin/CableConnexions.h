#pragma once
// Keeps the engine's patch table in line with the cable parameters: one engine input at a time
// from a cable value and its level knob, and the connections that switches make without a cable.

#include <cstdint>

#include "plugin/EngineAccess.h"
#include "presets/Parametres.h"

class CableConnexions {
 public:
  static constexpr int64_t kDefaultSource = Parametres::kCableDefaultSource;  // the value stored for "no cable"
  static constexpr int64_t kBypass = Parametres::kCableBypass;  // no cable and the default connection removed

  explicit CableConnexions(EngineAccess& engine) : engine_(engine) {}

  // The cable a value names for `input`: an output id 0..62, kBypass, or kDefaultSource for every
  // other value (other negatives, NaN, ids past the last output, and a sync output offered to an
  // input that is not a sync input).
  static int64_t source(float value, int64_t input);

  // Brings engine input `input` in line with cable value `value` gated by `level` (0.0 exactly
  // keeps it unconnected). Frees before every new connection; touches nothing already right.
  void GestionConnection(float value, float level, int64_t input);

  // Cable parameter `cableId` on its own engine input.
  void connectCable(int cableId, float value, float level);

  // Oscillator 1's sync input follows oscillator 2's sync signal while the switch is on.
  void oscillator1Sync(bool on);
  // The common and the ADSR trigger inputs, from the trigger choice switch and the two cables.
  void envelopeTriggers(float choice, float adsrCable, float commonCable);
  // The electronic switch's clock is patched only while input A or B carries a cable.
  void switchClock(float cableA, float cableB, float clockCable);
  // The keyboard repeat clock runs from the LFO's common square in the two outer positions.
  void keyboardRepeat(float repeat);

 private:
  void connect(int64_t input, int64_t output) { GestionConnection(static_cast<float>(output), kLevelOn, input); }
  void release(int64_t input) { GestionConnection(static_cast<float>(kDefaultSource), kLevelOff, input); }

  static constexpr float kLevelOn = 1.0f;
  static constexpr float kLevelOff = 0.0f;

  EngineAccess& engine_;
};
