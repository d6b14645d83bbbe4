/*
 * Drives a CLfo one block at a time and compares the first sample of its output buffers with
 * values worked out by hand. The fixture holds one ParamLfo and one CLfo: a test writes fields of
 * the record, sends them with Parametrage and a code, then calls GestionLfo to render a block.
 * Buffers obtained from GetAdrOutput keep their address, so one pointer serves for a whole run.
 * Several tests build a second CLfo on the same record, which starts with no voice active.
 */
#include "engine/CLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/OutilsModules.h"
#include "support/SourceBloc.h"

namespace c_lfo_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;

class CLfoTest : public ::testing::Test {
 protected:
  // Init comes first, then the settings, then the voice states. Speed and shape are written after
  // Init, so they reach the oscillator through Reglages.
  void SetUp() override {
    param.TailleBloc = kBloc;
    param.TailleHistorique = 12;
    param.NbVoix = 3;
    ASSERT_EQ(lfo.Init(&param, CLfo::kModeInit, kFs), 0);
    param.Vitesse = 1.0f;
    param.Forme = 0.5f;
    Reglages();
    for (int64_t v = 0; v < 3; ++v) EtatVoix(v, Moteur::kVoixActive);
  }
  void Reglages() { lfo.Parametrage(&param, CLfo::kCodeReglages); }
  void EtatVoix(int64_t voix, int64_t etat) {
    param.NumVoix = voix;
    param.EtatVoix = etat;
    lfo.Parametrage(&param, CLfo::kCodeEtatVoix);
  }
  // One value per block (outputs are constant over a block).
  std::vector<float> Rend(const BufferAudio* sortie, int64_t blocs) {
    std::vector<float> valeurs;
    for (int64_t b = 0; b < blocs; ++b) {
      lfo.GestionLfo();
      // EXPECT and not ASSERT: a fatal assertion can't be used in a function that returns a value.
      for (int64_t j = 1; j < kBloc; ++j) EXPECT_EQ(sortie->Donnees[j], sortie->Donnees[0]);
      valeurs.push_back(sortie->Donnees[0]);
    }
    return valeurs;
  }

  ParamLfo param;
  CLfo lfo;
};

// Frequency from upward zero crossings, interpolated between blocks.
double FrequenceMesuree(const std::vector<float>& valeurs) {
  std::vector<double> passages;
  // The crossing is placed by a straight line between two blocks: -0.25 at block 9 and 0.75 at
  // block 10 give 9 + 0.25 = 9.25.
  for (size_t i = 1; i < valeurs.size(); ++i)
    if (valeurs[i - 1] < 0.0f && valeurs[i] >= 0.0f)
      passages.push_back(static_cast<double>(i - 1) + valeurs[i - 1] / (valeurs[i - 1] - valeurs[i]));
  // One crossing bounds no whole cycle; the 0 returned then fails the caller's comparison.
  if (passages.size() < 2) return 0.0;
  const double blocs = (passages.back() - passages.front()) / static_cast<double>(passages.size() - 1);
  return kFs / (static_cast<double>(kBloc) * blocs);
}

TEST_F(CLfoTest, OneHertzTriangleMeasuresOneHertzFullScale) {
  BufferAudio* triangle = lfo.GetAdrOutput(CLfo::kTriangle, 0);
  ASSERT_NE(triangle, nullptr);
  Rend(triangle, 1);  // the fade-in (no time) reaches full level after the first block
  // A second is 44100 / 44 = 1002.27 blocks, so 10 * 1003 blocks cover slightly more than ten
  // cycles at 1 Hz.
  const auto x = Rend(triangle, 10 * 1003);
  EXPECT_NEAR(FrequenceMesuree(x), 1.0, 0.01);
  EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 1.0f, 0.01f);
  EXPECT_NEAR(*std::min_element(x.begin(), x.end()), -1.0f, 0.01f);
}

TEST_F(CLfoTest, TriangleFallsFirstAndSquaresFollowTheRise) {
  BufferAudio* triangle = lfo.GetAdrOutput(CLfo::kTriangle, 1);
  BufferAudio* carre = lfo.GetAdrOutput(CLfo::kCarre, 1);
  // The mono square has one buffer for all voices: asking for voice 7 and for voice 0 gives the
  // same address, and Commun marks it as shared.
  BufferAudio* mono = lfo.GetAdrOutput(CLfo::kMonoCarre, 7);
  EXPECT_EQ(mono, lfo.GetAdrOutput(CLfo::kMonoCarre, 0));
  EXPECT_EQ(mono->Commun, 1);
  Rend(triangle, 1);
  std::vector<float> tri, car, mon;
  for (int64_t b = 0; b < 2005; ++b) {
    lfo.GestionLfo();
    tri.push_back(triangle->Donnees[0]);
    car.push_back(carre->Donnees[0]);
    mon.push_back(mono->Donnees[0]);
  }
  // From 0 down to -1 in a quarter period (about 250 blocks at 1 Hz).
  const auto bas = std::min_element(tri.begin(), tri.begin() + 500) - tri.begin();
  // A quarter of 1002.27 blocks is 250.6. The margin of 2 covers the block rendered before the
  // loop and the rounding to whole blocks.
  EXPECT_NEAR(static_cast<double>(bas), 250.0, 2.0);
  int64_t montees = 0, descentes = 0;
  for (size_t i = 1; i + 1 < tri.size(); ++i) {
    ASSERT_EQ(mon[i], car[i]) << i;
    // Three values in strict order are needed, so the blocks around a turning point, where the
    // square changes level, are not judged.
    if (tri[i - 1] < tri[i] && tri[i] < tri[i + 1]) {
      ASSERT_EQ(car[i], 1.0f) << i;
      ++montees;
    } else if (tri[i - 1] > tri[i] && tri[i] > tri[i + 1]) {
      ASSERT_EQ(car[i], 0.0f) << i;
      ++descentes;
    }
  }
  EXPECT_NEAR(static_cast<double>(montees), static_cast<double>(descentes), 10.0);
}

TEST_F(CLfoTest, TempoSyncRunsAtTheRatiosRate) {
  struct Cas {
    int64_t rapport;
    // At 120 beats a minute the beat runs at 2 Hz. A positive ratio multiplies it (2 gives 4 Hz)
    // and a negative one divides it (-4 gives 2 / 4 = 0.5 Hz).
    double frequence;
  } cas[] = {{2, 4.0}, {1, 2.0}, {-4, 0.5}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.rapport);
    CLfo autre;
    ASSERT_EQ(autre.Init(&param, CLfo::kModeInit, kFs), 0);
    param.Synchro = 1;
    param.Tempo = 120.0f;
    param.ValeurSynchro = c.rapport;
    param.Vitesse = 7.0f;  // ignored while synchronised
    autre.Parametrage(&param, CLfo::kCodeReglages);
    BufferAudio* scie = autre.GetAdrOutput(CLfo::kScie, 0);
    BufferAudio* mono = autre.GetAdrOutput(CLfo::kMonoCarre, 0);
    std::vector<float> x;
    for (int64_t b = 0; b < 8 * 1003; ++b) {
      autre.GestionLfo();
      // The square moves between 0 and 1; taking 0.5 away makes its rises upward zero crossings,
      // which is what FrequenceMesuree looks for.
      x.push_back(mono->Donnees[0] - 0.5f);
    }
    EXPECT_NEAR(FrequenceMesuree(x), c.frequence, 0.01 * c.frequence);
    EXPECT_EQ(scie->Donnees[0], 0.0f);  // no voice sounds, so its fade level is 0
  }
}

TEST_F(CLfoTest, RatioZeroHoldsTheLowestRate) {
  param.Synchro = 1;
  param.Tempo = 120.0f;
  param.ValeurSynchro = 0;
  Reglages();
  BufferAudio* triangle = lfo.GetAdrOutput(CLfo::kTriangle, 0);
  const auto x = Rend(triangle, 1000);
  // The triangle starts downwards at 4f per second, so at 1e-5 Hz it has reached only about -4e-5
  // after 1000 blocks.
  EXPECT_GT(x.back(), -0.001f);  // 1e-5 Hz barely moves in a second
}

TEST_F(CLfoTest, VibratoDelayThenFadeIn) {
  struct Cas {
    float fs;
    float tempsFondu;
    // The delay of 100 ms is 4410 samples at 44.1 kHz, or 100 whole blocks of 44, and 8820 samples
    // at 88.2 kHz, or 200 blocks.
    int64_t blocsDelai;
  } cas[] = {{44100.0f, 0.0f, 100}, {88200.0f, 0.0f, 200}, {44100.0f, 10.0f, 100}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fs + c.tempsFondu);
    CLfo autre;
    ASSERT_EQ(autre.Init(&param, CLfo::kModeInit, kFs), 0);
    param.DelaiVibrato = 100.0f;
    param.TempsFondu = c.tempsFondu;
    param.Vitesse = 1e-3f;
    autre.Parametrage(&param, CLfo::kCodeReglages);
    autre.ChgtFreq(c.fs);  // the delay and the fade follow the new rate
    BufferAudio* scie = autre.GetAdrOutput(CLfo::kScie, 2);
    param.NumVoix = 2;
    param.EtatVoix = Moteur::kVoixActive;
    autre.Parametrage(&param, CLfo::kCodeEtatVoix);
    autre.Parametrage(&param, CLfo::kCodeNoteOn);
    // The saw falls from 0 by 4f per second at this shape: the fade level is the output over it.
    std::vector<double> niveaux;
    for (int64_t b = 0; b < c.blocsDelai + 50; ++b) {
      autre.GestionLfo();
      // Block b ends b + 1 blocks after the start, so the divisor is not zero even for b = 0,
      // where it is about -4e-6.
      const double rampe = -static_cast<double>(b + 1) * kBloc / c.fs * 4.0 * 1e-3;
      niveaux.push_back(scie->Donnees[0] / rampe);
    }
    // The level written in block k is the one reached after k blocks; it moves once the count
    // exceeds the delay.
    EXPECT_EQ(niveaux[static_cast<size_t>(c.blocsDelai)], 0.0);
    // The fade is an exponential approach to 1, and this is its first step: 10 ms at 44.1 kHz
    // gives 441 steps, so 1 - exp(-1/441) = 0.00226. With no fade time the level jumps to 1, and
    // the formula would divide by zero.
    const double attendu = c.tempsFondu == 0.0f ? 1.0 : 1.0 - std::exp(-1.0 / (c.tempsFondu * c.fs / 1000.0));
    EXPECT_NEAR(niveaux[static_cast<size_t>(c.blocsDelai + 1)], attendu, attendu * 1e-3);
    // Releasing the output clears its buffer at once, with no further GestionLfo.
    autre.LibereAdrOutput(CLfo::kScie, 2);
    EXPECT_EQ(scie->Donnees[0], 0.0f);
  }
}

TEST_F(CLfoTest, AmplitudeModulationInput) {
  BufferAudio* scie = lfo.GetAdrOutput(CLfo::kScie, 0);
  BufferAudio* mono = lfo.GetAdrOutput(CLfo::kMonoCarre, 0);
  SourceBloc parVoix(true, false);
  parVoix.Remplit(0.5f);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) lfo.SetAdrBufferInput(CLfo::kEntreeAm, &parVoix.descripteur, v);
  param.Vitesse = 1e-3f;
  Reglages();
  lfo.GestionLfo();
  lfo.GestionLfo();
  const float sansAm = scie->Donnees[0];  // depth 0: every per-voice output is silent
  EXPECT_EQ(sansAm, 0.0f);

  param.Niveau3 = 0.25f;
  Reglages();
  lfo.GestionLfo();
  // The bound sources add up, so the gain is 0.25 * 0.5 * 32 = 4; dividing by it leaves the bare
  // saw, to be compared with the later bindings.
  const float rampe = scie->Donnees[0] / (0.25f * 0.5f * 32.0f);  // all 32 voices' first samples
  // With 3 voices, unbinding voices 3..31 must reach those very voices.
  for (int64_t v = 3; v < Moteur::kNbVoixMax; ++v) lfo.LibereAdrInput(CLfo::kEntreeAm, v);
  lfo.GestionLfo();
  EXPECT_NEAR(scie->Donnees[0] / (0.25f * 0.5f * 3.0f), rampe, 1e-4f);

  SourceBloc commun(true, true);
  commun.Remplit(2.0f);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    lfo.LibereAdrInput(CLfo::kEntreeAm, v);
    lfo.SetAdrBufferInput(CLfo::kEntreeAm, &commun.descripteur, v);
  }
  lfo.GestionLfo();
  // A shared source counts once although it is bound to 32 voices: the gain is 0.25 * 2 = 0.5, not
  // 16.
  EXPECT_NEAR(scie->Donnees[0] / (0.25f * 2.0f), rampe, 1e-4f);
  EXPECT_EQ(mono->Donnees[0], 0.0f);  // falling segment; the mono square takes no AM
}

TEST_F(CLfoTest, OutputsAreBoundForEveryVoiceWhateverTheCount) {
  BufferAudio* sinus10 = lfo.GetAdrOutput(CLfo::kSinus, 10);
  ASSERT_NE(sinus10, lfo.GetAdrOutput(CLfo::kSinus, 2));
  param.NbVoix = 16;
  lfo.Parametrage(&param, CLfo::kCodeNbVoix);
  EtatVoix(10, Moteur::kVoixActive);
  param.Vitesse = 5.0f;
  Reglages();
  for (int i = 0; i < 5; ++i) lfo.GestionLfo();
  EXPECT_NE(sinus10->Donnees[0], 0.0f);

  param.NbVoix = -2;  // none
  lfo.Parametrage(&param, CLfo::kCodeNbVoix);
  lfo.GestionLfo();
  EXPECT_EQ(sinus10->Donnees[0], 0.0f);
  EXPECT_EQ(lfo.GetAdrOutput(68, 0), nullptr);
}

TEST_F(CLfoTest, ShapeIsKeptOffBothEnds) {
  BufferAudio* triangle = lfo.GetAdrOutput(CLfo::kTriangle, 0);
  BufferAudio* scie = lfo.GetAdrOutput(CLfo::kScie, 0);
  // At either end one segment of the cycle would have no length and its slope would be infinite.
  // The 3000 blocks, almost three cycles at 1 Hz, pass the turning points several times.
  for (float forme : {0.0f, 1.0f}) {
    SCOPED_TRACE(forme);
    param.Forme = forme;
    Reglages();
    for (int64_t b = 0; b < 3000; ++b) {
      lfo.GestionLfo();
      ASSERT_TRUE(std::isfinite(triangle->Donnees[0]) && std::isfinite(scie->Donnees[0])) << b;
    }
  }
}

TEST_F(CLfoTest, UnusedGeneratorsStandStill) {
  BufferAudio* mono = lfo.GetAdrOutput(CLfo::kMonoCarre, 0);
  param.Vitesse = 10.0f;
  Reglages();
  bool aBascule = false;
  for (int i = 0; i < 100; ++i) {
    lfo.GestionLfo();
    aBascule = aBascule || mono->Donnees[0] != 0.0f;
  }
  EXPECT_TRUE(aBascule);
  // The sine has not moved meanwhile: its first block is one step from phase 0.
  BufferAudio* sinus = lfo.GetAdrOutput(CLfo::kSinus, 0);
  lfo.GestionLfo();
  lfo.GestionLfo();  // the first block after the level reached 1
  const double pas = 2.0 * std::numbers::pi * 10.0 * kBloc / kFs;
  // The 100 blocks above make 0.998 of a cycle, so the margin has to be tight: a sine left running
  // would read about 0.111 here instead of 0.125.
  EXPECT_NEAR(sinus->Donnees[0], std::sin(2.0 * pas), 2e-3);
}

TEST_F(CLfoTest, LampBlinksOncePerCycle) {
  struct Cas {
    int64_t sortie;
  } cas[] = {{CLfo::kSinus}, {CLfo::kTriangle}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.sortie);
    CLfo autre;
    ASSERT_EQ(autre.Init(&param, CLfo::kModeInit, kFs), 0);
    param.Vitesse = 2.0f;
    autre.Parametrage(&param, CLfo::kCodeReglages);
    autre.GetAdrOutput(c.sortie, 0);
    int64_t eclats = 0;
    // At 2 Hz, 5 * 1002 blocks make 9.997 cycles, just short of the tenth blink; the 10 extra
    // blocks carry the run past it.
    for (int64_t b = 0; b < 5 * 1002 + 10; ++b) {
      autre.GestionLfo();
      eclats += autre.GetEtat();
    }
    EXPECT_EQ(eclats, 10);
    EXPECT_EQ(autre.GetEtat(), 0);
  }
}

TEST_F(CLfoTest, OwnSineTableWhenNoneIsLent) {
  EXPECT_EQ(lfo.GetTailleTableSinus(), 8192);
  ASSERT_NE(lfo.GetAdrTableSinus(), nullptr);
  EXPECT_NEAR(lfo.GetAdrTableSinus()[2048], 1.0f, 1e-6f);
  // The table has one entry more than its size, equal to the first, so index i + 1 stays valid for
  // i = 8191.
  EXPECT_EQ(lfo.GetAdrTableSinus()[8192], lfo.GetAdrTableSinus()[0]);
  OutilsModules::RefusAllocation = [] { return true; };
  CLfo autre;
  EXPECT_EQ(autre.Init(&param, CLfo::kModeInit, kFs), 1);
  // The hook is static and would go on refusing memory to the tests that follow.
  OutilsModules::RefusAllocation = nullptr;
  EXPECT_EQ(autre.GetAdrOutput(CLfo::kSinus, 0), nullptr);
}

}  // namespace c_lfo_test
