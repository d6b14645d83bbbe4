/*
 * Checks a module that reads a user curve at a position set by its input or swept at a given rate,
 * then smooths what it read. The Suiveur bench starts one voice and takes its output; a test hands
 * over a curve, sets rate, amount and smoothing, and calls Branche only if the input should count.
 * Lit then runs one block on a constant input and returns its last sample. The phase of the sweep
 * and the smoothing carry over between calls to Lit.
 */
#include "engine/CTracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace c_tracking_test {

constexpr int64_t kBloc = 44;

struct Suiveur {
  CTracking t;
  ParamTracking p;
  CSortie source;
  BufferAudio* sortie = nullptr;

  explicit Suiveur(float fs = 44100.0f) {
    p.NbVoix = 1;
    p.TailleBloc = kBloc;
    p.TailleHistorique = 12;
    EXPECT_EQ(t.Init(&p, CTracking::kCodeNbVoix, fs), 0);
    p.NumVoix = 0;
    p.EtatVoix = Moteur::kVoixActive;
    t.Parametrage(&p, CTracking::kCodeEtatVoix);
    sortie = t.GetAdrOutput(CTracking::kSortie, 0);
    CSortie::Format f;
    f.Controle = true;
    EXPECT_EQ(source.Init(f), 0);
  }

  // Smoothing is in units of 10 ms, and the default of 0 lets each block show the curve value
  // directly.
  void Regle(float vitesse, float quantite = 1.0f, float lissage = 0.0f) {
    p.Vitesse = vitesse;
    p.Niveau1 = quantite;
    p.Attaque = lissage;
    p.Synchro = 0;
    t.Parametrage(&p, CTracking::kCodeReglage);
  }

  void Branche() { t.SetAdrBufferInput(CTracking::kEntree, source.Acquiert(0), 0); }

  // The source is filled in any case, but the value has no effect until Branche has bound it.
  float Lit(float entree) {
    std::fill_n(source.Bloc(0), kBloc, entree);
    t.GestionTracking();
    return sortie->Donnees[kBloc - 1];
  }
};

// Needs n of at least 2, because the step divides by n - 1. With 255 points, point 127 is exactly
// the middle, 0.
std::vector<float> Droite(int64_t n) {
  std::vector<float> points(n);
  for (int64_t i = 0; i < n; ++i) points[i] = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
  return points;
}

TEST(CTracking, AStraightLinePassesARampUnchanged) {
  Suiveur s;
  const auto droite = Droite(255);
  s.t.SetCourbe(droite.data(), 255);
  s.Regle(0.0f);
  s.Branche();
  // Stays short of +1, where the reading wraps to the first point and would return -1.
  for (float x = -0.99f; x < 0.99f; x += 0.01f) ASSERT_NEAR(s.Lit(x), x, 1e-5f) << x;
}

TEST(CTracking, UserCurveMapsInputsToItsPoints) {
  Suiveur s;
  // An input x reads position (x + 1) * N / 2. For -0.75 that is 0.5, halfway between 0 and 1 in
  // value as well.
  const float points[] = {0.0f, 1.0f, -0.5f, 0.25f, 0.0f};  // N = 4
  s.t.SetCourbe(points, 5);
  s.Regle(0.0f);
  s.Branche();
  // Rate 0: input -1 reads point 0, 0 the middle point, 0.5 point 3, +1 wraps to point 0.
  EXPECT_FLOAT_EQ(s.Lit(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(s.Lit(-0.5f), 1.0f);
  EXPECT_FLOAT_EQ(s.Lit(0.0f), -0.5f);
  EXPECT_FLOAT_EQ(s.Lit(0.5f), 0.25f);
  EXPECT_FLOAT_EQ(s.Lit(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(s.Lit(-0.75f), 0.5f);  // halfway between points 0 and 1
}

TEST(CTracking, CurveLfoSweepsAtTheSetRate) {
  Suiveur s;
  const auto droite = Droite(255);
  s.t.SetCourbe(droite.data(), 255);
  s.Regle(2.0f);  // a saw from -1 to 1, twice a second
  int64_t remontees = 0;
  float precedent = s.Lit(0.0f);
  const int64_t blocs = 10 * 44100 / kBloc;
  for (int64_t b = 0; b < blocs; ++b) {
    const float y = s.Lit(0.0f);
    // The saw climbs by about 0.004 per block and falls by nearly 2 when it restarts, so a drop of
    // more than 1 marks one period. Ten seconds at 2 Hz make 20 of them.
    if (y < precedent - 1.0f) ++remontees;
    precedent = y;
  }
  EXPECT_NEAR(static_cast<double>(remontees), 20.0, 1.0);
}

TEST(CTracking, WithoutACurveTheOutputIsSilent) {
  Suiveur s;
  s.Regle(1.0f);
  for (int b = 0; b < 10; ++b) EXPECT_EQ(s.Lit(0.3f), 0.0f);
}

TEST(CTracking, HostileCurvesAndInputsStayInBounds) {
  Suiveur s;
  const float un[] = {0.5f};
  s.t.SetCourbe(un, 1);  // refused: would make the wrap endless
  EXPECT_FALSE(s.t.ACourbe());
  s.t.SetCourbe(nullptr, 255);
  EXPECT_FALSE(s.t.ACourbe());

  // After the two refusals a valid curve is accepted, and cutting the longer one must leave a
  // curve in place.
  const auto droite = Droite(255);
  s.t.SetCourbe(droite.data(), 255);
  const auto longue = Droite(1000);  // more than the capacity: cut, never overflowing
  s.t.SetCourbe(longue.data(), 1000);
  EXPECT_TRUE(s.t.ACourbe());

  s.Regle(0.0f);
  s.Branche();
  // The curve stays within -1..1, so the output must as well for infinite and NaN inputs. At 3.5e7
  // neighbouring floats are 4 apart, and subtracting a small period can be lost to rounding.
  for (float x : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  3.5e7f}) {
    const float y = s.Lit(x);
    EXPECT_TRUE(std::isfinite(y)) << x;
    EXPECT_LE(std::fabs(y), 1.0f) << x;
  }
  const float nan[] = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f};
  s.t.SetCourbe(nan, 3);
  // Input -1 reads point 0, the NaN one, which must not reach the output.
  EXPECT_TRUE(std::isfinite(s.Lit(-1.0f)));
}

TEST(CTracking, SmoothingKeepsItsTimeAcrossRateChanges) {
  for (float fs : {44100.0f, 96000.0f}) {
    Suiveur s(44100.0f);
    const float points[] = {0.0f, 1.0f, 1.0f};
    s.t.SetCourbe(points, 3);
    s.Regle(0.0f, 1.0f, 1.0f);  // 10 ms
    // The rate changes after the smoothing was set, so the time has to be worked out again for the
    // new rate.
    s.t.ChgtFreq(fs);
    s.Branche();
    // Reads point 0 and rests the output at 0 before the step.
    s.Lit(-1.0f);
    // Input 0 reads the middle point (1.0); after 10 ms the output has covered 1 - 1/e.
    const int64_t blocs = static_cast<int64_t>(std::lround(0.01 * fs / kBloc));
    float y = 0.0f;
    for (int64_t b = 0; b < blocs; ++b) y = s.Lit(0.0f);
    EXPECT_NEAR(y, 1.0f - std::exp(-1.0f), 0.03f) << fs;
  }
}

TEST(CTracking, PositionReportsDirectionOnlyForSlowSweeps) {
  Suiveur s;
  const auto droite = Droite(255);
  s.t.SetCourbe(droite.data(), 255);
  s.Regle(1.0f);
  s.Lit(0.0f);
  // A plain position stays within -1..1, as the fast sweep shows below, so a value above 50 also
  // carries the direction.
  EXPECT_GT(s.t.GetPosition(), 50.0f);
  s.Regle(10.0f);
  s.Lit(0.0f);
  EXPECT_LE(std::fabs(s.t.GetPosition()), 1.0f);
}

}  // namespace c_tracking_test
