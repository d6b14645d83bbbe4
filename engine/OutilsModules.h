#pragma once
// Small rules shared by the engine modules: smoothing coefficients and voice addressing.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/BufferAudio.h"

namespace OutilsModules {

// One-pole coefficient for a time constant in milliseconds: 1 - exp(-1/(t*fs/1000)).
// A time of 0 or below (or not finite) means no smoothing: the coefficient is 1.
inline float CoefficientMs(float tempsMs, float fs) {
  const double echantillons = static_cast<double>(tempsMs) * static_cast<double>(fs) / 1000.0;
  if (!(echantillons > 0.0) || !std::isfinite(echantillons)) return 1.0f;
  return static_cast<float>(1.0 - std::exp(-1.0 / echantillons));
}

// The same for the modules whose times count in units of 10 ms.
inline float CoefficientDizainesMs(float tempsDizainesMs, float fs) {
  return CoefficientMs(tempsDizainesMs * 10.0f, fs);
}

// A voice number from a message, kept inside the voice arrays.
inline int64_t VoixValide(int64_t voix) { return std::clamp<int64_t>(voix, 0, Moteur::kNbVoixMax - 1); }

// A requested voice count, kept inside 0..32 (negative counts mean none).
inline int64_t NbVoixValide(int64_t nbVoix) { return std::clamp<int64_t>(nbVoix, 0, Moteur::kNbVoixMax); }

// A sample rate from a message: anything not strictly positive and finite is taken as 44100 Hz.
inline float FrequenceValide(float fs) { return (fs > 0.0f && std::isfinite(fs)) ? fs : 44100.0f; }

}  // namespace OutilsModules
