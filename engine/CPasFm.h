#pragma once
// Per sample of an oscillator chunk under audio-rate FM, from the history before the chunk on
// (Indice): the pitch and every value the oscillator's sample step derives from it, worked out
// for the whole chunk at once with the widest vectors the processor has. Each value is computed
// with the same operations in the same order as the oscillator's scalar code (no fused
// multiply-add), so a sample reads exactly what it would have computed itself.

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/TableExp.h"

class CPasFm {
 public:
  static constexpr int64_t kHistoriqueMax = 16;  // above every step table's quarter plus one
  static constexpr int64_t kEntrees = kHistoriqueMax + Moteur::kTailleBloc;
  static_assert(kEntrees <= TableExp::kSerieMax);
  static constexpr int64_t Indice(int64_t s) { return s + kHistoriqueMax; }  // of a chunk sample

  static constexpr float kFrequenceMin = 0.0107f;
  static constexpr float kFrequenceMax = 20000.0f;
  static float BorneFrequence(float f) {
    if (!(f > kFrequenceMin)) return kFrequenceMin;  // also a frequency that is not a number
    return std::min(f, kFrequenceMax);
  }

  // What the values follow from besides the pitch.
  struct Reglages {
    float frequenceBase = 1.0f;
    float fs = 44100.0f;
    float entreesSinus = 0.0f;      // entries of the sine table
    double topsParSeconde = 0.0;
    double phases = 0.0;            // ticks per sample
  };

  // The entries from `premier` on: pitch, period and sine step from the modulation (exponents of
  // the table, entry `premier` reading modulation[premier]); with `enTops`, also what the waveform
  // needs (period in ticks, phase step and the loop threshold). Forgets the width's values.
  void Prepare(const TableExp& puissance, const float* modulation, int64_t premier, const Reglages& r, bool enTops);
  // The entries from `premier` up to the first prepared one, with what the waveform needs (and the
  // width's values if they are there), in front of those already prepared: the history, once a
  // regenerated stretch reaches back into it.
  void PrepareAvant(const TableExp& puissance, const float* modulation, int64_t premier, const Reglages& r);
  // The width's values (ticks of the high part, threshold of the width edge) for `largeur` over
  // the prepared entries, unless they are there already.
  void PrepareLargeur(float largeur);

  std::array<float, kEntrees> frequence{};
  std::array<float, kEntrees> periode{};
  std::array<float, kEntrees> incrementSinus{};
  std::array<double, kEntrees> topsPeriode{};
  std::array<double, kEntrees> phaseParTop{};
  std::array<double, kEntrees> increment{};      // phase step per sample
  std::array<double, kEntrees> seuilBoucle{};    // phase at which the saw wraps
  std::array<double, kEntrees> topsLargeur{};    // ticks of the high part, a whole number
  std::array<double, kEntrees> seuilLargeur{};   // phase at which the square falls

 private:
  int64_t m_premier = kEntrees;  // the first prepared entry
  bool m_largeurPrete = false;   // the width's values are there ...
  float m_largeur = 0.0f;        // ... for this width
};
