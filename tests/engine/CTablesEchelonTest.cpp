/*
 * Checks the three step tables used for different ranges of sample rates: their size, shape,
 * layout and bandwidth. A table holds a band-limited step from 0 to 1 with Phases entries to one
 * sample period, plus a copy of the same values ordered by phase. The parameterised tests fetch
 * the table for each rate through PourFrequence, and ReponseDb differentiates it to measure its
 * spectrum.
 */
#include "engine/CTablesEchelon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace c_tables_echelon_test {

// entrees / phases is the length of the step in sample periods: 16384 / 512 = 32 for the first
// table.
struct CasTable {
  float fs;
  int64_t phases;
  int64_t entrees;
  double finBandePassante;  // fraction of fs up to which the step passes unchanged
  double debutBandeCoupee;  // fraction of fs from which it is suppressed
};

// Response of the step's derivative (the kernel) at a frequency given as a fraction of the rate.
double ReponseDb(const CTablesEchelon::Table& t, double frequenceRelative) {
  std::complex<double> somme = 0.0;
  // Starting from 0 makes the first entry count as an increment. At frequency 0 the increments
  // then add up to the last entry, which is 1, hence 0 dB.
  double precedent = 0.0;
  for (int64_t i = 0; i < t.Entrees; ++i) {
    const double noyau = t.Valeurs[i] - precedent;
    precedent = t.Valeurs[i];
    // i / Phases is the time in sample periods, so the frequency is a fraction of the sample rate.
    const double angle = -2.0 * std::numbers::pi * frequenceRelative * static_cast<double>(i) / static_cast<double>(t.Phases);
    somme += noyau * std::polar(1.0, angle);
  }
  return 20.0 * std::log10(std::abs(somme));
}

class CTablesEchelonTest : public ::testing::TestWithParam<CasTable> {};

TEST_P(CTablesEchelonTest, ChoixSelonLaFrequence) {
  const CasTable& c = GetParam();
  const CTablesEchelon::Table& t = CTablesEchelon::PourFrequence(c.fs);
  EXPECT_EQ(t.Phases, c.phases);
  EXPECT_EQ(t.Entrees, c.entrees);
  EXPECT_EQ(t.Centre(), c.entrees / 2);
}

TEST_P(CTablesEchelonTest, MarcheUnitaireQuiMonteUneSeuleFois) {
  const CTablesEchelon::Table& t = CTablesEchelon::PourFrequence(GetParam().fs);
  EXPECT_NEAR(t.Valeurs[0], 0.0, 1e-4);
  EXPECT_NEAR(t.Valeurs[t.Entrees - 1], 1.0, 1e-6);
  EXPECT_NEAR(t.Valeurs[t.Centre()], 0.5, 0.01);
  int64_t passages = 0;
  float mini = 1.0f, maxi = 0.0f;
  for (int64_t i = 1; i < t.Entrees; ++i) {
    // Counts changes of side in both directions; ringing strong enough to cross 0.5 again would
    // raise the count above 1.
    if ((t.Valeurs[i - 1] < 0.5f) != (t.Valeurs[i] < 0.5f)) ++passages;
    mini = std::min(mini, t.Valeurs[i]);
    maxi = std::max(maxi, t.Valeurs[i]);
  }
  EXPECT_EQ(passages, 1);
  // Ringing stays small on both sides.
  EXPECT_GT(mini, -0.1f);
  EXPECT_LT(maxi, 1.1f);
}

TEST_P(CTablesEchelonTest, RangementParPhaseIdentique) {
  const CTablesEchelon::Table& t = CTablesEchelon::PourFrequence(GetParam().fs);
  // Entries one sample period apart become neighbours in a row. In the 1024-phase table, entry
  // 34949 sits in row 133, column 34, so a row needs 35 columns although the last one is only
  // partly filled.
  for (int64_t i = 0; i < t.Entrees; ++i)
    ASSERT_EQ(t.ParPhase[(i % t.Phases) * t.Colonnes + i / t.Phases], t.Valeurs[i]) << i;
}

TEST_P(CTablesEchelonTest, BandeLimitee) {
  const CasTable& c = GetParam();
  const CTablesEchelon::Table& t = CTablesEchelon::PourFrequence(c.fs);
  for (double f = 0.0; f <= c.finBandePassante; f += 0.025) EXPECT_NEAR(ReponseDb(t, f), 0.0, 0.2) << f;
  // Whatever remains above half the rate folds back when sampled: 0.54 would return as 0.46. The
  // scan goes on to three times the rate to cover the higher images too.
  for (double f = c.debutBandeCoupee; f <= 3.0; f += 0.0125) EXPECT_LT(ReponseDb(t, f), -70.0) << f;
}

// The cast to int keeps the decimal point out of the test names, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(TroisTables, CTablesEchelonTest,
                         ::testing::Values(CasTable{44100.0f, 512, 16384, 0.38, 0.54},
                                           CasTable{48000.0f, 1024, 34950, 0.38, 0.54},
                                           CasTable{96000.0f, 2048, 40400, 0.2, 0.42}),
                         [](const auto& cas) { return "Fs" + std::to_string(static_cast<int>(cas.param.fs)); });

TEST(CTablesEchelonChoix, LimitesDesPlages) {
  EXPECT_EQ(CTablesEchelon::PourFrequence(22050.0f).Phases, 512);
  EXPECT_EQ(CTablesEchelon::PourFrequence(44100.0f).Phases, 512);
  // Each limit belongs to the lower range, so a single hertz above 44100 already selects the next
  // table.
  EXPECT_EQ(CTablesEchelon::PourFrequence(44101.0f).Phases, 1024);
  EXPECT_EQ(CTablesEchelon::PourFrequence(48000.0f).Phases, 1024);
  EXPECT_EQ(CTablesEchelon::PourFrequence(48001.0f).Phases, 2048);
  EXPECT_EQ(CTablesEchelon::PourFrequence(192000.0f).Phases, 2048);
}

}  // namespace c_tables_echelon_test
