#pragma once
// The last safety stage of the output: no programme, however loud, hands the host more than
// ±kPlafond (+12 dBFS), a level past which speakers and ears are at risk. Samples up to the knee
// (+6 dBFS) pass unchanged, bit for bit; above it the curve leaves the straight line with the same
// value and slope and bends towards the ceiling, which it never passes.

#include <cstdint>

class CPlafond {
 public:
  static constexpr float kCoude = 1.99526231f;  // +6 dBFS
  static constexpr float kPlafond = 4.0f;

  // One sample through the curve. Not a number stays not a number: the output stage zeroes such
  // blocks before this stage.
  static float Applique(float x);
  // Every sample of a block, in place.
  static void Traitement(float* bloc, int64_t nombre);
};
