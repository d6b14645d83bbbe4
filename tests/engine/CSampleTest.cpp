/*
 * Checks a sample-and-hold with an internal clock, a tempo-synced clock or a patched one, plus the
 * lag on its held value. Settings travel as messages that share one parameter block, then each
 * GestionSample advances the module by one block. Bascules turns a rendered signal into the
 * positions where it changes, which serves both for timing clock edges and for counting the
 * samples taken. Several tests build a new CSample per case so that no clock phase or held value
 * carries over.
 */
#include "engine/CSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/SourceBloc.h"

namespace c_sample_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;

class CSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    param.NbVoix = 4;
    param.TailleBloc = kBloc;
    param.TailleHistorique = 12;
    ASSERT_EQ(sh.Init(&param, CSample::kModeInit, kFs), 0);
    sh.ChgtFreq(kFs);
  }
  void Reglages(float vitesse, float lissage = 0.0f, int64_t synchro = 0, float tempo = 120.0f, int64_t rapport = 1) {
    param.Vitesse = vitesse;
    param.Lissage = lissage;
    param.Niveau1 = 1.0f;
    param.Synchro = synchro;
    param.Tempo = tempo;
    param.ValeurSynchro = rapport;
    sh.Parametrage(&param, CSample::kCodeReglages);
  }
  void EtatVoix(int64_t voix, int64_t etat) {
    param.NumVoix = voix;
    param.EtatVoix = etat;
    sh.Parametrage(&param, CSample::kCodeEtatVoix);
  }
  // Runs `blocs` blocks and returns voice `voix`'s samples of one output.
  std::vector<float> Rend(const BufferAudio* sortie, int64_t blocs) {
    std::vector<float> x;
    for (int64_t b = 0; b < blocs; ++b) {
      sh.GestionSample();
      x.insert(x.end(), sortie->Donnees, sortie->Donnees + kBloc);
    }
    return x;
  }

  ParamSample param;
  CSample sh;
};

// Reports the index of the first sample with the new value. A change on the very first sample
// can't be seen, so tests that care about it put an earlier sample in front.
std::vector<int64_t> Bascules(const std::vector<float>& x) {
  std::vector<int64_t> positions;
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i] != x[i - 1]) positions.push_back(static_cast<int64_t>(i));
  return positions;
}

TEST_F(CSampleTest, InternalClockIsASquareOfTheRate) {
  Reglages(5.0f);
  const BufferAudio* horloge = sh.GetAdrOutput(CSample::kSortieHorloge, 0);
  EXPECT_EQ(horloge->TypeSignal, TypeSignal::kHorloge);
  // 1003 blocks of 44 are 44132 samples, just over one second. Three of them hold about 30 toggles
  // and leave room for the ten full periods counted below.
  const auto x = Rend(horloge, 3 * 1003);
  const auto b = Bascules(x);
  ASSERT_GE(b.size(), 10u);
  EXPECT_EQ(b[0], 4409);  // 4410 samples after the start, counted from sample -1
  for (size_t i = 1; i < b.size(); ++i) ASSERT_EQ(b[i] - b[i - 1], 4410) << i;  // duty 0.5 at 5 Hz
  int64_t haut = 0;
  for (int64_t i = b[0]; i < b[0] + 10 * 8820; ++i) haut += x[static_cast<size_t>(i)] > 0.5f;
  EXPECT_EQ(haut, 5 * 8820);
}

TEST_F(CSampleTest, TempoSyncSetsSamplesPerBeat) {
  struct Cas {
    int64_t rapport;
    // Samples between two toggles at 120 BPM, where a beat lasts 22050. A positive ratio divides
    // the beat and a negative one multiplies it: -2 gives 44100, and 4 gives 5512.5, hence the
    // tolerance of one sample.
    int64_t periode;
  } cas[] = {{1, 22050}, {-2, 44100}, {4, 5512}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.rapport);
    CSample autre;
    ASSERT_EQ(autre.Init(&param, CSample::kModeInit, kFs), 0);
    param.Synchro = 1;
    param.Tempo = 120.0f;
    param.ValeurSynchro = c.rapport;
    autre.Parametrage(&param, CSample::kCodeReglages);
    const BufferAudio* horloge = autre.GetAdrOutput(CSample::kSortieHorloge, 0);
    std::vector<float> x;
    for (int64_t b = 0; b < 5000; ++b) {
      autre.GestionSample();
      x.insert(x.end(), horloge->Donnees, horloge->Donnees + kBloc);
    }
    const auto b = Bascules(x);
    ASSERT_GE(b.size(), 3u);
    // The interval starts at the second toggle because the first one also depends on the starting
    // phase of the clock.
    EXPECT_NEAR(static_cast<double>(b[2] - b[1]), static_cast<double>(c.periode), 1.0);
  }
}

TEST_F(CSampleTest, VoicesClocksStartApart) {
  Reglages(5.0f);
  const BufferAudio* h0 = sh.GetAdrOutput(CSample::kSortieHorloge, 0);
  const BufferAudio* h3 = sh.GetAdrOutput(CSample::kSortieHorloge, 3);
  std::vector<float> x0, x3;
  // Both outputs are collected in the same loop: one GestionSample advances all voices, so two
  // Rend calls would compare different moments. 6600 samples are enough for the first toggle at 5
  // Hz.
  for (int64_t b = 0; b < 150; ++b) {
    sh.GestionSample();
    x0.insert(x0.end(), h0->Donnees, h0->Donnees + kBloc);
    x3.insert(x3.end(), h3->Donnees, h3->Donnees + kBloc);
  }
  EXPECT_EQ(Bascules(x0)[0] - Bascules(x3)[0], 300);
}

TEST_F(CSampleTest, HeldValueChangesOnBothClockEdges) {
  Reglages(5.0f);
  SourceBloc rampe;
  sh.SetAdrBufferInput(CSample::kEntreeSignal, &rampe.descripteur, 0);
  const BufferAudio* tenue = sh.GetAdrOutput(CSample::kSortieValeur, 0);
  EtatVoix(0, Moteur::kVoixActive);
  std::vector<float> x;
  for (int64_t b = 0; b < 1003; ++b) {
    // The ramp never repeats a value, so each new sample taken shows up as a change. Starting at 1
    // tells the first one apart from an output still at zero.
    for (int64_t j = 0; j < kBloc; ++j) rampe.Bloc()[j] = static_cast<float>(b * kBloc + j + 1);
    sh.GestionSample();
    x.insert(x.end(), tenue->Donnees, tenue->Donnees + kBloc);
  }
  // One new value per clock edge: 10 per second at 5 Hz, the first one at once.
  const auto b = Bascules(x);
  EXPECT_EQ(x[0], 1.0f);
  // The edges fall at 4409, 8819 and so on up to 44099, just inside the 44132 samples. The value
  // taken at sample 0 comes on top and isn't counted by Bascules.
  EXPECT_EQ(b.size(), 10u);
  EXPECT_EQ(tenue->Controle, 1);
}

TEST_F(CSampleTest, PatchedClockEdgesAndHysteresis) {
  struct Cas {
    // Between 0.4 and 0.5 the clock keeps its last state. At the start it has none, so a first low
    // block already takes a sample: 0, 1, 0 gives three. In the last case 0.45 doesn't count as a
    // fall, so the second 1 is no new edge.
    const char* nom;
    std::vector<float> horloge;  // one value per block
    size_t prises;               // samples taken (changes of the held value)
  } cas[] = {
      {"hovering between 0.4 and 0.5", {0.45f, 0.42f, 0.48f, 0.45f}, 0},
      {"0 -> 1 -> 0", {0.0f, 1.0f, 0.0f}, 3},
      {"rises twice without falling", {0.0f, 1.0f, 0.45f, 1.0f}, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    CSample autre;
    ASSERT_EQ(autre.Init(&param, CSample::kModeInit, kFs), 0);
    autre.ChgtFreq(kFs);
    param.Lissage = 0.0f;
    param.Niveau1 = 1.0f;
    autre.Parametrage(&param, CSample::kCodeReglages);
    SourceBloc signal, horloge(false, false);
    autre.SetAdrBufferInput(CSample::kEntreeSignal, &signal.descripteur, 0);
    autre.SetAdrBufferInput(CSample::kEntreeHorloge, &horloge.descripteur, 0);
    const BufferAudio* tenue = autre.GetAdrOutput(CSample::kSortieValeur, 0);
    param.NumVoix = 0;
    param.EtatVoix = Moteur::kVoixActive;
    autre.Parametrage(&param, CSample::kCodeEtatVoix);
    // The leading zero makes a sample taken in the first block count as a change.
    std::vector<float> x{0.0f};
    for (size_t b = 0; b < c.horloge.size(); ++b) {
      horloge.Remplit(c.horloge[b]);
      // The signal differs in each block, so two samples taken can't look like one held value.
      signal.Remplit(static_cast<float>(b + 1));
      autre.GestionSample();
      x.push_back(tenue->Donnees[kBloc - 1]);
    }
    EXPECT_EQ(Bascules(x).size(), c.prises);
    EXPECT_EQ(tenue->Controle, 0);  // follows the patched clock's flag
  }
}

TEST_F(CSampleTest, LagCoefficientInTensOfMilliseconds) {
  struct Cas {
    float fs;
    bool changeFrequence;  // false: straight after Init, whose units must already be 10 ms
    // A lag of 0.002 in units of 10 ms is 20 µs, or 0.882 samples at 44.1 kHz, which gives a
    // coefficient of 0.678. Doubling the rate doubles the sample count to 1.764.
    double coef;
  } cas[] = {{44100.0f, true, 1.0 - std::exp(-1.0 / 0.882)},
             {88200.0f, true, 1.0 - std::exp(-1.0 / 1.764)},
             {44100.0f, false, 1.0 - std::exp(-1.0 / 0.882)}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fs + (c.changeFrequence ? 1 : 0));
    CSample autre;
    ASSERT_EQ(autre.Init(&param, CSample::kModeInit, c.fs), 0);
    param.Lissage = 0.002f;
    param.Niveau1 = 1.0f;
    param.Vitesse = 5.0f;
    autre.Parametrage(&param, CSample::kCodeReglages);
    // The rate message comes after the settings on purpose: a lag already stored has to end up in
    // the same units as one set straight after Init.
    if (c.changeFrequence) autre.ChgtFreq(c.fs);
    SourceBloc signal;
    signal.Remplit(1.0f);
    autre.SetAdrBufferInput(CSample::kEntreeSignal, &signal.descripteur, 0);
    const BufferAudio* tenue = autre.GetAdrOutput(CSample::kSortieValeur, 0);
    param.NumVoix = 0;
    param.EtatVoix = Moteur::kVoixActive;
    autre.Parametrage(&param, CSample::kCodeEtatVoix);
    autre.GestionSample();
    EXPECT_NEAR(tenue->Donnees[0], c.coef, 1e-4);
    // The second step covers the same share of what remains, so the output goes from 0.678 to
    // 0.896. This tells a true one-pole lag from a single scaled sample.
    EXPECT_NEAR(tenue->Donnees[1], 1.0 - (1.0 - c.coef) * (1.0 - c.coef), 1e-4);
  }
}

TEST_F(CSampleTest, JumpToAFasterRateTogglesOnceAndWraps) {
  Reglages(0.5f);  // one toggle per second
  const BufferAudio* horloge = sh.GetAdrOutput(CSample::kSortieHorloge, 0);
  // Keeps the last sample of the slow clock in front, so that a toggle on the first sample at the
  // new rate appears at position 1.
  std::vector<float> x{Rend(horloge, 900).back()};  // 39600 samples into the first half period
  Reglages(50.0f);                                   // now 441 samples per half period
  const auto apres = Rend(horloge, 1003);
  x.insert(x.end(), apres.begin(), apres.end());
  const auto b = Bascules(x);
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(b[0], 1);  // at once, and only once
  // The counter stands at about 39600 when the half period shrinks to 441. It must wrap after one
  // toggle instead of working off some 89 overdue ones, and no later interval may be longer than
  // 441.
  for (size_t i = 1; i < b.size(); ++i) ASSERT_LE(b[i] - b[i - 1], 441) << i;
  EXPECT_NEAR(static_cast<double>(b.size()), 100.0, 2.0);
}

TEST_F(CSampleTest, SharedSourceIsSampledByVoiceZeroOnly) {
  Reglages(5.0f);
  SourceBloc commun(false, true);
  commun.Remplit(0.7f);
  std::vector<const BufferAudio*> tenues;
  for (int64_t v = 0; v < 4; ++v) {
    sh.SetAdrBufferInput(CSample::kEntreeSignal, &commun.descripteur, v);
    tenues.push_back(sh.GetAdrOutput(CSample::kSortieValeur, v));
    EtatVoix(v, Moteur::kVoixActive);
  }
  sh.GestionSample();
  EXPECT_EQ(tenues[0]->Donnees[0], 0.7f);
  EXPECT_EQ(tenues[0]->Commun, 1);
  // Voice 2 is active and connected, but its buffer stays at zero: the shared value is written
  // once, in voice 0, whose output carries the Commun flag.
  EXPECT_EQ(tenues[2]->Donnees[0], 0.0f);
  // Voice 0 does the work for the shared source, so switching it off silences the value even
  // though voices 1 to 3 are still active.
  EtatVoix(0, Moteur::kVoixInactive);
  sh.GestionSample();
  for (const BufferAudio* t : tenues) EXPECT_EQ(t->Donnees[0], 0.0f);
}

TEST_F(CSampleTest, VoiceCountAndDisconnection) {
  Reglages(5.0f);
  SourceBloc signal;
  signal.Remplit(0.5f);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) sh.SetAdrBufferInput(CSample::kEntreeSignal, &signal.descripteur, v);
  const BufferAudio* t3 = sh.GetAdrOutput(CSample::kSortieValeur, 3);
  EtatVoix(3, Moteur::kVoixActive);
  sh.GestionSample();
  EXPECT_EQ(t3->Donnees[0], 0.5f);
  param.NbVoix = -1;  // none
  sh.Parametrage(&param, CSample::kCodeNbVoix);
  // Read before any further block: the message that lowers the voice count clears the outputs
  // itself.
  EXPECT_EQ(t3->Donnees[0], 0.0f);
  param.NbVoix = 4;
  sh.Parametrage(&param, CSample::kCodeNbVoix);
  EtatVoix(3, Moteur::kVoixActive);
  sh.GestionSample();
  EXPECT_EQ(sh.OnOff(), 1);
  // This was the one connected output, so its release turns the module off. Asking for the unknown
  // output 6 below must not turn it on again.
  sh.LibereAdrOutput(CSample::kSortieValeur, 3);
  EXPECT_EQ(sh.OnOff(), 0);
  EXPECT_EQ(t3->Donnees[0], 0.0f);
  EXPECT_EQ(sh.GetAdrOutput(6, 0), nullptr);
  EXPECT_EQ(sh.OnOff(), 0);
}

}  // namespace c_sample_test
