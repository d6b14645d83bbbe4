#pragma once
// What every voice of the filter shares, whichever family renders it: the rate and its derived
// values, the glide coefficients, the lookup tables and the chaotic generator that drives both the
// drift and the ladder's noise kick.

#include <cstdint>

#include "engine/CTableInterpolee.h"
#include "engine/OutilsModules.h"

struct ContexteFiltre {
  static constexpr float kPi = 3.1415927f;
  static constexpr float kCoupureMin = 30.0f;           // Hz
  static constexpr float kRapportCoupureMax = 0.45f;    // of fs
  static constexpr float kTempsGlissementCoupureMs = 5.0f;
  static constexpr float kTempsGlissementCoefficientsMs = 0.3f;
  static constexpr float kTempsResonanceMs = 0.5f;      // resonance, peak follower and correction
  static constexpr double kChaosMin = 1e-6;
  static constexpr double kChaosMax = 0.999999;

  float fs = 44100.0f;
  float fmax = kRapportCoupureMax * 44100.0f;
  float cCoupure = 1.0f;
  float cCoefficients = 1.0f;
  float cResonance = 1.0f;
  double chaos = 0.1;
  CTableInterpolee Puissance512;
  CTableInterpolee Tan;

  void FixeFrequence(float frequence) {
    fs = frequence;
    fmax = kRapportCoupureMax * fs;
    cCoupure = OutilsModules::CoefficientMs(kTempsGlissementCoupureMs, fs);
    cCoefficients = OutilsModules::CoefficientMs(kTempsGlissementCoefficientsMs, fs);
    cResonance = OutilsModules::CoefficientMs(kTempsResonanceMs, fs);
  }

  // The analog frequency whose bilinear image is `coupure`: fs/pi * tan(pi * coupure / fs), in
  // two halves for a caller that reads the tangents of many cutoffs at once.
  double TransformationFrequence(float coupure) const { return FrequenceAnalogique(Tan.Valeur(ArgumentTan(coupure))); }
  float ArgumentTan(float coupure) const { return kPi * coupure / fs; }
  double FrequenceAnalogique(float tangente) const { return static_cast<double>(fs) / kPi * tangente; }

  // One step of the logistic map, kept strictly inside (0, 1) so that it never locks at 0.
  double PasChaotique(double r) {
    chaos = 4.0 * r * chaos * (1.0 - chaos);
    if (chaos <= 0.0) chaos = kChaosMin;
    if (chaos >= 1.0) chaos = kChaosMax;
    return chaos;
  }
};
