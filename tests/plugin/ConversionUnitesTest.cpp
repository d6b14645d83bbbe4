/*
 * Checks the functions that turn a parameter value between 0 and 1 into a sound unit, against
 * breakpoint tables written out here. One table drives both the interpolation test and the
 * clamping test, so a converter added to it gets both. The remaining tests cover single worked
 * values, the inverse of the amount curve, and the tempo sync index, which moves in steps instead
 * of along a line.
 */
#include "plugin/ConversionUnites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ConversionUnites;

namespace conversion_unites_test {

// The points are the expected outputs at evenly spaced inputs from 0 to 1, so their number sets
// the spacing: the 7 of NotchFreq lie 1/6 apart, and input 0.5 gives the fourth, 1.
struct Converter {
  const char* name;
  float (*convert)(float);
  std::vector<float> points;
};

const std::vector<Converter>& converters() {
  static const std::vector<Converter> table{
      {"Amount", ParamToAmount, {0, 0.01f, 0.025f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.8f, 1}},
      {"AmountSym", ParamToAmountSym, {-1, -0.8f, -0.7f, -0.5f, -0.3f, -0.2f, -0.1f, -0.05f, -0.025f, -0.01f, 0,
                                       0.01f, 0.025f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.8f, 1}},
      {"Panoramique", ParamToPanoramique, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}},
      {"DryWet", ParamToDryWet, {0, 0.01f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1}},
      {"FineTune", ParamToFineTune, {0.9438743f, 0.9615f, 0.9804f, 0.9852f, 0.99f, 1, 1.01f, 1.015f, 1.02f, 1.04f,
                                     1.0594631f}},
      {"CoarseTuneLfo", ParamToCoarseTuneLfo, {0.03f, 0.05f, 0.1f, 0.3f, 0.5f, 1, 3, 5, 10, 20, 30}},
      {"Width", ParamToWidth, {0.95f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.46f, 0.38f, 0.3f, 0.2f, 0.02f}},
      {"WidthSeq", ParamToWidthSeq, {0.001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.99f}},
      {"CoarseFreqFiltre", ParamToCoarseFreqFiltre, {10, 30, 100, 300, 1000, 3000, 20000}},
      {"NotchFreq", ParamToNotchFreq, {0.25f, 0.3333333f, 0.5f, 1, 2, 3, 4}},
      {"ResonnanceFiltre", ParamToResonnanceFiltre, {0, 0.1f, 0.2f, 0.5f, 1, 2, 3, 5, 10, 15, 20}},
      {"ResonnanceFiltreMoog", ParamToResonnanceFiltreMoog, {0, 1, 5, 12, 17, 19, 19.2f, 19.6f, 19.8f, 19.99f, 20}},
      {"EnvAttack", ParamToEnvAttack, {0.5f, 5, 10, 50, 100, 500, 1000, 5000, 10000}},
      {"EnvDecay", ParamToEnvDecay, {1, 7, 20, 50, 100, 500, 1000, 5000, 30000}},
      {"EnvRelease", ParamToEnvRelease, {1, 7, 20, 50, 100, 500, 1000, 5000, 30000}},
      {"DelaiMs", ParamToDelaiMs, {1, 20, 50, 70, 100, 200, 500, 700, 1000, 2000, 3000}},
      {"TempsSuiveur", ParamToTempsSuiveur, {0.01f, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 5000}},
      {"RateSampleHold", ParamToRateSampleHold, {0.001f, 0.1f, 0.5f, 1, 2, 5, 10, 12, 15, 20, 100}},
      {"CutOffNoise", ParamToCutOffNoise, {0.99f, 0.98f, 0.95f, 0.9f, 0.85f, 0.8f, 0.7f, 0.6f, 0.5f, 0.3f, 0}},
      {"dBGain", ParamTodBGain, {-200, -80, -60, -40, -30, -20, -10, 0, 5, 10, 20}},
  };
  return table;
}

// Absolute below 1 and relative above it: 1e-5 for an expected 0.01, but 0.2 for 20000, where a
// float cannot hold a fixed 1e-5.
float tolerance(float expected) { return 1e-5f * std::max(1.0f, std::fabs(expected)); }

TEST(ConversionUnites, EveryConverterPassesThroughItsPointsAndMidpoints) {
  for (const Converter& c : converters()) {
    const int n = static_cast<int>(c.points.size()) - 1;
    for (int k = 0; k <= n; ++k) {
      const float x = static_cast<float>(k) / static_cast<float>(n);
      EXPECT_NEAR(c.convert(x), c.points[k], tolerance(c.points[k])) << c.name << " point " << k;
      // The last point starts no segment, and points[k + 1] would read past the end.
      if (k < n) {
        // Halfway between two points the result must be their plain average, which rules out steps
        // and logarithmic curves: for CoarseFreqFiltre between 3000 and 20000, input 5.5/6 gives
        // 11500.
        const float mid = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        const float expected = 0.5f * (c.points[k] + c.points[k + 1]);
        EXPECT_NEAR(c.convert(mid), expected, tolerance(expected)) << c.name << " segment " << k;
      }
    }
  }
}

// The ends are those of the input, not the smallest and largest output: Width falls, so -0.5 and
// NaN give 0.95 and 7 gives 0.02. The comparison is exact, so clamping must return the end point
// itself, without rounding.
TEST(ConversionUnites, OutOfRangeAndNaNClampToTheEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Converter& c : converters()) {
    EXPECT_EQ(c.convert(-0.5f), c.points.front()) << c.name;
    EXPECT_EQ(c.convert(nan), c.points.front()) << c.name;
    EXPECT_EQ(c.convert(1.0f), c.points.back()) << c.name;
    EXPECT_EQ(c.convert(7.0f), c.points.back()) << c.name;
    EXPECT_EQ(c.convert(std::numeric_limits<float>::infinity()), c.points.back()) << c.name;
  }
}

TEST(ConversionUnites, NamedValues) {
  EXPECT_EQ(ParamToFineTune(0.5f), 1.0f);
  // 0.45 lies halfway between the points 0.1 (at 0.4) and 0.2 (at 0.5); the next line goes the
  // other way, 0.11111 being 0.1111 of that segment.
  EXPECT_NEAR(ParamToAmount(0.45f), 0.15f, 1e-6f);
  EXPECT_NEAR(AmountToParam(0.11111f), 0.41111f, 1e-6f);
  EXPECT_EQ(ParamToCoarseTuneLfo(0.0f), 0.03f);
  EXPECT_EQ(ParamToCoarseTuneLfo(1.0f), 30.0f);
}

// The round trip works because the amount points strictly rise, so each amount belongs to one
// input.
TEST(ConversionUnites, AmountToParamInvertsParamToAmount) {
  for (int i = 0; i <= 1000; ++i) {
    const float x = static_cast<float>(i) / 1000.0f;
    EXPECT_NEAR(AmountToParam(ParamToAmount(x)), x, 2e-6f) << x;
  }
  // Amounts outside 0 to 1 clamp to the ends of the parameter, and NaN goes to 0, as in the
  // forward direction.
  EXPECT_EQ(AmountToParam(1.5f), 1.0f);
  EXPECT_EQ(AmountToParam(-0.1f), 0.0f);
  EXPECT_EQ(AmountToParam(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(ConversionUnites, SyncIndexInSixteenSteps) {
  struct Case {
    float x;
    int64_t index;
  };
  // The cases sit on both sides of the step edges, which are multiples of 1/16. Steps 0 to 6 give
  // -8 to -2 and steps 7 to 15 give 1 to 9: 0.43 is in step 6, hence -2, while 0.4375 is exactly
  // 7/16, hence 1. Input 1 stays in the last step.
  const Case cases[] = {{-1.0f, -8}, {0.0f, -8}, {0.06f, -8}, {0.0625f, -7}, {0.4f, -2}, {0.43f, -2},
                        {0.4375f, 1}, {0.49f, 1}, {0.5f, 2}, {0.9f, 8}, {0.9375f, 9}, {1.0f, 9},
                        {3.0f, 9}, {std::numeric_limits<float>::quiet_NaN(), -8}};
  for (const Case& c : cases) EXPECT_EQ(ParamToSyncLfo(c.x), c.index) << c.x;
  // Hundredths are finer than 1/16, so the sweep lands in every step and shows that the gap
  // between -2 and 1 is never filled.
  for (int i = 0; i <= 100; ++i) {
    const int64_t index = ParamToSyncLfo(static_cast<float>(i) / 100.0f);
    EXPECT_NE(index, -1);
    EXPECT_NE(index, 0);
  }
}

}  // namespace conversion_unites_test
