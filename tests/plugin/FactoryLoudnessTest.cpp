// The factory bank at an even loudness, measured as a listener's meter measures it (K-weighted
// and gated, tests/support/Loudness.h). Played on the instrument, every preset's phrase lies
// within 3 LU of the bank's median, which sits between -20 and -14 LUFS, and its single notes
// within 5 LU of the median of single notes. In the effect build every effect keeps a plucked
// input at its loudness within 3 LU, and no input at -6 dBFS comes out above -1 dBFS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugin/FactoryBankFixture.h"
#include "tests/support/Loudness.h"
#include "tests/support/SignalAnalysis.h"

namespace factory_loudness_test {

constexpr unsigned char kChordKeys[] = {48, 52, 55, 59, 62, 65, 69, 72};
constexpr unsigned char kVelocity = 100;
constexpr double kTempo = 120.0;
constexpr double kChordSeconds = 3.0;
constexpr double kBarsSeconds = 4.0;     // two bars at the tempo
constexpr double kStrikeSeconds = 0.25;  // an eighth note at the tempo
constexpr double kStrikeHeld = 0.1;
constexpr int kStrikes = 16;
constexpr double kNoteSeconds = 1.0;  // each single note, held to the next
constexpr int kTakes = 2;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

class FactoryLoudnessTest : public FactoryFixture {
 protected:
  void SetUp() override {
    FactoryFixture::SetUp();
    host.setTempo(kTempo);
  }

  double loudness(const Stereo& out) const { return Loudness::Integrated(out.left, out.right, kSampleRate); }

  // The preset's phrase, played twice, each take from a fresh load. A load starts the oscillators
  // from the same phases every time: the takes differ only in where their notes fall on the
  // engine's blocks, which the host's blocks do not divide.
  Stereo phrase(const FactoryPreset& preset) {
    Stereo takes;
    for (int take = 0; take < kTakes; ++take) {
      const Stereo out = onePhrase(preset);
      takes.left.insert(takes.left.end(), out.left.begin(), out.left.end());
      takes.right.insert(takes.right.end(), out.right.begin(), out.right.end());
    }
    return takes;
  }

  Stereo onePhrase(const FactoryPreset& preset) {
    load(preset);
    std::vector<TimedEvent> events;
    if (preset.phrase == Phrase::Strikes) {
      for (int i = 0; i < kStrikes; ++i) {
        const double at = i * kStrikeSeconds;
        const unsigned char key = kChordKeys[static_cast<size_t>(i) % std::size(kChordKeys)];
        events.push_back({frame(at), kNoteOn, key, kVelocity});
        events.push_back({frame(at + kStrikeHeld), kNoteOff, key, 0});
      }
      return play(events, kStrikes * kStrikeSeconds);
    }
    for (unsigned char key : kChordKeys) events.push_back({0, kNoteOn, key, kVelocity});
    return play(events, preset.phrase == Phrase::Sequence ? kBarsSeconds : kChordSeconds);
  }

  // The chord's keys one at a time, each released as the next is pressed.
  Stereo singleNotes(const FactoryPreset& preset) {
    load(preset);
    std::vector<TimedEvent> events;
    for (size_t i = 0; i < std::size(kChordKeys); ++i) {
      if (i > 0) events.push_back({frame(static_cast<double>(i) * kNoteSeconds), kNoteOff, kChordKeys[i - 1], 0});
      events.push_back({frame(static_cast<double>(i) * kNoteSeconds), kNoteOn, kChordKeys[i], kVelocity});
    }
    return play(events, static_cast<double>(std::size(kChordKeys)) * kNoteSeconds);
  }

  static int64_t frame(double seconds) { return static_cast<int64_t>(std::lround(seconds * kSampleRate)); }
};

// Each preset is played by an instrument of its own, so that what it measures does not hang on
// the phases the presets before it left the free-running oscillators in.
TEST_F(FactoryLoudnessTest, EveryPresetPlaysWithinThreeLuOfTheBanksMedianAndItsNotesWithinFive) {
  struct Measured {
    const FactoryPreset* preset;
    double phrase;
    double notes;
  };
  std::vector<Measured> bank;
  for (const FactoryPreset& preset : kFactoryPresets) {
    if (preset.phrase == Phrase::Input) continue;
    create();
    bank.push_back({&preset, loudness(phrase(preset)), loudness(singleNotes(preset))});
  }

  std::vector<double> phrases, notes;
  for (const Measured& m : bank) {
    phrases.push_back(m.phrase);
    notes.push_back(m.notes);
  }
  const double phraseMedian = median(phrases), notesMedian = median(notes);
  std::ostringstream table;
  table << "preset: phrase, single notes (LUFS); medians " << phraseMedian << ", " << notesMedian << "\n";
  for (const Measured& m : bank) table << m.preset->name << ": " << m.phrase << ", " << m.notes << "\n";
  SCOPED_TRACE(table.str());

  EXPECT_GE(phraseMedian, -20.0);
  EXPECT_LE(phraseMedian, -14.0);
  for (const Measured& m : bank) {
    EXPECT_NEAR(m.phrase, phraseMedian, 3.0) << m.preset->name << "'s phrase";
    EXPECT_NEAR(m.notes, notesMedian, 5.0) << m.preset->name << "'s single notes";
  }
}

// ---- the effects ----

constexpr double kInputSeconds = 4.0;
constexpr double kTailSeconds = 1.0;

// A repeatable noise in -1..1.
class Noise {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  uint32_t state_ = 22u;
};

std::vector<float> scaledToPeak(std::vector<float> signal, double peakDbfs) {
  const double gain = std::pow(10.0, peakDbfs / 20.0) / SignalAnalysis::Crete(signal);
  for (float& x : signal) x = static_cast<float>(x * gain);
  return signal;
}

// Plucked strings (a burst of noise circling a delay line one period long, each pass averaged
// with its neighbour): A2, E3, A3 and C#4, half a second each, twice.
std::vector<float> plucks(double peakDbfs) {
  constexpr double kNotes[] = {110.0, 164.81, 220.0, 277.18};
  constexpr double kPluckSeconds = 0.5;
  constexpr float kLoss = 0.996f;
  Noise noise;
  std::vector<float> signal;
  for (size_t i = 0; i < 2 * std::size(kNotes); ++i) {
    std::vector<float> string(static_cast<size_t>(kSampleRate / kNotes[i % std::size(kNotes)]));
    for (float& x : string) x = noise.next();
    for (size_t n = 0; n < static_cast<size_t>(kPluckSeconds * kSampleRate); ++n) {
      const size_t at = n % string.size();
      const float out = string[at];
      string[at] = kLoss * 0.5f * (out + string[(at + 1) % string.size()]);
      signal.push_back(out);
    }
  }
  return scaledToPeak(std::move(signal), peakDbfs);
}

// Two bars at the tempo: a falling sine for the kick on one and three, a noise burst over a
// tone for the snare on two and four, a short click of bright noise on every eighth.
std::vector<float> drumLoop(double peakDbfs) {
  const double beat = 60.0 / kTempo;
  std::vector<float> signal(static_cast<size_t>(kInputSeconds * kSampleRate), 0.0f);
  Noise noise;
  const auto add = [&](double at, double seconds, const auto& voice) {
    const auto start = static_cast<size_t>(at * kSampleRate);
    for (size_t n = 0; n < static_cast<size_t>(seconds * kSampleRate) && start + n < signal.size(); ++n)
      signal[start + n] += voice(static_cast<double>(n) / kSampleRate);
  };
  double kickPhase = 0.0, previous = 0.0;
  for (int eighth = 0; eighth < 16; ++eighth) {
    const double at = eighth * beat / 2.0;
    add(at, 0.05, [&](double t) {
      const double white = noise.next();
      const double bright = white - previous;  // a first difference: the treble of the noise
      previous = white;
      return static_cast<float>(0.2 * bright * std::exp(-t / 0.01));
    });
    if (eighth % 4 == 0) {
      add(at, 0.4, [&](double t) {
        kickPhase += 2.0 * std::numbers::pi * (50.0 + 100.0 * std::exp(-t / 0.04)) / kSampleRate;
        return static_cast<float>(std::sin(kickPhase) * std::exp(-t / 0.15));
      });
    } else if (eighth % 4 == 2) {
      add(at, 0.3, [&](double t) {
        return static_cast<float>((0.6 * noise.next() + 0.4 * std::sin(2.0 * std::numbers::pi * 190.0 * t)) *
                                  std::exp(-t / 0.08));
      });
    }
  }
  return scaledToPeak(std::move(signal), peakDbfs);
}

class EffectLoudnessTest : public FactoryLoudnessTest {
 protected:
  // The effect's output for `input` in both channels, with a second for its tail.
  Stereo through(const FactoryPreset& preset, const std::vector<float>& input) {
    load(preset);
    return render(frame(kInputSeconds + kTailSeconds), kBlock, {}, input);
  }
};

TEST_F(EffectLoudnessTest, EffectsKeepAPluckedInputsLoudnessAndNeverPeakAboveMinusOneDbfs) {
  create(kEffectIdentity);
  const std::vector<float> quietPlucks = plucks(-12.0);
  const double inputLoudness = Loudness::Integrated(quietPlucks, quietPlucks, kSampleRate);
  const struct {
    const char* name;
    std::vector<float> signal;
  } loudInputs[] = {
      {"a sine", sine(440.0, std::pow(10.0, -6.0 / 20.0), frame(kInputSeconds))},
      {"plucks", plucks(-6.0)},
      {"a drum loop", drumLoop(-6.0)},
  };
  for (const FactoryPreset& preset : kFactoryPresets) {
    if (preset.phrase != Phrase::Input) continue;
    SCOPED_TRACE(preset.name);
    EXPECT_NEAR(loudness(through(preset, quietPlucks)), inputLoudness, 3.0) << "plucks at -12 dBFS";
    for (const auto& input : loudInputs) {
      const Stereo out = through(preset, input.signal);
      EXPECT_LE(peakDb(out.left, out.right), -1.0) << input.name << " at -6 dBFS";
    }
  }
}

}  // namespace factory_loudness_test
