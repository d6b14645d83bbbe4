// The output ceiling: transparent up to +6 dBFS, a smooth bend above, never past ±4.0.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/CPlafond.h"
#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_plafond_test {

float Decibels(float db) { return std::pow(10.0f, db / 20.0f); }

TEST(CPlafond, SamplesUpToTheKneePassBitForBit) {
  const float sousLeCoude = std::nextafter(CPlafond::kCoude, 0.0f);
  for (float x : {0.0f, -0.0f, 1e-30f, 0.25f, -0.5f, 1.0f, -1.0f, 1.5f, Decibels(5.99f), sousLeCoude,
                  -sousLeCoude, CPlafond::kCoude, -CPlafond::kCoude}) {
    EXPECT_EQ(std::bit_cast<uint32_t>(CPlafond::Applique(x)), std::bit_cast<uint32_t>(x)) << x;
  }
  EXPECT_NEAR(CPlafond::kCoude, Decibels(6.0f), 1e-6f);
}

// A sweep far past the knee: the curve rises without a jump or a step steeper than the straight
// line, is the same for both signs, and stays inside the ceiling.
TEST(CPlafond, TheCurveIsContinuousMonotonicAndBounded) {
  constexpr float kPas = 1e-3f;
  float xPrecedent = 0.0f;
  float precedent = CPlafond::Applique(0.0f);
  for (int i = 1; i <= 40000; ++i) {
    const float x = static_cast<float>(i) * kPas;
    const float y = CPlafond::Applique(x);
    ASSERT_GE(y, precedent) << x;
    ASSERT_LE(y - precedent, (x - xPrecedent) * 1.001f) << x;
    ASSERT_LE(y, CPlafond::kPlafond) << x;
    ASSERT_EQ(CPlafond::Applique(-x), -y) << x;
    xPrecedent = x;
    precedent = y;
  }
  // Just past the knee the slope is still that of the straight line.
  const float juste = CPlafond::kCoude + 0.01f;
  EXPECT_NEAR(CPlafond::Applique(juste), juste, 1e-4f);
  // Halfway between the knee and the ceiling in the input, well on the way in the output.
  EXPECT_NEAR(CPlafond::Applique(3.0f), 2.9f, 0.05f);
}

TEST(CPlafond, LevelsFarAboveTheCeilingAreHeldJustUnderIt) {
  for (float x : {Decibels(12.0f), Decibels(20.0f), Decibels(65.0f), 1e30f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::infinity()}) {
    const float y = CPlafond::Applique(x);
    EXPECT_LE(y, CPlafond::kPlafond) << x;
    EXPECT_GT(y, 3.5f) << x;
    EXPECT_EQ(CPlafond::Applique(-x), -y) << x;
  }
  EXPECT_GT(CPlafond::Applique(Decibels(65.0f)), 3.99f);
}

// The engine's output passes the external input unchanged: up to the knee it still does, bit for
// bit, and a signal of +65 dBFS leaves the engine inside ±4.0.
TEST(CPlafond, IsTheLastStageOfTheEngineOutput) {
  using namespace IdsPatch;
  constexpr int64_t kLatenceEntree = CKorvana::kLatenceEntree;
  constexpr int64_t kNombre = 8800;
  EngineHarness h;
  h.Connecte(kSortieExterne, kGaucheMixer);
  h.Connecte(kSortieExterne, kDroiteMixer);
  std::vector<float> entree(kNombre);
  const float amplitude = Decibels(65.0f);
  for (size_t i = 0; i < entree.size(); ++i) {
    entree[i] = amplitude * std::sin(0.01f * static_cast<float>(i));
  }
  const auto s = h.Rend(kNombre, 256, entree);
  int64_t transparents = 0;
  for (int64_t i = kLatenceEntree; i < kNombre; ++i) {
    const float x = entree[static_cast<size_t>(i - kLatenceEntree)];
    const float y = s.gauche[static_cast<size_t>(i)];
    ASSERT_LE(std::fabs(y), CPlafond::kPlafond) << i;
    ASSERT_EQ(y, CPlafond::Applique(x)) << i;
    ASSERT_EQ(s.droite[static_cast<size_t>(i)], y) << i;
    if (std::fabs(x) <= CPlafond::kCoude) {
      ASSERT_EQ(y, x) << i;
      ++transparents;
    }
  }
  EXPECT_GT(transparents, 0);
  EXPECT_GT(SignalAnalysis::Crete(s.gauche), 3.99);
}

}  // namespace c_plafond_test
