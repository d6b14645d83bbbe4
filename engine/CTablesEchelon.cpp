#include "engine/CTablesEchelon.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Gabarit {
  int64_t phases;
  int64_t entrees;
  double coupure;  // fraction of the sample rate
};

// Up to 48 kHz the pass band reaches close to the Nyquist frequency; above, the short step leaves
// room for a wide transition band that still ends well before the rate's half.
constexpr std::array<Gabarit, 3> kGabarits{{
    {512, 16384, 0.46},
    {1024, 34950, 0.46},
    {2048, 40400, 0.30},
}};
constexpr float kLimite44k = 44100.0f;
constexpr float kLimite48k = 48000.0f;
// Kaiser window shape: side lobes of the windowed sinc about 75 dB down.
constexpr double kBetaKaiser = 7.2;

struct TableCalculee {
  std::vector<float> valeurs;
  std::vector<float> parPhase;
  CTablesEchelon::Table table;
};

double FenetreKaiser(double t, double demiLongueur) {
  const double r = t / demiLongueur;
  if (r <= -1.0 || r >= 1.0) return 0.0;
  return std::cyl_bessel_i(0.0, kBetaKaiser * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, kBetaKaiser);
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double a = std::numbers::pi * x;
  return std::sin(a) / a;
}

// Running integral of the windowed sinc, scaled so that the step ends exactly at 1.
TableCalculee Calcule(const Gabarit& g) {
  TableCalculee r;
  r.valeurs.resize(static_cast<size_t>(g.entrees));
  const int64_t centre = g.entrees / 2;
  const double demiLongueur = static_cast<double>(centre) / static_cast<double>(g.phases);
  std::vector<double> noyau(static_cast<size_t>(g.entrees));
  double somme = 0.0;
  for (int64_t i = 0; i < g.entrees; ++i) {
    // Each entry integrates the kernel over the tick that ends at its own time.
    const double t = (static_cast<double>(i - centre) - 0.5) / static_cast<double>(g.phases);
    noyau[static_cast<size_t>(i)] = 2.0 * g.coupure * Sinc(2.0 * g.coupure * t) * FenetreKaiser(t, demiLongueur);
    somme += noyau[static_cast<size_t>(i)];
  }
  double cumul = 0.0;
  for (int64_t i = 0; i < g.entrees; ++i) {
    cumul += noyau[static_cast<size_t>(i)];
    r.valeurs[static_cast<size_t>(i)] = static_cast<float>(cumul / somme);
  }
  const int64_t colonnes = (g.entrees + g.phases - 1) / g.phases;
  r.parPhase.assign(static_cast<size_t>(g.phases * colonnes), 1.0f);
  for (int64_t i = 0; i < g.entrees; ++i)
    r.parPhase[static_cast<size_t>((i % g.phases) * colonnes + i / g.phases)] = r.valeurs[static_cast<size_t>(i)];
  r.table.Phases = g.phases;
  r.table.Entrees = g.entrees;
  r.table.Valeurs = r.valeurs.data();
  r.table.ParPhase = r.parPhase.data();
  r.table.Colonnes = colonnes;
  return r;
}

const std::array<TableCalculee, 3>& Tables() {
  static const std::array<TableCalculee, 3> tables{Calcule(kGabarits[0]), Calcule(kGabarits[1]),
                                                   Calcule(kGabarits[2])};
  return tables;
}

}  // namespace

const CTablesEchelon::Table& CTablesEchelon::PourFrequence(float fs) {
  const auto& tables = Tables();
  if (!(fs > kLimite44k)) return tables[0].table;
  if (fs <= kLimite48k) return tables[1].table;
  return tables[2].table;
}
