// What a fresh instance plays when its library holds no preset: the instrument waits for the
// keyboard and plays it as a musician expects; the effect lets its input through.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugin/FirstProgramme.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/plugin/PatchTextChecks.h"
#include "tests/support/SignalAnalysis.h"

namespace first_programme_test {

using namespace SignalAnalysis;

constexpr double kSampleRate = 44100.0;
constexpr int64_t kBlock = 512;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kPitchBend = 0xE0;
// One second counted in frames, as an integer that can index buffers and place events; it has to
// change together with kSampleRate.
constexpr int64_t kSecond = 44100;

using FirstProgrammeTest = CKorvanavFixture;

TEST_F(FirstProgrammeTest, BothTextsReadAsWrittenAndRoundTripThroughThePatchText) {
  for (const char* text : {FirstProgramme::kInstrumentText, FirstProgramme::kEffectText}) {
    expectReadsAsWritten(text);
    expectRoundTrip(text);
  }
}

TEST_F(FirstProgrammeTest, TheInstrumentIsSilentUntilPlayed) {
  create();
  const Stereo out = render(2 * kSecond, kBlock);
  EXPECT_LT(peakDb(out.left, out.right), -120.0);
}

// Eight keys held sound on eight voices at once, each note ending shortly after its key.
TEST_F(FirstProgrammeTest, EachHeldKeyHasItsVoiceAndEveryNoteEnds) {
  create();
  const unsigned char keys[] = {48, 52, 55, 59, 62, 65, 69, 72};
  std::vector<TimedEvent> events;
  for (unsigned char key : keys) events.push_back({0, kNoteOn, key, 100});
  // No key is released in this render, so the voices looked up below are still holding their
  // notes.
  const Stereo held = render(kSecond / 2, kBlock, events);
  EXPECT_EQ(plugin->engine().NbVoix(), 8);
  std::vector<int64_t> voices;
  for (unsigned char key : keys) {
    voices.push_back(voicePlaying(plugin->engine(), key));
    EXPECT_NE(voices.back(), -1) << "key " << int{key};
  }
  // Sorting puts equal voice numbers side by side, which adjacent_find needs: unsorted, 3, 5, 3
  // would pass as distinct.
  std::sort(voices.begin(), voices.end());
  EXPECT_EQ(std::adjacent_find(voices.begin(), voices.end()), voices.end()) << "two keys on one voice";
  EXPECT_GT(peakDb(held.left, held.right), -20.0);

  // The same instance plays on with its eight notes sounding, so the releases take effect at the
  // first frame of this second render.
  events.clear();
  for (unsigned char key : keys) events.push_back({0, kNoteOff, key, 0});
  const Stereo released = render(2 * kSecond, kBlock, events);
  // Measured from frame 44100 of 88200, which leaves each note one second to fade after its key.
  EXPECT_LT(peakDb(released.left, released.right, kSecond), -60.0) << "a note still sounds a second after its key";
}

// A4 at 440 Hz within a cent with the master tune centred, and the bend wheel two semitones
// each way.
TEST_F(FirstProgrammeTest, TheInstrumentPlaysAtItsWrittenPitchAndBendsTwoSemitones) {
  struct Case {
    // Two 7-bit halves of one value, low + 128 * high: 0, 64 gives 8192, the centre; 127, 127
    // gives 16383, the top; 0, 0 the bottom.
    unsigned char bendLow, bendHigh;  // 0, 64 is the centre
    double semitones;
    double toleranceCents;
  };
  for (const Case& c : {Case{0, 64, 0.0, 1.0}, Case{127, 127, 2.0, 5.0}, Case{0, 0, -2.0, 5.0}}) {
    // A new instance for each case, so neither the bend nor the held A4 of the case before carries
    // over.
    create();
    // The bend is listed ahead of the key at the same frame, so that the note starts already bent.
    const Stereo out = render(2 * kSecond, kBlock, {{0, kPitchBend, c.bendLow, c.bendHigh}, {0, kNoteOn, 69, 100}});
    std::vector<float> mono(out.left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = out.left[i] + out.right[i];
    // Two semitones up is 440 * 2^(2/12), about 493.88 Hz; two down is about 392.00 Hz.
    const double expected = 440.0 * std::pow(2.0, c.semitones / 12.0);
    // The first half second is skipped to keep the note's onset out of the pitch measurement.
    const double measured = FrequencePeriodique(std::span<const float>(mono).subspan(kSecond / 2), kSampleRate, expected);
    // The ratio becomes cents, so a tolerance means the same at each pitch; one cent at 440 Hz is
    // about 0.25 Hz.
    EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, c.toleranceCents) << "bend byte " << int{c.bendHigh};
  }
}

TEST_F(FirstProgrammeTest, VelocityIsHeardAndAFullChordSitsWellBelowFullScale) {
  const auto level = [&](unsigned char velocity) {
    create();
    const Stereo out = render(kSecond, kBlock, {{0, kNoteOn, 60, velocity}});
    return EnDb(Rms(out.left));
  };
  EXPECT_GT(level(127) - level(30), 4.0);

  create();
  std::vector<TimedEvent> chord;
  for (unsigned char key : {48, 52, 55, 59, 62, 65, 69, 72}) chord.push_back({0, kNoteOn, key, 100});
  const Stereo out = render(2 * kSecond, kBlock, chord);
  EXPECT_GT(peakDb(out.left, out.right), -12.0);
  EXPECT_LT(peakDb(out.left, out.right), -3.0);
}

TEST_F(FirstProgrammeTest, TheEffectPassesItsInputAtUnityAndFallsSilentWithIt) {
  create(kEffectIdentity);
  const std::vector<float> input = sine(1000.0, 0.25, kSecond);
  const Stereo out = render(4 * kSecond, kBlock, {}, input);
  // Frames 11025 to 33075, inside the one-second input and clear of both its ends; the output is
  // cut at the same frames, so like is compared with like.
  const std::span<const float> in(input.data() + kSecond / 4, kSecond / 2);
  for (const std::vector<float>* channel : {&out.left, &out.right}) {
    const std::span<const float> through(channel->data() + kSecond / 4, kSecond / 2);
    EXPECT_NEAR(NiveauTonDb(through, kSampleRate, 1000.0), NiveauTonDb(in, kSampleRate, 1000.0), 1.0);
  }
  // The input ends at frame 44100 and the peak is taken from 132300 on.
  EXPECT_LT(peakDb(out.left, out.right, 3 * kSecond), -90.0) << "two seconds after the input stopped";
}

}  // namespace first_programme_test
