/*
 * Checks how the engine blends four programmes into one by weight. The fixture gives each corner
 * one easily recognised value, a test picks mixing methods per parameter in the fake instrument,
 * and `morph` runs the engine so that `mixed` can read the outcome. Parameters without a listed
 * method take the weighted mean.
 */
#include "soundmap/CMorphEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "tools/support/FakeInstrument.h"

namespace c_morph_engine_test {

class CMorphEngineTest : public ::testing::Test {
 protected:
  CMorphEngineTest() {
    // Corner j holds j + 1 for every parameter, with a few parameters set apart.
    for (int j = 0; j < 4; ++j) {
      // Parameter 258 is filled here too, so if the engine mixed it, the 77 placed in `result`
      // below would be replaced by a mean of 1 to 4.
      for (int id = 0; id <= 264; ++id) FakeInstrument::set(corners[j], id, static_cast<float>(j + 1));
      pointers[j] = &corners[j];
    }
    FakeInstrument::set(result, 258, 77.0f);
  }

  void morph(const std::array<float, 4>& weights) { engine.morph(&result, pointers.data(), weights.data(), 4); }
  float mixed(int id) const { return FakeInstrument::get(result, id); }

  // Declared before `engine`, which is given its address, so it is built first and destroyed last.
  FakeInstrument instrument;
  CMorphEngine engine{&instrument};
  std::array<ParamProgramme, 4> corners{};
  std::array<ParamProgramme*, 4> pointers{};
  ParamProgramme result{};
};

TEST_F(CMorphEngineTest, EachMethodMixesAsItSays) {
  instrument.methods = {{1, ISoundMapSupport::kMorphHeaviest}, {200, ISoundMapSupport::kMorphHeaviest},
                        {5, ISoundMapSupport::kMorphRoundedMean}, {6, 7}};
  const std::array<float, 4> weights = {1.0f, 2.0f, 3.0f, 4.0f};
  morph(weights);
  // (1*1 + 2*2 + 3*3 + 4*4) / 10
  EXPECT_FLOAT_EQ(mixed(0), 3.0f);
  EXPECT_FLOAT_EQ(mixed(264), 3.0f);
  EXPECT_FLOAT_EQ(mixed(1), 4.0f);
  EXPECT_FLOAT_EQ(mixed(200), 4.0f);
  EXPECT_FLOAT_EQ(mixed(5), 3.0f);
  EXPECT_FLOAT_EQ(mixed(6), 0.0f);  // a method nobody knows
  EXPECT_FLOAT_EQ(mixed(258), 77.0f);  // outside the walk: untouched
}

TEST_F(CMorphEngineTest, RoundedMeanRoundsHalfUp) {
  instrument.methods = {{5, ISoundMapSupport::kMorphRoundedMean}};
  // Parameter 4 has no method listed and keeps the plain mean, which shows that the rounding
  // belongs to parameter 5 alone.
  morph({1.0f, 1.0f, 0.0f, 0.0f});  // mean 1.5
  EXPECT_FLOAT_EQ(mixed(5), 2.0f);
  EXPECT_FLOAT_EQ(mixed(4), 1.5f);
}

TEST_F(CMorphEngineTest, HeaviestTakesTheFirstOfEqualWeights) {
  instrument.methods = {{9, ISoundMapSupport::kMorphHeaviest}};
  // Corners 1 and 2 tie; corner 1 holds 2, while taking the later one would give 3.
  morph({0.0f, 2.0f, 2.0f, 1.0f});
  EXPECT_FLOAT_EQ(mixed(9), 2.0f);
}

TEST_F(CMorphEngineTest, InverseDistanceWeightsGiveTheWeightedMean) {
  // Distances 1, 2, 4 and 8 from the pointer: weights 1, 1/2, 1/4, 1/8.
  const std::array<float, 4> weights = {1.0f, 0.5f, 0.25f, 0.125f};
  FakeInstrument::set(corners[0], 24, 0.2f);
  FakeInstrument::set(corners[1], 24, 0.4f);
  FakeInstrument::set(corners[2], 24, 0.6f);
  FakeInstrument::set(corners[3], 24, 1.0f);
  morph(weights);
  // The sum is 0.675, and 0.675 / 1.875 = 0.36.
  const double expected = (1.0 * 0.2 + 0.5 * 0.4 + 0.25 * 0.6 + 0.125 * 1.0) / 1.875;
  EXPECT_NEAR(mixed(24), expected, 1e-6);
}

TEST_F(CMorphEngineTest, ProgrammesWithoutWeightAreNeverRead) {
  // A corner of weight zero may have no programme at all, so the engine has to test the weight
  // before it touches the pointer.
  pointers[1] = nullptr;
  pointers[3] = nullptr;
  morph({1.0f, 0.0f, 3.0f, 0.0f});
  EXPECT_FLOAT_EQ(mixed(0), (1.0f * 1.0f + 3.0f * 3.0f) / 4.0f);
  EXPECT_EQ(instrument.programmesRead, (std::set<const ParamProgramme*>{&corners[0], &corners[2]}));
}

TEST_F(CMorphEngineTest, NoPositiveWeightSumLeavesTheResultAlone) {
  const ParamProgramme before = result;
  morph({0.0f, 0.0f, 0.0f, 0.0f});
  // These weights add up to -1, the case of a negative sum beside the zero sum above.
  morph({1.0f, -2.0f, 0.0f, 0.0f});
  EXPECT_EQ(std::memcmp(&before, &result, sizeof result), 0);
}

}  // namespace c_morph_engine_test
