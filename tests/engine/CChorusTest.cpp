#include "engine/CChorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/EchecAllocation.h"

namespace c_chorus_test {

constexpr float kFs = 48000.0f;
constexpr int64_t kBloc = 44;

ParamChorus Reglage(float exposant, float modulationMs, float ecart, float vitesse, float melange) {
  ParamChorus p;
  p.FreqEch = kFs;
  p.Profondeur = exposant;
  p.Modulation = modulationMs;
  p.Ecart = ecart;
  p.VitesseChorus = vitesse;
  p.VitesseEcart = 0.02f;
  p.Melange = melange;
  return p;
}

void Initialise(CChorus& chorus) {
  ParamChorus p;
  p.FreqEch = kFs;
  ASSERT_EQ(chorus.Init(&p), 0);
}

// What the chorus adds to silent channels, in blocks; the delays read at every sample are
// collected when asked.
struct Sorties {
  std::vector<float> gauche, droite;
  std::vector<float> retardsGauche;
};
Sorties Traite(CChorus& chorus, const std::vector<float>& entree) {
  const int64_t n = static_cast<int64_t>(entree.size());
  Sorties s{std::vector<float>(entree.size(), 0.0f), std::vector<float>(entree.size(), 0.0f), {}};
  for (int64_t debut = 0; debut < n; debut += kBloc) {
    const int64_t taille = std::min(kBloc, n - debut);
    s.retardsGauche.push_back(chorus.RetardGauche());
    chorus.Traitement(entree.data() + debut, s.gauche.data() + debut, s.droite.data() + debut, taille);
  }
  return s;
}

TEST(CChorus, FirstSampleReadsAtTheBaseDelaysOnly) {
  CChorus chorus;
  Initialise(chorus);
  const float entree[1] = {1.0f};
  float gauche[1] = {0.0f}, droite[1] = {0.0f};
  chorus.Traitement(entree, gauche, droite, 1);
  // Delay 0: the inverted spline gives -0.5 of the sample just written.
  EXPECT_FLOAT_EQ(gauche[0], -0.5f);
  EXPECT_FLOAT_EQ(droite[0], -0.5f);
}

TEST(CChorus, WithoutSweepOrSpreadTheDelayIsTheDepth) {
  CChorus chorus;
  Initialise(chorus);
  const ParamChorus p = Reglage(0.0f, 10.0f, 0.0f, 3.0f, 0.5f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  Traite(chorus, std::vector<float>(4800, 0.0f));  // the glides settle
  std::vector<float> entree(2000, 0.0f);
  entree[100] = 1.0f;
  const Sorties s = Traite(chorus, entree);
  // 10 ms = 480 samples: the impulse comes back inverted and split over two samples.
  for (size_t i = 0; i < entree.size(); ++i) {
    const float attendu = (i == 580 || i == 581) ? -0.25f : 0.0f;
    ASSERT_NEAR(s.gauche[i], attendu, 1e-3f) << i;
    ASSERT_NEAR(s.droite[i], attendu, 1e-3f) << i;
  }
}

TEST(CChorus, SweepMovesTheDelayWithinItsRange) {
  CChorus chorus;
  Initialise(chorus);
  const float exposant = 0.15f;
  const ParamChorus p = Reglage(exposant, 20.0f, 0.25f, 1.0f, 1.0f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  Traite(chorus, std::vector<float>(4800, 0.0f));
  // One impulse every 100 ms over two sweep periods; each echo's centre gives its delay.
  const int64_t periode = 4800;
  std::vector<float> entree(static_cast<size_t>(periode * 20), 0.0f);
  for (size_t i = 0; i < entree.size(); i += periode) entree[i] = 1.0f;
  const Sorties s = Traite(chorus, entree);
  const double minimumMs = 20.0 * std::pow(4.0, -exposant);
  const double maximumMs = 20.0 * std::pow(4.0, exposant) + 50.0 * 0.25 * 0.25 * 2.0;
  double plusCourt = 1e9, plusLong = 0.0;
  for (size_t debut = 0; debut < entree.size(); debut += periode) {
    double somme = 0.0, moment = 0.0;
    for (size_t i = debut; i < debut + periode; ++i) {
      somme += std::fabs(s.gauche[i]);
      moment += std::fabs(s.gauche[i]) * static_cast<double>(i - debut);
    }
    ASSERT_GT(somme, 0.5);
    // The two-sample spread of the spline puts the centre half a sample late.
    const double retardMs = (moment / somme - 0.5) / (kFs / 1000.0);
    EXPECT_GE(retardMs, minimumMs - 0.05) << debut;
    EXPECT_LE(retardMs, maximumMs + 0.05) << debut;
    plusCourt = std::min(plusCourt, retardMs);
    plusLong = std::max(plusLong, retardMs);
  }
  EXPECT_GT(plusLong - plusCourt, 0.8 * (20.0 * std::pow(4.0, exposant) - minimumMs));
}

TEST(CChorus, ZeroWetLevelAddsNothing) {
  CChorus chorus;
  Initialise(chorus);
  const ParamChorus p = Reglage(0.15f, 20.0f, 0.25f, 1.0f, 0.0f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  Traite(chorus, std::vector<float>(4800, 0.0f));
  std::vector<float> entree(9600);
  for (size_t i = 0; i < entree.size(); ++i) entree[i] = std::sin(0.01f * static_cast<float>(i));
  const Sorties s = Traite(chorus, entree);
  // The smoothed level settles a few float steps above 0 rather than turning denormal.
  for (size_t i = 0; i < entree.size(); ++i) ASSERT_LT(std::fabs(s.gauche[i]), 1e-30f) << i;
}

TEST(CChorus, BadStoredDepthKeepsTheDelayOnTheCurve) {
  CChorus chorus;
  Initialise(chorus);
  // Depth parameter far below its range: exponent -30.
  const ParamChorus p = Reglage(-30.0f, 20.0f, 0.25f, 5.0f, 1.0f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  std::vector<float> entree(48000, 0.25f);
  const Sorties s = Traite(chorus, entree);
  for (float retard : s.retardsGauche) {
    ASSERT_GE(retard, 0.0f);
    ASSERT_LE(retard, 20.0f * 4.0f + 6.25f + 0.01f);
  }
  for (float x : s.gauche) ASSERT_TRUE(std::isfinite(x));
}

TEST(CChorus, ReStartClearsTheLines) {
  CChorus chorus;
  Initialise(chorus);
  const ParamChorus p = Reglage(0.15f, 20.0f, 0.25f, 1.0f, 1.0f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  Traite(chorus, std::vector<float>(4800, 1.0f));
  chorus.ReStart();
  const Sorties s = Traite(chorus, std::vector<float>(4800, 0.0f));
  for (size_t i = 0; i < s.gauche.size(); ++i) ASSERT_EQ(s.gauche[i], 0.0f) << i;
}

TEST(CChorus, RateChangeKeepsTheDelayInMilliseconds) {
  CChorus chorus;
  Initialise(chorus);
  chorus.ChgtFreq(96000.0f);
  const ParamChorus p = Reglage(0.0f, 10.0f, 0.0f, 3.0f, 1.0f);
  chorus.Parametrage(&p, CChorus::kCodeReglage);
  Traite(chorus, std::vector<float>(9600, 0.0f));
  std::vector<float> entree(2000, 0.0f);
  entree[0] = 1.0f;
  const Sorties s = Traite(chorus, entree);
  // The depth glide settles within a few float steps of 10 ms, a thousandth of a sample here.
  EXPECT_NEAR(s.gauche[960], -0.5f, 2e-3f);
  EXPECT_NEAR(s.gauche[961], -0.5f, 2e-3f);
}

TEST(CChorus, EveryAllocationFailureMakesInitFail) {
  ParamChorus p;
  p.FreqEch = kFs;
  for (int64_t rang = 0;; ++rang) {
    EchecAllocation echec(rang);
    CChorus chorus;
    const int64_t resultat = chorus.Init(&p);
    if (!echec.Declenche()) {
      EXPECT_EQ(resultat, 0);
      EXPECT_EQ(rang, 2);  // two lines; the oscillators' tables are the process's
      break;
    }
    EXPECT_EQ(resultat, 1) << rang;
    chorus.ReStart();
    chorus.Fin();
  }
}

}  // namespace c_chorus_test
