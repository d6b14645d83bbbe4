#include "tools/support/ScenarioEngine.h"

#include <gtest/gtest.h>

#include <set>

namespace scenario_engine_test {

// The heaviest benchmark scenario is what it says: every cable it asks for is patched into an
// input that held none, all 32 voices play, and the sequencer walks through its steps.
TEST(ScenarioEngine, TheHeaviestPatchTakesEveryCableAndItsSequencerSteps) {
  constexpr int64_t kVoix = 32;
  ScenarioEngine scenario;
  ASSERT_TRUE(scenario.Prepare(44100.0f, kVoix, Scenarios::kPireCas));
  EXPECT_EQ(scenario.Branche(Scenarios::kCablesPireCas), 0);
  for (int64_t i = 0; i < kVoix; ++i) scenario.Note(ScenarioEngine::Touche(i, kVoix), true);
  int64_t pas = scenario.PasSequenceur();
  std::set<int64_t> pasJoues{pas};
  int64_t changements = 0;
  for (int64_t bloc = 0; bloc < 44100 / ScenarioEngine::kTrameHote; ++bloc) {
    scenario.Rend();
    const int64_t suivant = scenario.PasSequenceur();
    changements += suivant != pas ? 1 : 0;
    pas = suivant;
    pasJoues.insert(pas);
  }
  EXPECT_GE(changements, 8);
  EXPECT_GE(pasJoues.size(), 8u);
  EXPECT_EQ(scenario.Sonnantes(), kVoix);
}

// Chords of every size the benchmarks hold spread over the same keys: distinct keys (each its own
// voice) across three octaves, centred on the same pitch.
TEST(ScenarioEngine, ChordsOfEverySizeSpanTheSameKeys) {
  for (int64_t n : {1, 8, 16, 32}) {
    std::set<int64_t> touches;
    double somme = 0.0;
    for (int64_t i = 0; i < n; ++i) {
      const int64_t touche = ScenarioEngine::Touche(i, n);
      EXPECT_GE(touche, 48) << n;
      EXPECT_LT(touche, 84) << n;
      touches.insert(touche);
      somme += static_cast<double>(touche);
    }
    EXPECT_EQ(static_cast<int64_t>(touches.size()), n);
    EXPECT_NEAR(somme / static_cast<double>(n), 65.5, 0.5) << n;
  }
}

}  // namespace scenario_engine_test
