#pragma once
// A hand-filled signal buffer with its BufferAudio descriptor, to drive a module's input in a test,
// and a single-frequency measurement for the audio checks.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/BufferAudio.h"

struct SourceBloc {
  explicit SourceBloc(bool controle = false, bool commun = false, int64_t historique = 12,
                      int64_t bloc = Moteur::kTailleBloc)
      : echantillons(static_cast<size_t>(historique + bloc), 0.0f) {
    descripteur.Controle = controle ? 1 : 0;
    descripteur.Commun = commun ? 1 : 0;
    descripteur.Donnees = echantillons.data() + historique;
    descripteur.TailleHistorique = historique;
    descripteur.TailleBloc = bloc;
  }
  SourceBloc(const SourceBloc&) = delete;
  SourceBloc& operator=(const SourceBloc&) = delete;

  float* Bloc() { return descripteur.Donnees; }
  void Remplit(float valeur) {
    for (int64_t j = 0; j < descripteur.TailleBloc; ++j) descripteur.Donnees[j] = valeur;
  }

  std::vector<float> echantillons;
  BufferAudio descripteur;
};

// Amplitude of the component at `frequence` (Goertzel over the whole signal, rectangular window:
// exact when the frequency falls on a bin, i.e. a whole number of cycles fits the signal).
inline double AmplitudeA(const std::vector<float>& signal, double frequence, double fs) {
  const double w = 2.0 * std::numbers::pi * frequence / fs;
  double re = 0.0, im = 0.0;
  for (size_t n = 0; n < signal.size(); ++n) {
    re += signal[n] * std::cos(w * static_cast<double>(n));
    im -= signal[n] * std::sin(w * static_cast<double>(n));
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(signal.size());
}
