#include "engine/CFiltreSurEchantillonnage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/SourceBloc.h"

namespace {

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

TEST(CFiltreSurEchantillonnage, InterpolatorUsesEveryTapOnBothPhases) {
  Filtre f;
  ASSERT_EQ(f.Init(), 0);
  float a = 0.0f, b = 0.0f;
  for (int i = 0; i < 100; ++i) f.Interpole(1.0f, a, b);
  // A constant input reaches twice each phase's sum only when all 33 taps of each phase count.
  EXPECT_NEAR(a, 2.0 * kSommePhase, 1e-6);
  EXPECT_NEAR(b, 2.0 * kSommePhase, 1e-6);
}

TEST(CFiltreSurEchantillonnage, InterpolatedSineHasNoImage) {
  constexpr double fs = 44100.0;
  constexpr double frequence = 1000.0;
  Filtre f;
  ASSERT_EQ(f.Init(), 0);
  std::vector<float> double_;
  for (int n = 0; n < 4410 + 100; ++n) {
    float a = 0.0f, b = 0.0f;
    f.Interpole(static_cast<float>(std::sin(2.0 * std::numbers::pi * frequence * n / fs)), a, b);
    if (n >= 100) {
      double_.push_back(a);
      double_.push_back(b);
    }
  }
  EXPECT_NEAR(AmplitudeA(double_, frequence, 2.0 * fs), kGainContinu, 0.01);
  EXPECT_LT(AmplitudeA(double_, fs - frequence, 2.0 * fs), 1e-4);
}

TEST(CFiltreSurEchantillonnage, DecimatorRemovesWhatWouldFold) {
  constexpr double fsDouble = 88200.0;
  Filtre f;
  ASSERT_EQ(f.Init(), 0);
  std::vector<float> sortie;
  for (int n = 0; n < 4410 + 100; ++n) {
    auto x = [](int m, double frequence) {
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * frequence * m / fsDouble));
    };
    // 5 kHz kept; 30 kHz would fold onto 14.1 kHz.
    const float y = f.Decime(x(2 * n, 5000.0) + x(2 * n, 30000.0), x(2 * n + 1, 5000.0) + x(2 * n + 1, 30000.0));
    if (n >= 100) sortie.push_back(y);
  }
  EXPECT_NEAR(AmplitudeA(sortie, 5000.0, 44100.0), kGainContinu, 0.01);
  EXPECT_LT(AmplitudeA(sortie, 14100.0, 44100.0), 1.5e-4);
}

TEST(CFiltreSurEchantillonnage, EffaceForgetsThePast) {
  Filtre f;
  ASSERT_EQ(f.Init(), 0);
  EXPECT_NE(f.Decime(1.0f, 1.0f), 0.0f);
  f.Efface();
  EXPECT_EQ(f.Decime(0.0f, 0.0f), 0.0f);
}

}  // namespace
