#include "engine/CFiltreSurEchantillonnage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "support/SourceBloc.h"

namespace c_filtre_sur_echantillonnage_test {

using Filtre = CFiltreSurEchantillonnage;
constexpr double kGainContinu = 1.00632;  // the whole response's sum
constexpr double kSommePhase = 0.50316;

// Magnitude in dB relative to the DC gain, at f cycles per sample of the doubled rate.
double ReponseDb(double f) {
  const auto& h = Filtre::Coefficients();
  double re = 0.0, im = 0.0;
  for (size_t n = 0; n < h.size(); ++n) {
    re += h[n] * std::cos(2.0 * std::numbers::pi * f * static_cast<double>(n));
    im -= h[n] * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(n));
  }
  return 20.0 * std::log10(std::hypot(re, im) / kGainContinu);
}

TEST(CFiltreSurEchantillonnage, ResponseIsSymmetricWithEqualPhases) {
  const auto& h = Filtre::Coefficients();
  ASSERT_EQ(h.size(), 66u);
  double paire = 0.0, impaire = 0.0;
  for (size_t i = 0; i < h.size(); ++i) {
    EXPECT_DOUBLE_EQ(h[i], h[h.size() - 1 - i]) << i;
    (i % 2 == 0 ? paire : impaire) += h[i];
  }
  EXPECT_NEAR(paire, kSommePhase, 1e-5);
  EXPECT_NEAR(impaire, kSommePhase, 1e-5);
}

TEST(CFiltreSurEchantillonnage, MagnitudeMeetsTheTemplate) {
  double pireBandePassante = 0.0;
  for (double f = 0.0; f <= 0.17; f += 0.0005) pireBandePassante = std::max(pireBandePassante, std::fabs(ReponseDb(f)));
  EXPECT_LT(pireBandePassante, 0.05);
  EXPECT_NEAR(ReponseDb(0.204), -0.55, 0.45);
  EXPECT_NEAR(ReponseDb(0.227), -12.5, 2.0);
  double pireCoupure = -1000.0;
  for (double f = 0.25; f <= 0.5; f += 0.0002) pireCoupure = std::max(pireCoupure, ReponseDb(f));
  EXPECT_LT(pireCoupure, -78.0);
}

// Feeds `x` to an interpolator in blocks of `n`; returns the doubled-rate signal in time order.
std::vector<float> Interpole(Filtre& f, const std::vector<float>& x, int64_t n = Moteur::kTailleBloc) {
  std::vector<float> r;
  float a[Filtre::kBlocMax], b[Filtre::kBlocMax];
  for (size_t debut = 0; debut < x.size(); debut += static_cast<size_t>(n)) {
    const int64_t m = std::min<int64_t>(n, static_cast<int64_t>(x.size() - debut));
    f.Interpole(x.data() + debut, a, b, m);
    for (int64_t j = 0; j < m; ++j) {
      r.push_back(a[j]);
      r.push_back(b[j]);
    }
  }
  return r;
}

// Feeds the doubled-rate signal `x` (pairs in time order) to a decimator in blocks of `n` pairs.
std::vector<float> Decime(Filtre& f, const std::vector<float>& x, int64_t n = Moteur::kTailleBloc) {
  std::vector<float> r;
  float premiers[Filtre::kBlocMax], seconds[Filtre::kBlocMax], y[Filtre::kBlocMax];
  const size_t paires = x.size() / 2;
  for (size_t debut = 0; debut < paires; debut += static_cast<size_t>(n)) {
    const int64_t m = std::min<int64_t>(n, static_cast<int64_t>(paires - debut));
    for (int64_t j = 0; j < m; ++j) {
      premiers[j] = x[2 * (debut + static_cast<size_t>(j))];
      seconds[j] = x[2 * (debut + static_cast<size_t>(j)) + 1];
    }
    f.Decime(premiers, seconds, y, m);
    r.insert(r.end(), y, y + m);
  }
  return r;
}

TEST(CFiltreSurEchantillonnage, InterpolatorUsesEveryTapOnBothPhases) {
  Filtre f;
  const std::vector<float> y = Interpole(f, std::vector<float>(100, 1.0f));
  // A constant input reaches twice each phase's sum only when all 33 taps of each phase count.
  EXPECT_NEAR(y[y.size() - 2], 2.0 * kSommePhase, 1e-6);
  EXPECT_NEAR(y.back(), 2.0 * kSommePhase, 1e-6);
}

// The direct form in double precision, one sample at a time, over the whole response: what the
// polyphase single-precision blocks must reproduce, whatever the block length.
TEST(CFiltreSurEchantillonnage, MatchesTheDirectFormInDoublePrecision) {
  const auto& h = Filtre::Coefficients();
  constexpr size_t kN = 600;
  std::vector<float> x(kN);
  uint32_t etat = 12345;
  for (float& v : x) {
    etat = etat * 1664525u + 1013904223u;
    v = static_cast<float>(etat >> 8) / 8388608.0f - 1.0f;
  }
  // Interpolator: the input zero-stuffed to the doubled rate, filtered, times 2.
  std::vector<double> bourre(2 * kN, 0.0);
  for (size_t n = 0; n < kN; ++n) bourre[2 * n + 1] = x[n];
  std::vector<double> interpole(2 * kN, 0.0), decime(kN / 2, 0.0);
  for (size_t m = 0; m < 2 * kN; ++m)
    for (size_t d = 0; d < h.size() && d <= m; ++d) interpole[m] += 2.0 * h[d] * bourre[m - d];
  // Decimator: the same values taken as a doubled-rate input, filtered, every second value kept.
  for (size_t n = 0; n < kN / 2; ++n)
    for (size_t d = 0; d < h.size() && d <= 2 * n + 1; ++d) decime[n] += h[d] * x[2 * n + 1 - d];
  for (int64_t bloc : {1, 7, 44, 64}) {
    SCOPED_TRACE(bloc);
    Filtre interpolateur, decimateur;
    const std::vector<float> i = Interpole(interpolateur, x, bloc);
    const std::vector<float> d = Decime(decimateur, x, bloc);
    double pire = 0.0;
    for (size_t m = 0; m < i.size(); ++m) pire = std::max(pire, std::fabs(i[m] - interpole[m]));
    ASSERT_EQ(d.size(), decime.size());
    for (size_t n = 0; n < d.size(); ++n) pire = std::max(pire, std::fabs(d[n] - decime[n]));
    EXPECT_LT(pire, 1e-6);
  }
}

TEST(CFiltreSurEchantillonnage, InterpolatedSineHasNoImage) {
  constexpr double fs = 44100.0;
  constexpr double frequence = 1000.0;
  Filtre f;
  std::vector<float> x;
  for (int n = 0; n < 4410 + 100; ++n) x.push_back(static_cast<float>(std::sin(2.0 * std::numbers::pi * frequence * n / fs)));
  std::vector<float> double_ = Interpole(f, x);
  double_.erase(double_.begin(), double_.begin() + 200);
  EXPECT_NEAR(AmplitudeA(double_, frequence, 2.0 * fs), kGainContinu, 0.01);
  EXPECT_LT(AmplitudeA(double_, fs - frequence, 2.0 * fs), 1e-4);
}

TEST(CFiltreSurEchantillonnage, DecimatorRemovesWhatWouldFold) {
  constexpr double fsDouble = 88200.0;
  auto x = [](int m, double frequence) {
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * frequence * m / fsDouble));
  };
  std::vector<float> entree;
  // 5 kHz kept; 30 kHz would fold onto 14.1 kHz.
  for (int m = 0; m < 2 * (4410 + 100); ++m) entree.push_back(x(m, 5000.0) + x(m, 30000.0));
  Filtre f;
  std::vector<float> sortie = Decime(f, entree);
  sortie.erase(sortie.begin(), sortie.begin() + 100);
  EXPECT_NEAR(AmplitudeA(sortie, 5000.0, 44100.0), kGainContinu, 0.01);
  EXPECT_LT(AmplitudeA(sortie, 14100.0, 44100.0), 1.5e-4);
}

TEST(CFiltreSurEchantillonnage, EffaceForgetsThePast) {
  Filtre f;
  EXPECT_NE(Decime(f, {1.0f, 1.0f})[0], 0.0f);
  EXPECT_NE(Interpole(f, {1.0f})[1], 0.0f);
  f.Efface();
  EXPECT_EQ(Decime(f, {0.0f, 0.0f})[0], 0.0f);
  EXPECT_EQ(Interpole(f, {0.0f}), (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace c_filtre_sur_echantillonnage_test
