// What the descriptions of the factory presets promise, measured where a number can say it: the
// time a glide takes, how long a sound takes to swell and to ring down, how a drum's pitch follows
// the keys, the frequency of a ring modulator's carrier. Each row quotes the words it checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/plugin/FactoryBankFixture.h"
#include "tests/support/SignalAnalysis.h"

namespace factory_description_test {

using namespace SignalAnalysis;

enum class Claim {
  Glide,            // seconds from the release of the lower key of a rising legato octave until
                    // the pitch is within 50 cents of the upper one
  Attack,           // seconds from the key until the level is within 3 dB of its peak (E4 held)
  RingsDown,        // seconds from the peak until the level, E4 still held, is 20 dB below
  PitchFollowsKey,  // the strongest partial at C6 over the one at C2
  SameOnEveryKey,   // the spectrum's centre at C6 over the one at C2
  Carrier,          // Hz of the ring modulator's carrier in the effect build before any key
  CarrierAfterKey,  // the same once G4 has been played
};

struct Description {
  const char* preset;
  Claim claim;
  double low, high;
  const char* says;
};

const Description kDescriptions[] = {
    {"Rubber_Bass", Claim::Glide, 0.03, 0.08, "notes played legato glide into each other"},
    {"Solo_Horn", Claim::Glide, 0.08, 0.2, "a gentle glide from note to note"},
    {"Saw_Lead", Claim::Glide, 0.03, 0.08, "a quick glide from note to note"},
    {"Square_Lead", Claim::Glide, 0.03, 0.08, "a quick glide from note to note"},
    {"Whistle_Lead", Claim::Glide, 0.2, 0.6, "a long glide from note to note"},
    {"Analog_Pad", Claim::Attack, 0.3, 1.5, "a slow swell"},
    {"Choir_Pad", Claim::Attack, 0.3, 1.5, "slow attack"},
    {"Glass_Pad", Claim::Attack, 0.3, 2.0, "slow swell"},
    {"String_Ensemble", Claim::Attack, 0.3, 1.5, "a slow bow-like attack"},
    {"Tape_Strings", Claim::Attack, 0.3, 1.5, "slow swell"},
    {"Solo_Cello", Claim::Attack, 0.1, 0.5, "with a slow attack"},
    {"Whistle_Lead", Claim::Attack, 0.04, 0.3, "soft attack"},
    {"Marimba", Claim::Attack, 0.0, 0.01, "struck"},
    {"Marimba", Claim::RingsDown, 0.3, 0.7, "dying away in half a second"},
    {"Pizzicato", Claim::RingsDown, 0.2, 0.7, "dying away in a few tenths of a second"},
    {"Nylon_Pluck", Claim::RingsDown, 1.2, 2.0, "ringing down over a second and a half"},
    {"Pluck_Bass", Claim::RingsDown, 0.3, 1.5, "each note rings down like a plucked string"},
    {"Harpsichord", Claim::RingsDown, 0.8, 2.5, "each note plucks and rings down"},
    {"Clean_Electric", Claim::RingsDown, 2.0, 3.0, "a long, slowly falling sustain"},
    {"FM_Bell", Claim::RingsDown, 2.0, 3.0, "long decay"},
    {"Muted_Funk", Claim::RingsDown, 0.0, 0.3, "closes at once"},
    {"Metal_Hat", Claim::RingsDown, 0.0, 0.15, "cut very short"},
    {"Snare_Drum", Claim::RingsDown, 0.0, 0.3, "cut short by the ADSR"},
    {"Tom_Drum", Claim::RingsDown, 0.2, 1.0, "it dies away by itself"},
    {"Tom_Drum", Claim::PitchFollowsKey, 8.0, 20.0, "lower keys give lower toms"},
    {"Snare_Drum", Claim::PitchFollowsKey, 1.5, 8.0, "higher keys tune the shell up"},
    {"Metal_Hat", Claim::SameOnEveryKey, 0.9, 1.1, "it is the same on every key"},
    {"Ring_Input", Claim::Carrier, 327.0, 332.0, "the E above middle C until one is"},
    {"Ring_Input", Claim::CarrierAfterKey, 389.0, 395.0, "a sine at the pitch of the last key played"},
};

const FactoryPreset& presetNamed(const std::string& name) {
  for (const FactoryPreset& preset : kFactoryPresets)
    if (name == preset.name) return preset;
  ADD_FAILURE() << name << " is not in the bank";
  return kFactoryPresets[0];
}

class FactoryDescriptionTest : public FactoryFixture, public ::testing::WithParamInterface<Description> {
 protected:
  static constexpr double kHop = 0.0025;
  static constexpr double kWindow = 0.01;
  static constexpr size_t kPitchWindow = 1024;

  static int64_t frame(double seconds) { return static_cast<int64_t>(std::lround(seconds * kSampleRate)); }

  static std::vector<float> mono(const Stereo& out) {
    std::vector<float> sum(out.left.size());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = out.left[i] + out.right[i];
    return sum;
  }

  // The level of both channels in dB, window by window; window k starts at k hops.
  static std::vector<double> envelopeDb(const Stereo& out) {
    const auto hop = static_cast<size_t>(kHop * kSampleRate), window = static_cast<size_t>(kWindow * kSampleRate);
    std::vector<double> levels;
    for (size_t start = 0; start + window <= out.left.size(); start += hop) {
      double power = 0.0;
      for (size_t i = start; i < start + window; ++i) power += out.left[i] * out.left[i] + out.right[i] * out.right[i];
      levels.push_back(10.0 * std::log10(power / static_cast<double>(2 * window) + 1e-30));
    }
    return levels;
  }

  double measure(const Description& d) {
    const bool effect = d.claim == Claim::Carrier || d.claim == Claim::CarrierAfterKey;
    create(effect ? kEffectIdentity : kInstrumentIdentity);
    host.setTempo(120.0);
    load(presetNamed(d.preset));
    switch (d.claim) {
      case Claim::Glide: return glide(presetNamed(d.preset));
      case Claim::Attack: return attack();
      case Claim::RingsDown: return ringsDown();
      case Claim::PitchFollowsKey: return strongestPartial(84) / strongestPartial(36);
      case Claim::SameOnEveryKey: return spectrumCentre(84) / spectrumCentre(36);
      case Claim::Carrier: return carrier({});
      case Claim::CarrierAfterKey: return carrier({{0, kNoteOn, 67, 100}, {frame(0.2), kNoteOff, 67, 0}});
    }
    return 0.0;
  }

  // C4 then C5 held together, C4 let go: a voice that plays the lowest key moves up to C5.
  double glide(const FactoryPreset& preset) {
    constexpr double kUpper = 0.5, kRelease = 0.6, kEnd = 1.2;
    const Stereo out = play({{0, kNoteOn, 60, 100}, {frame(kUpper), kNoteOn, 72, 100}, {frame(kRelease), kNoteOff, 60, 0}},
                            kEnd + 0.1);
    const std::vector<float> signal = mono(out);
    const double target = 2.0 * 261.626 * std::pow(2.0, preset.transpose / 12.0);
    double arrived = kEnd;
    for (double t = kEnd - kHop; t >= kRelease; t -= kHop) {
      const double f = FrequenceFenetre(signal, kSampleRate, static_cast<size_t>(frame(t)), kPitchWindow, target / 2.5,
                                        target * 1.25);
      if (f <= 0.0 || std::fabs(1200.0 * std::log2(f / target)) > 50.0) break;
      arrived = t;
    }
    return arrived - kRelease;
  }

  // E4 held for three seconds, the first key of a fresh instrument: no glide leads into it.
  std::vector<double> heldNote() {
    constexpr double kHeld = 3.0;
    return envelopeDb(play({{0, kNoteOn, 64, 100}}, kHeld));
  }

  double attack() {
    const std::vector<double> levels = heldNote();
    const double peak = *std::max_element(levels.begin(), levels.end());
    size_t k = 0;
    while (levels[k] < peak - 3.0) ++k;
    return static_cast<double>(k) * kHop + kWindow / 2.0;
  }

  double ringsDown() {
    const std::vector<double> levels = heldNote();
    const auto peak = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    size_t k = peak;
    while (k < levels.size() && levels[k] > levels[peak] - 20.0) ++k;
    return static_cast<double>(k - peak) * kHop;
  }

  // The first quarter second of a strike on `key`.
  std::vector<float> strike(unsigned char key) {
    constexpr double kStrike = 0.2, kLength = 0.25;
    load(presetNamed(GetParam().preset));
    return mono(play({{0, kNoteOn, key, 100}, {frame(kStrike), kNoteOff, key, 0}}, kLength));
  }
  double strongestPartial(unsigned char key) { return FrequenceDominante(strike(key), kSampleRate); }
  double spectrumCentre(unsigned char key) { return CentroideSpectral(strike(key), kSampleRate); }

  // A 1 kHz sine through the effect for two seconds, after `keys`: the product of the carrier
  // and the input lies at 1 kHz plus and minus the carrier. Measured over the second second,
  // when what the keys played has died away.
  double carrier(const std::vector<TimedEvent>& keys) {
    constexpr double kInput = 1000.0;
    const auto length = static_cast<int64_t>(2.0 * kSampleRate);
    const std::vector<float> signal = mono(render(length, kBlock, keys, sine(kInput, 0.25, length)));
    return std::fabs(FrequenceDominante(std::span<const float>(signal).subspan(signal.size() / 2), kSampleRate) - kInput);
  }
};

TEST_P(FactoryDescriptionTest, HoldsWhatItSays) {
  const Description& d = GetParam();
  const double measured = measure(d);
  EXPECT_GE(measured, d.low) << d.preset << ": \"" << d.says << "\"";
  EXPECT_LE(measured, d.high) << d.preset << ": \"" << d.says << "\"";
}

void PrintTo(const Description& d, std::ostream* out) { *out << d.preset << ": \"" << d.says << "\""; }

std::string descriptionName(const ::testing::TestParamInfo<Description>& info) {
  static const char* const kClaims[] = {"Glide",          "Attack",  "RingsDown",      "PitchFollowsKey",
                                        "SameOnEveryKey", "Carrier", "CarrierAfterKey"};
  return std::string(info.param.preset) + "_" + kClaims[static_cast<int>(info.param.claim)];
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryDescriptionTest, ::testing::ValuesIn(kDescriptions), descriptionName);

}  // namespace factory_description_test
