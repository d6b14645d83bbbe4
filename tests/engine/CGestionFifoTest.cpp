#include "engine/CGestionFifo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EchecAllocation.h"

namespace c_gestion_fifo_test {

// At 1 kHz one millisecond is one sample, so delays read as sample counts.
constexpr float kFsUnitaire = 1000.0f;

void ChoisitMode(CGestionFifo& ligne, int64_t mode) {
  const ParamGestionFifo param{0, mode};
  ligne.Parametrage(&param, CGestionFifo::kCodeModeLecture);
}

// Writes 1, 2, ..., n: the sample k writes back is then n - k.
void EcritRampe(CGestionFifo& ligne, int n) {
  for (int i = 1; i <= n; ++i) ligne.EntreeFifo(static_cast<float>(i));
}

// A 3010 ms line holds 3010 ms at the session's rate: made ready by Reserve for a higher rate and
// taken over by the rate change, kept when the rate falls, capped at the highest rate the engine
// takes.
TEST(CGestionFifo, CapacityFollowsTheHighestRateReserved) {
  struct Etape {
    float fs;
    bool reserve;
    int64_t capacite;
  };
  const Etape etapes[] = {
      {48000.0f, false, 132741},   // without a reserved line the rate change keeps the length
      {48000.0f, true, 144480},    {96000.0f, true, 288960},  {44100.0f, true, 288960},
      {192000.0f, true, 577920},   {384000.0f, true, 1155840}, {768000.0f, true, 2311680},
      {1536000.0f, true, 4623360}, {3072000.0f, true, 4623360}, {44100.0f, false, 4623360},
  };
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(44100.0f, 3010.0f), 0);
  EXPECT_EQ(ligne.Capacite(), 132741);
  for (const Etape& e : etapes) {
    if (e.reserve) {
      ASSERT_EQ(ligne.Reserve(e.fs), 0);
    }
    ligne.ChgtFreq(e.fs);
    EXPECT_EQ(ligne.Capacite(), e.capacite) << e.fs;
  }
}

// The rate change that takes over a longer line starts it silent, and allocates nothing.
TEST(CGestionFifo, TheLineTakenOverAtTheRateChangeStartsSilentWithoutAllocating) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 20.0f), 0);
  ChoisitMode(ligne, CGestionFifo::kTronque);
  EcritRampe(ligne, 30);
  ASSERT_EQ(ligne.Reserve(2.0f * kFsUnitaire), 0);
  {
    EchecAllocation echec(0);
    ligne.ChgtFreq(2.0f * kFsUnitaire);
    EXPECT_FALSE(echec.Declenche());
  }
  EXPECT_EQ(ligne.Capacite(), 40);
  for (float retardMs = 0.0f; retardMs < 18.0f; retardMs += 0.5f) EXPECT_EQ(ligne.SortieFifo(retardMs), 0.0f);
  ligne.EntreeFifo(7.0f);
  EXPECT_EQ(ligne.SortieFifo(0.0f), 7.0f);
}

TEST(CGestionFifo, EachReadModeInterpolatesItsOwnWay) {
  // Ramp 1..10: x[k] = 10 - k.
  struct Cas {
    int64_t mode;
    float retard;
    float attendu;
  };
  const Cas cas[] = {
      {CGestionFifo::kTronque, 0.0f, 10.0f},
      {CGestionFifo::kTronque, 2.75f, 8.0f},
      {CGestionFifo::kLineaire, 2.25f, 0.75f * 8.0f + 0.25f * 7.0f},
      {1, 2.25f, 0.75f * 8.0f + 0.25f * 7.0f},
      {3, 2.5f, 7.5f},
      {6, 2.5f, 7.5f},
      {-1, 2.5f, 7.5f},
      // Inverted quadratic B-spline: weights -0.5(1-t)^2, t^2 - t - 0.5, -0.5 t^2.
      {CGestionFifo::kSpline, 2.0f, -0.5f * 8.0f - 0.5f * 7.0f},
      {CGestionFifo::kSpline, 2.5f, -0.125f * 8.0f - 0.75f * 7.0f - 0.125f * 6.0f},
  };
  for (const Cas& c : cas) {
    CGestionFifo ligne;
    ASSERT_EQ(ligne.Init(kFsUnitaire, 20.0f), 0);
    ChoisitMode(ligne, c.mode);
    EcritRampe(ligne, 10);
    EXPECT_FLOAT_EQ(ligne.SortieFifo(c.retard), c.attendu) << "mode " << c.mode << " delay " << c.retard;
  }
}

TEST(CGestionFifo, SplineReturnsAConstantWithItsSignInverted) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 20.0f), 0);
  for (int i = 0; i < 20; ++i) ligne.EntreeFifo(0.8f);
  for (float retard : {0.0f, 1.3f, 4.5f, 9.99f}) EXPECT_NEAR(ligne.SortieFifo(retard), -0.8f, 1e-6f) << retard;
}

TEST(CGestionFifo, AllPassFeedsBackItsPreviousOutput) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 20.0f), 0);
  ChoisitMode(ligne, CGestionFifo::kPasseTout);
  EcritRampe(ligne, 10);
  // y = x1 + (1 - f)(x0 - s), then s = y.
  const float y1 = 7.0f + 0.75f * (8.0f - 0.0f);
  EXPECT_FLOAT_EQ(ligne.SortieFifo(2.25f), y1);
  const float y2 = 7.0f + 0.75f * (8.0f - y1);
  EXPECT_FLOAT_EQ(ligne.SortieFifo(2.25f), y2);
}

TEST(CGestionFifo, ReadsStayContinuousAcrossTheWrapOfTheWriteIndices) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 19.0f), 0);  // 19 samples
  ChoisitMode(ligne, CGestionFifo::kTronque);
  const int64_t capacite = ligne.Capacite();
  const int64_t retard = capacite - 3;
  for (int64_t n = 1; n <= 4 * capacite; ++n) {
    ligne.EntreeFifo(static_cast<float>(n));
    EXPECT_EQ(ligne.SortieFifo(0.0f), static_cast<float>(n));
    if (n > retard) {
      EXPECT_EQ(ligne.SortieFifo(static_cast<float>(retard)), static_cast<float>(n - retard)) << n;
    }
  }
}

TEST(CGestionFifo, ReInitSilencesEveryDelayWithoutMovingTheIndices) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 19.0f), 0);
  ChoisitMode(ligne, CGestionFifo::kTronque);
  EcritRampe(ligne, 30);
  ligne.ReInitFifo();
  for (int64_t k = 0; k <= ligne.Capacite(); ++k) EXPECT_EQ(ligne.SortieFifo(static_cast<float>(k)), 0.0f);
  ligne.EntreeFifo(5.0f);
  EXPECT_EQ(ligne.SortieFifo(0.0f), 5.0f);
  EXPECT_EQ(ligne.SortieFifo(1.0f), 0.0f);
}

// A clear zeroes only what was written since the line was last silent: whatever the writes
// before it (none, a few, a run across the wrap, more than the line holds, some after an earlier
// clear), every delay reads silence after it, and the next write reads back alone.
TEST(CGestionFifo, ReInitSilencesWhateverWasWrittenSinceTheLastClear) {
  struct Cas {
    int avant;  // samples written, then a clear, before the writes under test
    int ecrits;
  };
  for (const Cas& c : {Cas{0, 0}, Cas{0, 5}, Cas{0, 19}, Cas{0, 45}, Cas{5, 10}, Cas{15, 10}, Cas{30, 3}, Cas{12, 7}}) {
    CGestionFifo ligne;
    ASSERT_EQ(ligne.Init(kFsUnitaire, 19.0f), 0);
    ChoisitMode(ligne, CGestionFifo::kTronque);
    EcritRampe(ligne, c.avant);
    ligne.ReInitFifo();
    EcritRampe(ligne, c.ecrits);
    ligne.ReInitFifo();
    for (int64_t k = 0; k <= ligne.Capacite(); ++k)
      ASSERT_EQ(ligne.SortieFifo(static_cast<float>(k)), 0.0f) << c.avant << " then " << c.ecrits << ", delay " << k;
    for (CGestionFifo::ModeLecture mode : {CGestionFifo::kSpline, CGestionFifo::kLineaire}) {
      ChoisitMode(ligne, mode);
      for (float retard = 0.0f; retard < 18.0f; retard += 0.75f)
        ASSERT_EQ(ligne.SortieFifo(retard), 0.0f) << c.avant << " then " << c.ecrits << ", mode " << mode;
    }
    ChoisitMode(ligne, CGestionFifo::kTronque);
    ligne.EntreeFifo(5.0f);
    EXPECT_EQ(ligne.SortieFifo(0.0f), 5.0f);
    EXPECT_EQ(ligne.SortieFifo(1.0f), 0.0f);
  }
}

TEST(CGestionFifo, OutOfRangeDelaysStayInsideTheLine) {
  // At 384 kHz the longest delay of a 3010 ms line asks for more samples than it holds.
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(384000.0f, 3010.0f), 0);
  ChoisitMode(ligne, CGestionFifo::kSpline);
  const int64_t capacite = ligne.Capacite();
  for (int64_t n = 1; n <= capacite; ++n) ligne.EntreeFifo(static_cast<float>(n));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float plusRecent = -0.5f * capacite - 0.5f * (capacite - 1);
  for (float retard : {-3.0f, nan, -inf}) EXPECT_FLOAT_EQ(ligne.SortieFifo(retard), plusRecent) << retard;
  // The oldest readable start keeps the two older samples the spline needs inside the line.
  const int64_t k = capacite - 3;
  const float plusAncien = -0.5f * (capacite - k) - 0.5f * (capacite - k - 1);
  for (float retard : {3010.0f, 1e9f, inf}) EXPECT_FLOAT_EQ(ligne.SortieFifo(retard), plusAncien) << retard;
}

TEST(CGestionFifo, NonFiniteSamplesAreStoredAsSilence) {
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(kFsUnitaire, 20.0f), 0);
  ChoisitMode(ligne, CGestionFifo::kTronque);
  ligne.EntreeFifo(std::numeric_limits<float>::quiet_NaN());
  ligne.EntreeFifo(std::numeric_limits<float>::infinity());
  ligne.EntreeFifo(2.0f);
  EXPECT_EQ(ligne.SortieFifo(2.0f), 0.0f);
  EXPECT_EQ(ligne.SortieFifo(1.0f), 0.0f);
  EXPECT_EQ(ligne.SortieFifo(0.0f), 2.0f);
}

TEST(CGestionFifo, FailedAllocationLeavesASilentLineWithoutBuffer) {
  CGestionFifo ligne;
  {
    EchecAllocation echec(0);
    EXPECT_EQ(ligne.Init(48000.0f, 100.0f), 1);
    EXPECT_TRUE(echec.Declenche());
  }
  EXPECT_FALSE(ligne.Alloue());
  ligne.EntreeFifo(1.0f);
  EXPECT_EQ(ligne.SortieFifo(0.0f), 0.0f);
  EXPECT_EQ(ligne.AllocationFifo(), 0);
  EXPECT_TRUE(ligne.Alloue());
  ligne.LiberationFifo();
  ligne.Fin();
  EXPECT_FALSE(ligne.Alloue());
}

}  // namespace c_gestion_fifo_test
