// The conversion driving a real engine: what a parameter write does to the sound.

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "plugin/Conversion.h"
#include "presets/ParamProgrammeV1.h"
#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"
#include "tools/support/DirectEngine.h"

using namespace ParamId;

namespace conversion_audio_test {

class ConversionAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParamProgramme p{};
    ParamProgrammeV1::setToDefaultV1(p);
    p.canalMidi = 0.0f;
    conversion.replaceProgramme(p);
    conversion.applyProgramme();
    // A plain voice: envelopes on the keyboard gate, the filter wide open.
    conversion.setParameterEx(CHOIX_TRIGG_ENVELOPPES, 1.0f);
    conversion.setParameterEx(COARSE_TUNE_FILTER, 0.8f);
  }

  // The left channel of the last half of `seconds` of sound, the first half letting it settle.
  std::vector<float> settled(double seconds) {
    const auto sound = harness.RendSecondes(seconds);
    return {sound.gauche.begin() + static_cast<long>(sound.gauche.size() / 2), sound.gauche.end()};
  }

  EngineHarness harness;
  DirectEngine engine{harness.Moteur()};
  Conversion conversion{engine, nullptr};
};

TEST_F(ConversionAudioTest, CoarseTuneAndRangeSetThePitch) {
  conversion.setParameterEx(AMOUNT_FM1_OSC1, 0.0f);  // no keyboard tracking: the knobs alone
  harness.NoteOn(60);
  struct Case {
    int id;
    float value;
    double hertz;
  };
  // Middle range (x 0.5), centred coarse tune: 261.62 / 2; coarse 0.75 is one octave up; the next
  // range down and the centred coarse tune each take an octave off again.
  const Case cases[] = {{COARSE_TUNE_OSC1, 0.5f, 130.81},
                        {COARSE_TUNE_OSC1, 0.75f, 261.62},
                        {RANGE_OSC1, 0.3f, 130.81},
                        {COARSE_TUNE_OSC1, 0.5f, 65.405}};
  for (const Case& c : cases) {
    conversion.setParameterEx(c.id, c.value);
    const double measured = SignalAnalysis::FrequenceParPassagesZero(settled(0.6), harness.FreqEch());
    EXPECT_NEAR(measured, c.hertz, c.hertz * 0.003) << c.id << " = " << c.value;
  }
}

TEST_F(ConversionAudioTest, MasterVolumeFollowsItsDecibelCurve) {
  harness.NoteOn(60);
  conversion.setParameterEx(VOLUME_GENERAL, 0.7f);  // 0 dB
  const double full = SignalAnalysis::Rms(settled(0.4));
  ASSERT_GT(full, 1e-4);
  conversion.setParameterEx(VOLUME_GENERAL, 0.6f);  // -10 dB
  const double lower = SignalAnalysis::Rms(settled(0.4));
  EXPECT_NEAR(SignalAnalysis::EnDb(lower / full), -10.0, 0.5);
}

TEST_F(ConversionAudioTest, BypassedDefaultSilencesTheVoice) {
  harness.NoteOn(60);
  const double playing = SignalAnalysis::Rms(settled(0.2));
  ASSERT_GT(playing, 1e-3);
  conversion.setParameterEx(IN_AUDIO2_MIXER, -2.0f);  // the VCA no longer reaches the mixer
  EXPECT_LT(SignalAnalysis::EnDb(SignalAnalysis::Rms(settled(0.2)) / playing), -60.0);
  conversion.setParameterEx(IN_AUDIO2_MIXER, -1.0f);
  EXPECT_NEAR(SignalAnalysis::EnDb(SignalAnalysis::Rms(settled(0.2)) / playing), 0.0, 1.0);
}

}  // namespace conversion_audio_test
