/*
 * Checks a ladder low-pass voice against a closed-form response, then at its extremes:
 * self-oscillation, the starting kick, the cutoff limits, FM glides, a runaway and the decay to
 * silence. Banc holds the voice together with its context and block buffers. Demarre has to run
 * first, because it stores the base cutoff and loop gain that Rend hands to the filter with each
 * block. The voice keeps its state from one Rend to the next, so a second call continues the same
 * sound.
 */
#include "engine/CPasseBasEchelle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "support/SourceBloc.h"

namespace c_passe_bas_echelle_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr double kPi = std::numbers::pi;

double Db(double rapport) { return 20.0 * std::log10(rapport); }

// Four bilinear one-pole stages in a loop of gain k, times the output gain 2.
double ReponseEchelle(double coupure, double k, double frequence, double fs) {
  // The tangent places the digital cutoff exactly on `coupure` despite the frequency warping of
  // the bilinear transform. There each stage equals 1/(1+j), so four of them give -1/4.
  const double a = 2.0 * std::tan(kPi * coupure / fs);
  const std::complex<double> zInv = std::polar(1.0, -2.0 * kPi * frequence / fs);
  const std::complex<double> etage = a * (1.0 + zInv) / ((a + 2.0) + (a - 2.0) * zInv);
  const std::complex<double> boucle = std::pow(etage, 4);
  // At the cutoff this is 2 × 0.25 / (1 - k/4): a gain of 2 for k = 3, and a zero denominator for
  // k = 4, where the loop oscillates by itself.
  return std::abs(2.0 * boucle / (1.0 + k * boucle));
}

// One ladder voice driven the way the filter drives it: started at a cutoff, then fed blocks with
// a block-rate FM value.
struct Banc {
  explicit Banc(float frequence = 44100.0f) : fs(frequence), fm(kBloc, 0.0f), tangentes(kBloc) {
    contexte.FixeFrequence(fs);
    // The FM value is an exponent of 512 = 2^9, so a step of 1/9 is one octave. Table range and FM
    // scaling in the glide test both depend on this base.
    EXPECT_EQ(contexte.Puissance512.Init(GroupeTable{}, [](double x) { return std::pow(512.0, x); }, -3.0f, 3.0f), 0);
    EXPECT_EQ(contexte.Tan.Init(GroupeTable{}, [](double x) { return std::tan(x); }, 0.0f,
                                std::numbers::pi_v<float> / 2.0f), 0);
  }

  void Demarre(float coupure, float resonance) {
    base = coupure;
    kCible = CPasseBasEchelle::ResonanceCible(resonance);
    // Only a loop gain above the threshold gets a kick: resonance 20 does and 19 does not. Without
    // it a silent input leaves the output at exact zeros, so an oscillation would have nothing to
    // grow from.
    if (kCible > CPasseBasEchelle::kSeuilKick) echelle.ArmeKick(coupure, contexte, kBloc);
    echelle.Redemarre(coupure, kCible, contexte, kBloc);
  }

  std::vector<float> Rend(const std::vector<float>& entree) {
    std::vector<float> sortie(entree.size());
    std::vector<float> bloc(kBloc);
    // Only whole blocks are rendered. With 44-sample blocks, an input of 100 samples yields 88
    // filtered ones and leaves the last 12 at zero, so callers pass multiples of kBloc.
    for (size_t debut = 0; debut + kBloc <= entree.size(); debut += kBloc) {
      std::copy_n(entree.begin() + static_cast<long>(debut), kBloc, bloc.begin());
      echelle.FiltreBloc(bloc.data(), fm.data(), true, base, kCible, tangentes.data(), sortie.data() + debut, kBloc,
                         contexte);
      echelle.EffaceEtatsInfimes();
    }
    return sortie;
  }

  std::vector<float> Sinus(double frequence, double amplitude, double secondes) const {
    // The division comes first to round down to whole blocks: 1.6 s at 44.1 kHz is 70560 samples,
    // which becomes 1603 × 44 = 70532.
    const auto n = static_cast<size_t>(secondes * fs) / kBloc * kBloc;
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
      s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequence * static_cast<double>(i) / fs));
    return s;
  }

  // Gain at `frequence` over one second, after half a second to settle.
  double Gain(double frequence, double amplitude) {
    // 1.6 s rather than 1.5 leaves room for that rounding. The window of one second holds a whole
    // number of periods of any integer frequency.
    const std::vector<float> sortie = Rend(Sinus(frequence, amplitude, 1.6));
    const auto debut = static_cast<long>(fs / 2);
    return AmplitudeA(std::vector<float>(sortie.begin() + debut, sortie.begin() + debut + static_cast<long>(fs)),
                      frequence, fs) / amplitude;
  }

  float fs;
  ContexteFiltre contexte;
  CPasseBasEchelle echelle;
  std::vector<float> fm;
  std::vector<float> tangentes;
  float base = 0.0f;
  float kCible = 0.0f;
};

// The model is linear, hence the small input of 0.05. Resonance 18 means k = 3.6, which also
// lowers the gain far below the cutoff from 2 to 2 / 4.6 = 0.43.
TEST(CPasseBasEchelle, FollowsItsTransferFunctionAtLowAndHighResonance) {
  struct Point {
    double frequence;
    double tolerance;
  };
  const Point points[] = {{100.0, 0.3}, {1000.0, 0.3}, {4000.0, 1.0}};
  for (float fs : {44100.0f, 96000.0f}) {
    for (float resonance : {0.0f, 18.0f}) {
      for (const Point& point : points) {
        Banc banc(fs);
        banc.Demarre(1000.0f, resonance);
        EXPECT_NEAR(Db(banc.Gain(point.frequence, 0.05)),
                    Db(ReponseEchelle(1000.0, 0.2 * resonance, point.frequence, fs)), point.tolerance)
            << fs << " resonance " << resonance << " at " << point.frequence;
      }
    }
  }
}

// At DC every stage passes 1 and k is 0, which leaves just the output gain of 2. 20 Hz lies far
// enough below 5 kHz to stand for DC.
TEST(CPasseBasEchelle, ZeroResonanceHasGainTwoAtLowFrequencies) {
  Banc banc;
  banc.Demarre(5000.0f, 0.0f);
  EXPECT_NEAR(banc.Gain(20.0, 0.1), 2.0, 0.01);
}

// Upward zero crossings per second over a stretch of signal.
double FrequenceParPassages(const std::vector<float>& s, size_t debut, size_t fin, double fs) {
  size_t premier = 0, dernier = 0, nb = 0;
  for (size_t i = debut + 1; i < fin; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      if (nb == 0) premier = i;
      dernier = i;
      ++nb;
    }
  }
  if (nb < 2) return 0.0;
  return static_cast<double>(nb - 1) * fs / static_cast<double>(dernier - premier);
}

double Efficace(const std::vector<float>& s, size_t debut, size_t fin) {
  double somme = 0.0;
  for (size_t i = debut; i < fin; ++i) somme += static_cast<double>(s[i]) * s[i];
  return std::sqrt(somme / static_cast<double>(fin - debut));
}

TEST(CPasseBasEchelle, FullResonanceOscillatesSteadilyAtTheCutoffWithoutInputFor30Seconds) {
  Banc banc;
  banc.Demarre(1000.0f, 20.0f);
  const size_t seconde = 44100;
  // The extra block makes the signal cover the full 30 seconds: 30069 × 44 = 1323036 samples for
  // the 1323000 that the last window reaches.
  const std::vector<float> sortie = banc.Rend(std::vector<float>((30 * seconde / kBloc + 1) * kBloc, 0.0f));
  for (float x : sortie) ASSERT_TRUE(std::isfinite(x));
  const double niveauFinal = Efficace(sortie, 29 * seconde, 30 * seconde);
  EXPECT_GT(niveauFinal, 0.05);
  EXPECT_LT(niveauFinal, 3.0);
  // The first two seconds are left out because the oscillation is still building up from the kick.
  for (size_t s = 2; s < 30; s += 3) {
    EXPECT_NEAR(Db(Efficace(sortie, s * seconde, (s + 1) * seconde) / niveauFinal), 0.0, 1.0) << "second " << s;
    EXPECT_NEAR(FrequenceParPassages(sortie, s * seconde, (s + 1) * seconde, 44100.0), 1000.0, 30.0)
        << "second " << s;
  }
}

TEST(CPasseBasEchelle, KickLastsThreePeriodsOfTheCutoffRoundedUpToBlocks) {
  Banc banc;
  banc.Demarre(1000.0f, 20.0f);
  // 3 periods of 1 kHz at 44.1 kHz in 44-sample blocks, plus 0.1: 3.107, so four blocks of noise.
  const float depart = static_cast<float>(3.0 * 44100.0 / 1000.0 / kBloc + 0.1);
  EXPECT_FLOAT_EQ(banc.echelle.Kick(), depart);
  std::vector<float> silence(kBloc, 0.0f);
  for (int bloc = 1; bloc <= 4; ++bloc) {
    banc.Rend(silence);
    // Each block takes one off and the count stops at 0: 3.107, 2.107, 1.107, 0.107, 0. The
    // fraction left after the third block is what earns the fourth one.
    EXPECT_FLOAT_EQ(banc.echelle.Kick(), std::max(0.0f, depart - static_cast<float>(bloc))) << bloc;
  }
  // Below the top of the range there is no kick at all.
  Banc calme;
  calme.Demarre(1000.0f, 19.0f);
  EXPECT_EQ(calme.echelle.Kick(), 0.0f);
  EXPECT_EQ(calme.Rend(silence), silence);
}

// Both ends of the range are covered: 20 kHz at full resonance is cut to 0.421875 × 44100, and 20
// Hz is lifted to 30.
TEST(CPasseBasEchelle, CeilingFallsWithTheResonance) {
  Banc banc;
  banc.Demarre(20000.0f, 20.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(banc.echelle.Coupure()), 18604.6875f);
  Banc plat;
  plat.Demarre(20.0f, 0.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(plat.echelle.Coupure()), 30.0f);
}

TEST(CPasseBasEchelle, SmallBlockRateMovesApplyAtOnceAndLargerOnesGlide) {
  for (double ecart : {0.02, 0.03}) {
    Banc banc;
    banc.Demarre(1000.0f, 0.0f);
    banc.Rend(std::vector<float>(kBloc * 4, 0.0f));
    // Inverts the 512^x law, so the FM multiplies the cutoff by exactly 1 + ecart.
    std::fill(banc.fm.begin(), banc.fm.end(), static_cast<float>(std::log(1.0 + ecart) / std::log(512.0)));
    banc.Rend(std::vector<float>(kBloc, 0.0f));
    const double cible = 1000.0 * (1.0 + ecart);
    // One block of a one-pole glide with a time constant of 220.5 samples (5 ms) covers 18.1 % of
    // the way: for 3 % the cutoff reaches 1005.4 Hz, while a move of 2 % arrives at 1020 at once.
    const double glisse = 1000.0 + (cible - 1000.0) * (1.0 - std::exp(-static_cast<double>(kBloc) / 220.5));
    EXPECT_NEAR(banc.echelle.Coupure(), ecart < 0.025 ? cible : glisse, 0.05) << ecart;
  }
}

TEST(CPasseBasEchelle, GuardSilencesARunawayAndANaNAndTheVoiceRecovers) {
  Banc banc;
  banc.Demarre(1000.0f, 15.0f);
  std::vector<float> entree = banc.Sinus(1000.0, 0.05, 0.5);
  // A burst far louder than the limiter can hold, then a sample that is not a number.
  for (size_t i = 4400; i < 4400 + 2 * kBloc; ++i) entree[i] = (i % 20 < 10) ? 5.0f : -5.0f;
  // Sample 8800 opens block 200, so the bound checked below on the first 8800 outputs covers the
  // burst but no block containing the NaN.
  entree[8800] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> sortie = banc.Rend(entree);
  for (size_t i = 0; i < 8800; ++i) ASSERT_LE(std::fabs(sortie[i]), 10.0f) << i;
  const std::vector<float> fin(sortie.end() - 4410, sortie.end());
  for (float x : fin) ASSERT_TRUE(std::isfinite(x));
  // With k = 3 at the cutoff the expected gain is 2, or 6 dB. Reaching it again over the last 0.1
  // s shows that the voice filters normally, not merely that it is finite.
  EXPECT_NEAR(Db(AmplitudeA(fin, 1000.0, 44100.0) / 0.05), Db(ReponseEchelle(1000.0, 3.0, 1000.0, 44100.0)), 0.5);
  EXPECT_LT(banc.echelle.Crete(), 5.0f);
}

TEST(CPasseBasEchelle, SilenceDecaysToExactZeros) {
  Banc banc;
  banc.Demarre(300.0f, 17.0f);
  std::vector<float> entree = banc.Sinus(300.0, 0.2, 5.0);
  // The tone lasts 100 blocks; the remaining 4.9 s are silent. The last sample must then be
  // exactly zero, and no sample on the way may be subnormal, since such values slow down many
  // processors.
  std::fill(entree.begin() + 4400, entree.end(), 0.0f);
  const std::vector<float> sortie = banc.Rend(entree);
  for (float x : sortie) ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL);
  EXPECT_EQ(sortie.back(), 0.0f);
}

}  // namespace c_passe_bas_echelle_test
