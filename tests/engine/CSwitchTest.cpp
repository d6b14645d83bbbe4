/*
 * Checks a switch that sends input A to its output while the clock is above a threshold and input
 * B while it is below, through a very short smoothing. The fixture fills A with 1 and B with -1,
 * so the sign of the output tells which one is selected. The threshold is the middle of the range
 * the clock has covered so far, with a band of 0.05 on either side in which the last selected
 * value holds. The result of a Bloc call therefore depends on the clock levels of the calls before
 * it.
 */
#include "engine/CSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/SourceBloc.h"

namespace c_switch_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;
// 0.01 unit is 0.1 ms, or 4.41 samples, which gives a coefficient of about 0.203. A step from -1
// to 1 comes within 1e-3 of its end after about 34 samples, which is why the tests can read the
// last sample of a single block.
const double kCoef = 1.0 - std::exp(-1.0 / 4.41);  // 10 ms units: 0.01 at 44.1 kHz

class CSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    param.NbVoix = 4;
    param.TailleBloc = kBloc;
    param.TailleHistorique = 12;
    ASSERT_EQ(sw.Init(&param, CSwitch::kModeInit, kFs), 0);
    a.Remplit(1.0f);
    b.Remplit(-1.0f);
  }
  // The clock is bound in either case, but an input left out here is not released: a binding made
  // earlier stays until Init or LibereAdrInput.
  void Branche(bool avecA, bool avecB) {
    if (avecA) sw.SetAdrBufferInput(CSwitch::kEntreeA, &a.descripteur, 0);
    if (avecB) sw.SetAdrBufferInput(CSwitch::kEntreeB, &b.descripteur, 0);
    sw.SetAdrBufferInput(CSwitch::kEntreeHorloge, &horloge.descripteur, 0);
    sortie = sw.GetAdrOutput(CSwitch::kSortie, 0);
    param.NumVoix = 0;
    param.EtatVoix = Moteur::kVoixActive;
    sw.Parametrage(&param, CSwitch::kCodeEtatVoix);
  }
  // One block with a constant clock; returns the block's last sample.
  float Bloc(float h) {
    horloge.Remplit(h);
    sw.GestionSwitch();
    return sortie->Donnees[kBloc - 1];
  }

  ParamSwitch param;
  CSwitch sw;
  SourceBloc a, b, horloge;
  BufferAudio* sortie = nullptr;
};

TEST_F(CSwitchTest, ThresholdAdaptsToTheClocksRange) {
  Branche(true, true);
  // First block at 0: the threshold is -0.05/0.05, so 0 holds the (zero) target.
  EXPECT_NEAR(Bloc(0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(Bloc(1.0f), 1.0f, 1e-3f);  // a block at 1 widens the range to 0..1
  // 0 is now below 0.45, so B is selected, whereas the same level in the first block only held.
  EXPECT_NEAR(Bloc(0.0f), -1.0f, 1e-3f);
  EXPECT_NEAR(Bloc(0.52f), -1.0f, 1e-3f);  // inside 0.45..0.55: hold
  EXPECT_NEAR(Bloc(0.56f), 1.0f, 1e-3f);
}

TEST_F(CSwitchTest, BipolarClockSettlesOnZeroThreshold) {
  Branche(true, true);
  Bloc(-1.0f);
  Bloc(1.0f);
  EXPECT_NEAR(Bloc(0.06f), 1.0f, 1e-3f);
  // The telling value of the three: the output stood at 1, so reaching -1 needs a real switch and
  // proves that the band stays narrower than 0.06 although the range is now 2 wide. The next
  // level, 0, lies inside the band and holds -1.
  EXPECT_NEAR(Bloc(-0.06f), -1.0f, 1e-3f);
  EXPECT_NEAR(Bloc(0.0f), -1.0f, 1e-3f);
}

TEST_F(CSwitchTest, HysteresisHoldsTheLastSelectedValueNotTheLiveInput) {
  Branche(true, true);
  Bloc(0.0f);
  Bloc(1.0f);
  a.Remplit(0.3f);
  // 0.5 is the middle of the range 0..1, so the output keeps the 1.0 taken from A earlier and
  // ignores its new 0.3.
  EXPECT_NEAR(Bloc(0.5f), 1.0f, 1e-3f);
}

TEST_F(CSwitchTest, OneInputGatesIt) {
  struct Cas {
    bool avecA;
    float attenduHaut, attenduBas;
  } cas[] = {{true, 1.0f, 0.0f}, {false, 0.0f, -1.0f}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.avecA);
    // Init must drop the bindings of the first case: with A still bound, the second case would
    // give 1 and not 0 on a high clock. An unbound input counts as 0.
    ASSERT_EQ(sw.Init(&param, CSwitch::kModeInit, kFs), 0);
    Branche(c.avecA, !c.avecA);
    Bloc(0.0f);
    EXPECT_NEAR(Bloc(1.0f), c.attenduHaut, 1e-3f);
    EXPECT_NEAR(Bloc(0.0f), c.attenduBas, 1e-3f);
  }
}

TEST_F(CSwitchTest, SmoothingInTensOfMillisecondsFromInitAndAfterRateChanges) {
  struct Cas {
    float fs;
    bool changeFrequence;
    double coef;
  } cas[] = {{44100.0f, false, kCoef}, {44100.0f, true, kCoef}, {88200.0f, true, 1.0 - std::exp(-1.0 / 8.82)}};
  for (const Cas& c : cas) {
    // The added 1 tells the two 44.1 kHz cases apart in a failure message.
    SCOPED_TRACE(c.fs + (c.changeFrequence ? 1 : 0));
    ASSERT_EQ(sw.Init(&param, CSwitch::kModeInit, c.fs), 0);
    // The rate is the one already given to Init, so the coefficient must come out the same and not
    // be scaled twice.
    if (c.changeFrequence) sw.ChgtFreq(c.fs);
    Branche(true, true);
    // A first block at -1 is the middle of its own range and holds 0. The next block widens the
    // range to -1..1 and selects A, giving a clean step from 0 to 1 whose first sample equals the
    // coefficient.
    Bloc(-1.0f);
    Bloc(1.0f);
    EXPECT_NEAR(sortie->Donnees[0], c.coef, 1e-5);
    // A step of the selected value reaches 99% within about 4.6 time constants.
    int64_t n = 0;
    while (sortie->Donnees[n] < 0.99f) ++n;
    // Index n is the sample numbered n + 1. The formula gives about 20.3 samples at 44.1 kHz and
    // 40.6 at 88.2 kHz, a rise that has to fit in one block.
    EXPECT_NEAR(static_cast<double>(n + 1), std::log(0.01) / std::log(1.0 - c.coef), 1.0);
  }
}

TEST_F(CSwitchTest, ReconnectionStartsFromSilenceAndAnUnknownRange) {
  Branche(true, true);
  Bloc(0.0f);
  Bloc(1.0f);
  sw.LibereAdrOutput(CSwitch::kSortie, 0);
  EXPECT_EQ(sw.OnOff(), 0);
  sortie = sw.GetAdrOutput(CSwitch::kSortie, 0);
  EXPECT_EQ(Bloc(1.0f), 0.0f);  // a lone clock level is the middle of its range: hold silence
}

TEST_F(CSwitchTest, OutputFlagsFollowTheInputs) {
  SourceBloc ca(true, true), cb(true, false);
  sw.SetAdrBufferInput(CSwitch::kEntreeA, &ca.descripteur, 0);
  sw.SetAdrBufferInput(CSwitch::kEntreeB, &cb.descripteur, 0);
  sw.SetAdrBufferInput(CSwitch::kEntreeHorloge, &horloge.descripteur, 0);
  sortie = sw.GetAdrOutput(CSwitch::kSortie, 0);
  param.EtatVoix = Moteur::kVoixActive;
  sw.Parametrage(&param, CSwitch::kCodeEtatVoix);
  Bloc(1.0f);
  EXPECT_EQ(sortie->Controle, 1);
  // Both inputs are control signals but only the one on A is shared, so the output cannot be
  // shared. Once B is released, A alone decides and Commun becomes 1.
  EXPECT_EQ(sortie->Commun, 0);
  sw.LibereAdrInput(CSwitch::kEntreeB, 0);
  Bloc(1.0f);
  EXPECT_EQ(sortie->Controle, 1);
  EXPECT_EQ(sortie->Commun, 1);
}

TEST_F(CSwitchTest, StoppedVoiceIsClearedAndForgetsItsRange) {
  Branche(true, true);
  Bloc(0.0f);
  Bloc(1.0f);
  param.EtatVoix = Moteur::kVoixInactive;
  sw.Parametrage(&param, CSwitch::kCodeEtatVoix);
  EXPECT_EQ(Bloc(1.0f), 0.0f);
  param.EtatVoix = Moteur::kVoixActive;
  sw.Parametrage(&param, CSwitch::kCodeEtatVoix);
  // The range starts again from this block's first value: 0.3 is now its middle, inside the band.
  EXPECT_NEAR(Bloc(0.3f), 0.0f, 1e-6f);
  param.NbVoix = -5;  // none
  sw.Parametrage(&param, CSwitch::kCodeNbVoix);
  // The silence comes from Parametrage itself, as no pass runs after the voice count drops to
  // zero.
  EXPECT_EQ(sortie->Donnees[0], 0.0f);
  EXPECT_EQ(sw.GetAdrOutput(3, 0), nullptr);
}

}  // namespace c_switch_test
