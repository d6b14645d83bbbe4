/*
 * Checks a sine oscillator that moves on by one sample with each GestionLfo call, and its power
 * stage, SortieLfoPuissance, which raises four to the current sine times a depth. An instance is
 * started with Init and then given its rate through Parametrage. The power stage reads the value
 * of the last GestionLfo call without moving the oscillator, so the tests call it several times
 * per sample with different depths.
 */
#include "engine/CLfoSin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EchecAllocation.h"

namespace c_lfo_sin_test {

constexpr float kFs = 48000.0f;

// An ASSERT that fails here leaves only this helper, and the calling test goes on.
void Initialise(CLfoSin& lfo, float vitesse) {
  const ParamLfoSin param{vitesse, kFs, 1};
  ASSERT_EQ(lfo.Init(&param, 0), 0);
  lfo.Parametrage(&param, CLfoSin::kCodeVitesse);
}

TEST(CLfoSin, RunsASineAtItsRate) {
  CLfoSin lfo;
  Initialise(lfo, 100.0f);
  int64_t montees = 0;
  float precedent = 0.0f, crete = 0.0f;
  for (int64_t i = 0; i < static_cast<int64_t>(kFs); ++i) {
    const float x = lfo.GestionLfo();
    // Counts upward zero crossings, one per cycle. precedent starts at 0, which is not below zero,
    // so the first sample is not counted.
    montees += precedent < 0.0f && x >= 0.0f;
    precedent = x;
    crete = std::max(crete, std::fabs(x));
  }
  EXPECT_NEAR(static_cast<double>(montees), 100.0, 1.0);
  EXPECT_NEAR(crete, 1.0f, 1e-3f);
}

TEST(CLfoSin, PowerStageRaisesFourToTheScaledSine) {
  CLfoSin lfo;
  Initialise(lfo, 1.0f);
  float minimum = 10.0f, maximum = 0.0f;
  // One second at 1 Hz is a full cycle, so the sine reaches both -1 and 1 and the power stage both
  // 1/4 and 4.
  for (int64_t i = 0; i < static_cast<int64_t>(kFs); ++i) {
    const float s = lfo.GestionLfo();
    EXPECT_NEAR(lfo.SortieLfoPuissance(0.5f), std::pow(4.0f, 0.5f * s), 2e-3f);
    EXPECT_FLOAT_EQ(lfo.SortieLfoPuissance(0.0f), 1.0f);
    minimum = std::min(minimum, lfo.SortieLfoPuissance(1.0f));
    maximum = std::max(maximum, lfo.SortieLfoPuissance(1.0f));
  }
  EXPECT_NEAR(minimum, 0.25f, 1e-3f);
  EXPECT_NEAR(maximum, 4.0f, 1e-2f);
}

TEST(CLfoSin, ExponentsBeyondTheTableStayOnIt) {
  CLfoSin lfo;
  Initialise(lfo, 1.0f);
  for (int64_t i = 0; i < static_cast<int64_t>(kFs); ++i) {
    lfo.GestionLfo();
    // A depth of 50 would ask for 4^50 at the crest, but the result has to stay within 1/4 to 4. A
    // NaN result would fail both comparisons.
    for (float p : {-50.0f, -1.5f, 1.5f, 50.0f, std::numeric_limits<float>::quiet_NaN()}) {
      const float y = lfo.SortieLfoPuissance(p);
      ASSERT_GE(y, 0.25f - 1e-6f) << p;
      ASSERT_LE(y, 4.0f + 1e-6f) << p;
    }
  }
}

TEST(CLfoSin, RatesBelowTheMinimumAreRaised) {
  CLfoSin lfo;
  Initialise(lfo, 1.0f);
  for (float vitesse : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const ParamLfoSin param{vitesse, kFs, 1};
    lfo.Parametrage(&param, CLfoSin::kCodeVitesse);
    EXPECT_EQ(lfo.Vitesse(), CLfoSin::kVitesseMin) << vitesse;
  }
  // A different code must leave the rate alone: the 5 is ignored and the minimum from the loop
  // stays.
  const ParamLfoSin autreCode{5.0f, kFs, 1};
  lfo.Parametrage(&autreCode, CLfoSin::kCodeVitesse + 1);
  EXPECT_EQ(lfo.Vitesse(), CLfoSin::kVitesseMin);
}

// The tables are built once for the whole process: an instance needs no memory of its own, and
// two instances run the same curve.
TEST(CLfoSin, InstancesShareTheProcessTablesAndAllocateNothing) {
  const ParamLfoSin param{1.0f, kFs, 1};
  CLfoSin premier;
  ASSERT_EQ(premier.Init(&param, 0), 0);
  // Set up after the first instance has started, when the shared tables exist. From here the first
  // allocation would trip the guard.
  EchecAllocation echec(0);
  CLfoSin second;
  ASSERT_EQ(second.Init(&param, 0), 0);
  EXPECT_FALSE(echec.Declenche());
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(premier.GestionLfo(), second.GestionLfo()) << n;
    ASSERT_EQ(premier.SortieLfoPuissance(0.7f), second.SortieLfoPuissance(0.7f)) << n;
  }
}

}  // namespace c_lfo_sin_test
