#pragma once
// The band-limited unit steps that the oscillators add at every discontinuity of their waveforms.
//
// A table holds a step that rises from 0 to 1 around its centre entry, sampled with `Phases`
// entries per output sample, so a discontinuity can be placed to 1/Phases of a sample. Entry i is
// the step's value (i - Centre) / Phases samples after the discontinuity. The three tables (one per
// range of sample rates) are computed once per process, on first use, as the running integral of a
// Kaiser-windowed sinc.

#include <cstdint>

class CTablesEchelon {
 public:
  struct Table {
    int64_t Phases = 0;               // entries per sample (one tick = 1/Phases sample)
    int64_t Entrees = 0;              // even
    const float* Valeurs = nullptr;
    // The same entries grouped by tick: row o holds entries o, o + Phases, o + 2 Phases ... so
    // that a correction, which reads one entry per sample, reads contiguous memory.
    const float* ParPhase = nullptr;
    int64_t Colonnes = 0;  // row length
    int64_t Centre() const { return Entrees / 2; }
    int64_t LongueurEchantillons() const { return Entrees / Phases; }
  };

  // The table for a sample rate: up to 44.1 kHz, up to 48 kHz, above.
  static const Table& PourFrequence(float fs);
};
