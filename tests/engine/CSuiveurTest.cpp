/*
 * Checks an envelope follower against the closed form of a one-pole filter fed with the rectified
 * input. The fixture prepares two voices, binds one input block to voice 0 and keeps a pointer to
 * that voice's output; the tests then set a time or keep Init's, render blocks of a generated
 * signal and compare samples. The filter's state carries over from one render to the next, so a
 * test that expects a start from 0 needs a fresh Init, a released output or a stopped voice first.
 */
#include "engine/CSuiveur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/SourceBloc.h"

namespace c_suiveur_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;

class CSuiveurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    param.NbVoix = 2;
    param.TailleBloc = kBloc;
    param.TailleHistorique = 12;
    ASSERT_EQ(suiveur.Init(&param, CSuiveur::kModeInit, kFs), 0);
    suiveur.SetAdrBufferInput(CSuiveur::kEntree, &entree.descripteur, 0);
    sortie = suiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe, 0);
    param.NumVoix = 0;
    param.EtatVoix = Moteur::kVoixActive;
    suiveur.Parametrage(&param, CSuiveur::kCodeEtatVoix);
  }
  void Temps(float t) {
    param.Temps = t;
    suiveur.Parametrage(&param, CSuiveur::kCodeReglages);
  }
  // The sample number n starts from 0 again at each call, although the follower keeps its state.
  // The output is copied after each pass because the next pass writes over the same block.
  template <class F>
  std::vector<float> Rend(int64_t blocs, F signal) {
    std::vector<float> x;
    for (int64_t b = 0; b < blocs; ++b) {
      for (int64_t j = 0; j < kBloc; ++j) entree.Bloc()[j] = signal(b * kBloc + j);
      suiveur.GestionSuiveur();
      x.insert(x.end(), sortie->Donnees, sortie->Donnees + kBloc);
    }
    return x;
  }

  ParamSuiveur param;
  CSuiveur suiveur;
  SourceBloc entree;
  BufferAudio* sortie = nullptr;
};

TEST_F(CSuiveurTest, StepReachesSixtyThreePercentAfterTheTime) {
  struct Cas {
    float temps;   // 10 ms units
    float valeur;  // a negative step is followed like its mirror
  } cas[] = {{1.0f, 1.0f}, {2.0f, -0.5f}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.temps);
    ASSERT_EQ(suiveur.Init(&param, CSuiveur::kModeInit, kFs), 0);
    // SetUp initialises and patches voice 0 again, so the second step starts from 0 and not from
    // where the first one ended.
    SetUp();
    suiveur.ChgtFreq(kFs);
    Temps(c.temps);
    const auto x = Rend(50, [&](int64_t) { return c.valeur; });
    // A time of 1.0 gives 441 samples and 2.0 gives 882. Index constante - 1 is the output after
    // that many updates, where the envelope has reached 0.632 of the rectified step: 0.632 for 1.0
    // and 0.316 for -0.5.
    const size_t constante = static_cast<size_t>(c.temps * kFs / 100.0f);
    EXPECT_NEAR(x[constante - 1], std::fabs(c.valeur) * (1.0 - std::exp(-1.0)), 2e-3);
  }
}

TEST_F(CSuiveurTest, SlowFollowerGivesTheMeanOfTheRectifiedSine) {
  Temps(20.0f);  // 200 ms against a 1 kHz sine, run for ten time constants
  const auto x = Rend(2000, [](int64_t n) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * n / kFs)); });
  // The mean of a rectified sine is 2/pi, about 0.637. Rectifying halves the 1 ms period, so 200
  // ms of smoothing leaves a ripple far below the tolerance.
  EXPECT_NEAR(x.back(), 2.0 / std::numbers::pi, 0.01);
}

TEST_F(CSuiveurTest, TimeUnitsHoldFromInitAndFollowRateChanges) {
  // Init's time is 20 (200 ms) and must already be in 10 ms units, without any setting.
  struct Cas {
    float fs;
    bool changeFrequence;
  } cas[] = {{44100.0f, false}, {88200.0f, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fs);
    ASSERT_EQ(suiveur.Init(&param, CSuiveur::kModeInit, kFs), 0);
    SetUp();
    if (c.changeFrequence) suiveur.ChgtFreq(c.fs);
    const auto x = Rend(1, [](int64_t) { return 1.0f; });
    // 20 units are 8820 samples at 44.1 kHz, so the first output is about 1.13e-4; at 88.2 kHz
    // they are 17640 samples and give 5.7e-5. Taking the 20 for milliseconds would give 1.13e-3
    // and fail.
    EXPECT_NEAR(x[0], 1.0 - std::exp(-1.0 / (20.0 * c.fs / 100.0)), 1e-6);
  }
}

TEST_F(CSuiveurTest, NoTimeMeansTheRectifiedInput) {
  for (float t : {0.0f, -3.0f}) {
    Temps(t);
    const auto x = Rend(1, [](int64_t n) { return n % 2 ? -0.25f : 0.5f; });
    // The comparison is exact: with a zero or negative time there is no smoothing left to blur the
    // alternating samples.
    EXPECT_EQ(x[0], 0.5f);
    EXPECT_EQ(x[1], 0.25f);
  }
}

TEST_F(CSuiveurTest, ControlFlagFollowsTheSpeed) {
  struct Cas {
    float temps;
    // The flag changes somewhere between 90 and 100 ms, and these two cases pin both sides.
    int64_t drapeau;
  } cas[] = {{10.0f, 1}, {9.0f, 0}};
  for (const Cas& c : cas) {
    Temps(c.temps);
    Rend(1, [](int64_t) { return 0.0f; });
    EXPECT_EQ(sortie->Controle, c.drapeau) << c.temps;  // the audio input carries flag 0
  }
  EXPECT_EQ(suiveur.GetEtat(), 0);
}

TEST_F(CSuiveurTest, ReconnectionStartsFromSilence) {
  Temps(1.0f);
  Rend(20, [](int64_t) { return 1.0f; });
  suiveur.LibereAdrOutput(CSuiveur::kSortieEnveloppe, 0);
  EXPECT_EQ(suiveur.OnOff(), 0);
  // The old pointer is still read after the release, to see that the block was cleared.
  EXPECT_EQ(sortie->Donnees[0], 0.0f);
  sortie = suiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe, 0);
  const auto x = Rend(1, [](int64_t) { return 1.0f; });
  EXPECT_NEAR(x[0], 1.0 - std::exp(-1.0 / 441.0), 1e-6);
}

TEST_F(CSuiveurTest, VoicesStartingAndStopping) {
  Temps(1.0f);
  Rend(10, [](int64_t) { return 1.0f; });
  suiveur.LibereAdrInput(CSuiveur::kEntree, 0);
  // Copied before the pass, since sortie points at the live block.
  const std::vector<float> garde(sortie->Donnees, sortie->Donnees + kBloc);
  suiveur.GestionSuiveur();  // unpatched: the block keeps its values
  EXPECT_EQ(std::vector<float>(sortie->Donnees, sortie->Donnees + kBloc), garde);

  suiveur.SetAdrBufferInput(CSuiveur::kEntree, &entree.descripteur, 0);
  param.EtatVoix = Moteur::kVoixInactive;
  suiveur.Parametrage(&param, CSuiveur::kCodeEtatVoix);
  suiveur.GestionSuiveur();
  EXPECT_EQ(sortie->Donnees[0], 0.0f);
  param.EtatVoix = Moteur::kVoixActive;
  suiveur.Parametrage(&param, CSuiveur::kCodeEtatVoix);
  const auto x = Rend(1, [](int64_t) { return 1.0f; });
  EXPECT_NEAR(x[0], 1.0 - std::exp(-1.0 / 441.0), 1e-6);  // started again from 0

  param.NbVoix = 50;
  suiveur.Parametrage(&param, CSuiveur::kCodeNbVoix);
  BufferAudio* derniere = suiveur.GetAdrOutput(CSuiveur::kSortieEnveloppe, 31);
  suiveur.SetAdrBufferInput(CSuiveur::kEntree, &entree.descripteur, 31);
  // EtatVoix still holds kVoixActive from the restart above, so this call starts voice 31, which
  // must be usable after asking for 50 voices.
  param.NumVoix = 31;
  suiveur.Parametrage(&param, CSuiveur::kCodeEtatVoix);
  Rend(1, [](int64_t) { return 1.0f; });
  EXPECT_GT(derniere->Donnees[0], 0.0f);
  EXPECT_EQ(suiveur.GetAdrOutput(4, 0), nullptr);
}

}  // namespace c_suiveur_test
