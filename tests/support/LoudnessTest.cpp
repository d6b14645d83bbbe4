// The loudness meter against the standard's own figures: its reference tone, its filter at the
// rate it is defined for, the same filter at 44.1 kHz, and the two gates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "Loudness.h"

namespace {

std::vector<float> Tone(double frequency, double amplitude, double seconds, double fs) {
  std::vector<float> signal(static_cast<size_t>(seconds * fs));
  for (size_t i = 0; i < signal.size(); ++i)
    signal[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / fs));
  return signal;
}

std::vector<float> Joined(std::vector<float> first, const std::vector<float>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(Loudness, AFullScaleToneInOneChannelReadsTheStandardsReferenceInBothRates) {
  for (double fs : {48000.0, 44100.0}) {
    SCOPED_TRACE(fs);
    const std::vector<float> tone = Tone(997.0, 1.0, 3.0, fs);
    const std::vector<float> silence(tone.size(), 0.0f);
    EXPECT_NEAR(Loudness::Integrated(tone, silence, fs), -3.01, 0.02);
    EXPECT_NEAR(Loudness::Integrated(silence, tone, fs), -3.01, 0.02);
    EXPECT_NEAR(Loudness::Integrated(tone, tone, fs), 0.0, 0.02);
    const std::vector<float> quieter = Tone(997.0, 0.1, 3.0, fs);
    EXPECT_NEAR(Loudness::Integrated(quieter, quieter, fs), -20.0, 0.02);
  }
}

TEST(Loudness, TheWeightingIsTheStandardsFilterAtAnyRate) {
  const auto at48k = Loudness::KWeighting(48000.0);
  EXPECT_DOUBLE_EQ(at48k[0].b0, 1.53512485958697);
  EXPECT_DOUBLE_EQ(at48k[0].a2, 0.73248077421585);
  EXPECT_DOUBLE_EQ(at48k[1].b1, -2.0);
  EXPECT_DOUBLE_EQ(at48k[1].a1, -1.99004745483398);

  // The reference tone's gain is what the -0.691 of the definition takes back; the shelf lifts
  // the treble by 4 dB, the high-pass takes the lowest bass away.
  EXPECT_NEAR(Loudness::ResponseDb(at48k, 997.0, 48000.0), 0.691, 0.01);
  EXPECT_NEAR(Loudness::ResponseDb(at48k, 10000.0, 48000.0), 4.0, 0.1);
  EXPECT_LT(Loudness::ResponseDb(at48k, 20.0, 48000.0), -10.0);

  const auto at44k = Loudness::KWeighting(44100.0);
  for (double frequency : {20.0, 40.0, 100.0, 500.0, 997.0, 1500.0, 2000.0, 5000.0, 10000.0, 15000.0}) {
    EXPECT_NEAR(Loudness::ResponseDb(at44k, frequency, 44100.0), Loudness::ResponseDb(at48k, frequency, 48000.0), 0.05)
        << frequency << " Hz";
  }
}

TEST(Loudness, SilenceAndQuietPassagesAreGatedOut) {
  constexpr double fs = 44100.0;
  const std::vector<float> loud = Tone(997.0, 0.1, 4.0, fs);  // -20 LUFS in both channels
  const std::vector<float> silence(loud.size(), 0.0f);
  struct Case {
    const char* what;
    std::vector<float> signal;
    double lufs;
  };
  const Case cases[] = {
      {"then silence: below the absolute gate", Joined(loud, silence), -20.0},
      {"then 30 dB down: below the relative gate", Joined(loud, Tone(997.0, 0.1 / 31.62, 4.0, fs)), -20.0},
      {"then 6 dB down: counted, the mean of both powers", Joined(loud, Tone(997.0, 0.05, 4.0, fs)),
       -20.0 + 10.0 * std::log10((1.0 + 0.25) / 2.0)},
  };
  for (const Case& c : cases) {
    // Three of the 77 blocks span the step and hold some of each part: 0.17 dB at most.
    EXPECT_NEAR(Loudness::Integrated(c.signal, c.signal, fs), c.lufs, 0.2) << c.what;
  }
  EXPECT_EQ(Loudness::Integrated(silence, silence, fs), -std::numeric_limits<double>::infinity());
  const std::vector<float> shorterThanABlock = Tone(997.0, 0.5, 0.3, fs);
  EXPECT_EQ(Loudness::Integrated(shorterThanABlock, shorterThanABlock, fs), -std::numeric_limits<double>::infinity());
}

}  // namespace
