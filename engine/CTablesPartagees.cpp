/*
 * Builds the tables of sines, powers, semitone ratios and tangents that the process shares.
 * Communes runs Init on its first call and afterwards only returns the outcome. Init allocates
 * every table before it fills one, and Fin both frees them and cleans up after a partial
 * allocation.
 */
#include "engine/CTablesPartagees.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>

namespace {

float* Alloue(int64_t taille) { return new (std::nothrow) float[static_cast<size_t>(taille)]; }

// With base 10, entry 0 is 10^-3 = 0.001 and entry 4096, halfway, is 10^0 = 1; 10^3 itself is not
// stored.
void RemplitExp(float* table, double base) {
  for (int64_t i = 0; i < CTablesPartagees::kTailleExp; ++i) {
    const double exposant = CTablesPartagees::kExpMin +
        (CTablesPartagees::kExpMax - CTablesPartagees::kExpMin) * static_cast<double>(i) /
            static_cast<double>(CTablesPartagees::kTailleExp);
    table[i] = static_cast<float>(std::pow(base, exposant));
  }
}

}  // namespace

int64_t CTablesPartagees::Init() {
  Fin();
  Sinus = Alloue(kTailleSinus + 1);
  Exp512 = Alloue(kTailleExp);
  Exp8 = Alloue(kTailleExp);
  Exp64 = Alloue(kTailleExp);
  Exp10 = Alloue(kTailleExp);
  Exp16 = Alloue(kTailleExp);
  DemiTons = Alloue(kTailleDemiTons);
  Tangente = Alloue(kTailleTangente);
  if (!Sinus || !Exp512 || !Exp8 || !Exp64 || !Exp10 || !Exp16 || !DemiTons || !Tangente) {
    Fin();
    return 1;
  }
  for (int64_t i = 0; i < kTailleSinus; ++i)
    Sinus[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTailleSinus));
  // The guard entry lets a reader interpolate past entry 8191 without wrapping its index.
  Sinus[kTailleSinus] = Sinus[0];
  RemplitExp(Exp512, 512.0);
  RemplitExp(Exp8, 8.0);
  RemplitExp(Exp64, 64.0);
  RemplitExp(Exp10, 10.0);
  RemplitExp(Exp16, 16.0);
  for (int64_t i = 0; i < kTailleDemiTons; ++i)
    DemiTons[i] = static_cast<float>(std::pow(2.0, static_cast<double>(i - kCentreDemiTons) / 12.0));
  // The index stops one step short of the pole at pi/2; the last entry is about 5215.
  for (int64_t i = 0; i < kTailleTangente; ++i)
    Tangente[i] = static_cast<float>(std::tan(std::numbers::pi / 2.0 * static_cast<double>(i) / kTailleTangente));
  return 0;
}

const CTablesPartagees* CTablesPartagees::Communes() {
  // Freed when the program or the plug-in's library is unloaded.
  static CTablesPartagees communes;
  // The outcome is kept, so a failed allocation is not tried again.
  static const bool pretes = communes.Init() == 0;
  return pretes ? &communes : nullptr;
}

void CTablesPartagees::Fin() {
  for (float** table : {&Sinus, &Exp512, &Exp8, &Exp64, &Exp10, &Exp16, &DemiTons, &Tangente}) {
    delete[] *table;
    *table = nullptr;
  }
}
