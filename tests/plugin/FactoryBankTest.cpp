// The factory bank as a musician meets it: installed into a data folder, every preset loaded
// through the plug-in object and played. Each preset must sound while its note is held and fall
// silent after it, stay below full scale with a loud chord, and, when it is a pitched sound, play
// in tune from C2 to C6.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "plugin/ConversionUnites.h"
#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/plugin/PatchTextChecks.h"
#include "tests/support/SignalAnalysis.h"

namespace {

using namespace ParamId;
using namespace SignalAnalysis;
using namespace ConversionUnites;

constexpr const char* kFactoryFolder = KORVANA_SOURCE_DIR "/presets/factory/Factory";
constexpr double kSampleRate = 44100.0;
constexpr int64_t kBlock = 512;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr int kFactoryBank = 0;

// How a preset is checked: a pitched sound must play in tune; a sequence runs while its keys are
// held and must stop with them.
enum class Kind { Pitched, Unpitched, Sequence };

struct FactoryPreset {
  const char* subBank;
  const char* name;
  Kind kind;
  int transpose;  // semitones between the key played and the pitch heard
};

const FactoryPreset kFactoryPresets[] = {
    {"Bass", "Deep_Bass", Kind::Pitched, -12},
    {"Bass", "Pluck_Bass", Kind::Pitched, -12},
    {"Bass", "Rubber_Bass", Kind::Pitched, -12},
    {"Bass", "Sub_Bass", Kind::Pitched, -12},
    {"Brass", "Brass_Section", Kind::Pitched, 0},
    {"Brass", "Muted_Trumpet", Kind::Pitched, 0},
    {"Brass", "Solo_Horn", Kind::Pitched, 0},
    {"Brass", "Synth_Brass", Kind::Pitched, 0},
    {"EFX", "Ambient_Echo", Kind::Pitched, 0},
    {"EFX", "Auto_Wah", Kind::Pitched, 0},
    {"EFX", "Random_Filter", Kind::Pitched, 0},
    {"EFX", "Ring_Input", Kind::Pitched, 0},
    {"FM", "FM_Bass", Kind::Pitched, -12},
    {"FM", "FM_Bell", Kind::Unpitched, 0},
    {"FM", "FM_Clang", Kind::Unpitched, 0},
    {"FM", "FM_Tines", Kind::Pitched, 0},
    {"Guitars", "Clean_Electric", Kind::Pitched, 0},
    {"Guitars", "Muted_Funk", Kind::Pitched, 0},
    {"Guitars", "Nylon_Pluck", Kind::Pitched, 0},
    {"Guitars", "Twelve_String", Kind::Pitched, 0},
    {"Keyboards", "Drawbar_Organ", Kind::Pitched, 0},
    {"Keyboards", "Funky_Clav", Kind::Pitched, 0},
    {"Keyboards", "Harpsichord", Kind::Pitched, 0},
    {"Keyboards", "Soft_EPiano", Kind::Pitched, 0},
    {"Leads", "Saw_Lead", Kind::Pitched, 0},
    {"Leads", "Square_Lead", Kind::Pitched, 0},
    {"Leads", "Sync_Lead", Kind::Pitched, 0},
    {"Leads", "Whistle_Lead", Kind::Pitched, 12},
    {"Pads", "Analog_Pad", Kind::Pitched, -12},
    {"Pads", "Choir_Pad", Kind::Pitched, 0},
    {"Pads", "Glass_Pad", Kind::Pitched, 0},
    {"Pads", "Sweep_Pad", Kind::Pitched, 0},
    {"Percussive", "Marimba", Kind::Pitched, 0},
    {"Percussive", "Metal_Hat", Kind::Unpitched, 0},
    {"Percussive", "Snare_Drum", Kind::Unpitched, 0},
    {"Percussive", "Tom_Drum", Kind::Unpitched, 0},
    {"Sequences", "Acid_Line", Kind::Sequence, 0},
    {"Sequences", "Arp_Bells", Kind::Sequence, 0},
    {"Sequences", "Gated_Pad", Kind::Sequence, 0},
    {"Sequences", "Random_Steps", Kind::Sequence, 0},
    {"Velmora", "Pizzicato", Kind::Pitched, 0},
    {"Velmora", "Solo_Cello", Kind::Pitched, -12},
    {"Velmora", "String_Ensemble", Kind::Pitched, 0},
    {"Velmora", "Tape_Strings", Kind::Pitched, 0},
};

const BankInstaller::Bank& factoryBank() {
  static const BankInstaller::Bank bank = [] {
    BankInstaller::Bank read;
    std::string error;
    EXPECT_TRUE(BankInstaller::read(kFactoryFolder, read, error)) << error;
    return read;
  }();
  return bank;
}

std::string fileText(const std::string& subBank, const std::string& preset) {
  std::ifstream in(std::string(kFactoryFolder) + "/" + subBank + "/" + preset + BankInstaller::kPresetExtension);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double cents(double frequency, double reference) { return 1200.0 * std::log2(frequency / reference); }

// The RMS level of the loudest quarter second among the first `frames` samples, in dBFS.
double loudestQuarterSecondDb(const std::vector<float>& signal, size_t frames) {
  const auto window = static_cast<size_t>(0.25 * kSampleRate);
  double loudest = 0.0;
  for (size_t from = 0; from + window <= frames; from += window / 4)
    loudest = std::max(loudest, Rms(std::span<const float>(signal).subspan(from, window)));
  return EnDb(loudest);
}

// Seconds from `from` to the last sample of either channel above `thresholdDb`.
double secondsAbove(const std::vector<float>& left, const std::vector<float>& right, size_t from, double thresholdDb) {
  const double threshold = std::pow(10.0, thresholdDb / 20.0);
  size_t last = from;
  for (size_t i = from; i < left.size(); ++i)
    if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) last = i;
  return static_cast<double>(last - from) / kSampleRate;
}

// A data folder holding the factory bank as the installer leaves it. The tests of the bank
// install it as presetlib does; those of single presets write the same folders directly, which
// spares them the disk syncs of a real installation.
class FactoryFixture : public CKorvanavFixture {
 protected:
  void SetUp() override {
    CKorvanavFixture::SetUp();
    if (installs()) {
      PresetTree tree(nullptr);
      std::string name;
      ASSERT_EQ(BankInstaller::install(tree, factoryBank(), name), 0);
      ASSERT_EQ(name, "Factory");
    } else {
      layOut();
    }
  }
  virtual bool installs() const { return false; }

  void layOut() const {
    const std::filesystem::path bank = dataFolder.path() / "save" / "P0";
    write(bank / "NomPreset", "Factory FACTORY");
    const auto& subBanks = factoryBank().subBanks;
    for (size_t j = 0; j < subBanks.size(); ++j) {
      const std::filesystem::path subBank = bank / ("B" + std::to_string(j));
      write(subBank / "NomBanque", subBanks[j].name);
      for (size_t k = 0; k < subBanks[j].presets.size(); ++k) {
        const std::filesystem::path preset = subBank / ("I" + std::to_string(k));
        write(preset / "NomInstrument", subBanks[j].presets[k].name);
        write(preset / "Parametres", subBanks[j].presets[k].text);
      }
    }
  }
  static void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  // Indices of a preset in the installed bank, which keeps the readable form's order.
  static std::pair<int, int> place(const std::string& subBank, const std::string& preset) {
    const auto& subBanks = factoryBank().subBanks;
    for (size_t j = 0; j < subBanks.size(); ++j) {
      if (subBanks[j].name != subBank) continue;
      for (size_t k = 0; k < subBanks[j].presets.size(); ++k)
        if (subBanks[j].presets[k].name == preset) return {static_cast<int>(j), static_cast<int>(k)};
    }
    ADD_FAILURE() << subBank << "/" << preset << " is not in the bank";
    return {0, 0};
  }

  // Loads the preset and renders a few blocks, in which the gains it sets (the master volume
  // glides to its value) settle before anything is measured.
  void load(const FactoryPreset& preset) {
    const auto [subBank, index] = place(preset.subBank, preset.name);
    ASSERT_EQ(plugin->SetIndicePreset(kFactoryBank, subBank, index), 0) << preset.name;
    render(kSettle, kBlock);
  }
  static constexpr int64_t kSettle = 2048;

  Stereo play(const std::vector<TimedEvent>& events, double seconds) {
    return render(static_cast<int64_t>(seconds * kSampleRate), kBlock, events);
  }

  // How long the preset may sound after its last note: the slower envelope's release (the
  // envelopes fall toward a target beyond zero and end within 2.4 time constants), then the
  // echoes until they are 60 dB down, then the reverb's own tail.
  double tailLimitSeconds() {
    constexpr double kEnvelopeEnd = 2.4;
    constexpr double kReverbTail = 2.5;
    constexpr double kTempo = 120.0;
    constexpr double kQuiet = 0.001;
    auto value = [this](int id) { return plugin->getParameter(id); };
    double seconds = kEnvelopeEnd *
                     std::max(ParamToEnvRelease(value(RELEASE_ENVELOPPE1)), ParamToEnvRelease(value(RELEASE_ENVELOPPE2))) / 1000.0;
    const bool effects = value(TRAPPE_EFFETS) >= 0.5f;
    if (effects && value(DRY_WET_DELAY) != 0.0f) {
      double longest = 0.0;
      for (int id : {TIME_LEFT_DELAY, TIME_RIGHT_DELAY}) {
        const int64_t synchro = ParamToSyncLfo(value(id));
        const double beat = 60.0 / kTempo;
        longest = std::max(longest, value(SYNCHRO_DELAY) >= 0.5f ? (synchro > 0 ? beat * synchro : beat / -synchro)
                                                                  : ParamToDelaiMs(value(id)) / 1000.0);
      }
      const double feedback = std::max(value(FEEDBACK_LEFT_DELAY), value(FEEDBACK_RIGHT_DELAY));
      seconds += longest * (feedback > 0.0 ? std::ceil(std::log(kQuiet) / std::log(feedback)) + 1.0 : 1.0);
    }
    if (value(AMOUNT_LEFT_REVERB) != 0.0f || value(AMOUNT_RIGHT_REVERB) != 0.0f) seconds += kReverbTail;
    return seconds;
  }
};

// ---- the bank as a whole ----

class FactoryBankTest : public FactoryFixture {
 protected:
  bool installs() const override { return true; }
};

TEST_F(FactoryBankTest, IsOneFactoryBankWithASubBankPerInstrumentTypeAndEveryPresetDescribed) {
  create();
  ASSERT_EQ(plugin->GetNbrFichiers(), 2);  // Factory and "All"
  EXPECT_STREQ(plugin->LectureNomFichier(kFactoryBank), "Factory");
  EXPECT_FALSE(plugin->IsBankWritable(kFactoryBank));

  std::set<std::pair<std::string, std::string>> described;
  for (const FactoryPreset& preset : kFactoryPresets) described.insert({preset.subBank, preset.name});
  std::set<std::pair<std::string, std::string>> installed;
  std::map<InstrumentType, int> presetsOfType;
  for (int64_t j = 0; j < plugin->GetNbrBanque(kFactoryBank); ++j) {
    const int64_t presets = plugin->GetNbrInstrument(kFactoryBank, j);
    for (int64_t k = 0; k < presets; ++k) {
      installed.insert({plugin->LectureNomBanque(kFactoryBank, j), plugin->LectureNomInstrument(kFactoryBank, j, k)});
      int id = 0;
      SoundMapSupportImpl::encodeID(kFactoryBank, static_cast<int>(j), static_cast<int>(k), id);
      ++presetsOfType[plugin->getPresetInstrument(id)];
    }
  }
  EXPECT_EQ(installed, described) << "every preset is in the table of this test, and only they";
  EXPECT_GE(installed.size(), 40u);
  EXPECT_EQ(presetsOfType.count(kInstrumentOther), 0u) << "a sub-bank name gives no instrument type";
  EXPECT_EQ(presetsOfType.size(), static_cast<size_t>(kInstrumentTypeCount - 1));
  for (const auto& [type, count] : presetsOfType) EXPECT_GE(count, 3) << "type " << type;
}

TEST_F(FactoryBankTest, EveryPresetFileReadsAsWrittenAndRoundTripsThroughThePatchText) {
  for (const FactoryPreset& preset : kFactoryPresets) {
    SCOPED_TRACE(std::string(preset.subBank) + "/" + preset.name);
    const std::string text = fileText(preset.subBank, preset.name);
    expectReadsAsWritten(text);
    expectRoundTrip(text);
  }
}

// A fresh instrument starts on sub-bank 7 of the "All" bank; the bank is arranged so that this
// is its pads, whose first preset answers the keys at once and ends with them.
TEST_F(FactoryBankTest, TheInstrumentStartsOnAPlayablePad) {
  create();
  char bank[PresetNavigation::kNameSize], subBank[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
  plugin->GetNouveauxNoms(bank, subBank, preset);
  EXPECT_STREQ(bank, "All");
  EXPECT_STREQ(subBank, "Pads");
  EXPECT_STREQ(preset, "Analog_Pad");
  const Stereo out = play({{0, kNoteOn, 60, 100}, {22050, kNoteOff, 60, 0}}, 4.0);
  EXPECT_GT(EnDb(Rms(std::span<const float>(out.left).subspan(4410, 4410))), -40.0) << "sounds within 0.2 s";
  EXPECT_LT(secondsAbove(out.left, out.right, 22050, -60.0), 3.0);
}

// A fresh effect starts on the first preset of the effects sub-bank, which lets its input
// through: the instrument's start preset would leave it deaf.
TEST_F(FactoryBankTest, TheEffectStartsOnTheFirstEffectPresetAndHearsItsInput) {
  create(kEffectIdentity);
  char bank[PresetNavigation::kNameSize], subBank[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
  plugin->GetNouveauxNoms(bank, subBank, preset);
  EXPECT_STREQ(subBank, "EFX");
  EXPECT_STREQ(preset, "Ambient_Echo");
  const std::vector<float> input = sine(1000.0, 0.25, static_cast<int64_t>(kSampleRate));
  const Stereo out = render(static_cast<int64_t>(kSampleRate), kBlock, {}, input);
  const auto quarter = static_cast<size_t>(kSampleRate / 4);
  EXPECT_GT(NiveauTonDb(std::span<const float>(out.left).subspan(quarter, 2 * quarter), kSampleRate, 1000.0),
            NiveauTonDb(std::span<const float>(input).subspan(quarter, 2 * quarter), kSampleRate, 1000.0) - 6.0);
}

// ---- every preset ----

class FactoryPresetTest : public FactoryFixture, public ::testing::WithParamInterface<FactoryPreset> {};

TEST_P(FactoryPresetTest, SoundsWhileHeldAndFallsSilentAfter) {
  const FactoryPreset& preset = GetParam();
  create();
  load(preset);
  const double limit = tailLimitSeconds();
  constexpr double kHeld = 1.5;
  const auto noteOff = static_cast<int64_t>(kHeld * kSampleRate);
  const Stereo out = play({{0, kNoteOn, 60, 100}, {noteOff, kNoteOff, 60, 0}}, kHeld + limit + 0.5);
  ASSERT_TRUE(ToutFini(out.left) && ToutFini(out.right));
  EXPECT_GT(loudestQuarterSecondDb(out.left, static_cast<size_t>(noteOff)), -40.0) << "audible while held";
  EXPECT_LT(secondsAbove(out.left, out.right, static_cast<size_t>(noteOff), -60.0), limit)
      << "still sounding after its release and effects";
}

TEST_P(FactoryPresetTest, AFullChordAtTopVelocityStaysBelowFullScale) {
  create();
  load(GetParam());
  std::vector<TimedEvent> chord;
  for (unsigned char key : {48, 52, 55, 59, 62, 65, 69, 72}) chord.push_back({0, kNoteOn, key, 127});
  const Stereo out = play(chord, 2.0);
  EXPECT_LT(peakDb(out.left, out.right), 0.0);
}

// One octave per octave from C2 to C6, and A4 at 440 Hz after the preset's transpose, each
// within 5 cents. Each note is measured from its attack for as long as it stays within 30 dB of
// its loudest, so that plucked sounds are measured while they sound.
TEST_P(FactoryPresetTest, PitchedPresetsPlayInTune) {
  const FactoryPreset& preset = GetParam();
  if (preset.kind != Kind::Pitched) GTEST_SKIP() << "not a pitched preset";
  constexpr double kNoteSeconds = 0.9;
  constexpr auto kAttack = static_cast<size_t>(0.1 * kSampleRate);
  constexpr auto kShortest = static_cast<size_t>(0.15 * kSampleRate);
  const double kStillSounding = std::pow(10.0, -30.0 / 20.0);
  create();
  const auto measure = [&](int key) {
    load(preset);  // notes off and effects cleared: the previous note's tail is only reverb
    const double expected = 440.0 * std::pow(2.0, (key - 69 + preset.transpose) / 12.0);
    const auto noteOff = static_cast<int64_t>(kNoteSeconds * kSampleRate);
    const auto pressed = static_cast<unsigned char>(key);
    const Stereo out = play({{0, kNoteOn, pressed, 100}, {noteOff, kNoteOff, pressed, 0}}, kNoteSeconds + 0.02);
    std::vector<float> mono(out.left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = out.left[i] + out.right[i];
    const double loudest = Crete(mono);
    size_t end = mono.size();
    while (end > kAttack + kShortest && std::fabs(mono[end - 1]) < kStillSounding * loudest) --end;
    return FrequencePeriodique(std::span<const float>(mono).subspan(kAttack, end - kAttack), kSampleRate, expected);
  };
  EXPECT_NEAR(cents(measure(69), 440.0 * std::pow(2.0, preset.transpose / 12.0)), 0.0, 5.0) << "A4";
  // From the top down: what reverb is left of a note is then harmonics of the next.
  double previous = measure(96);
  for (int key = 84; key >= 36; key -= 12) {
    const double frequency = measure(key);
    EXPECT_NEAR(cents(previous, frequency), 1200.0, 5.0) << "key " << key;
    previous = frequency;
  }
}

std::string presetName(const ::testing::TestParamInfo<FactoryPreset>& info) { return info.param.name; }

void PrintTo(const FactoryPreset& preset, std::ostream* out) { *out << preset.subBank << "/" << preset.name; }

INSTANTIATE_TEST_SUITE_P(Factory, FactoryPresetTest, ::testing::ValuesIn(kFactoryPresets), presetName);

// ---- the effects in the effect build ----

std::vector<FactoryPreset> effectPresets() {
  std::vector<FactoryPreset> effects;
  for (const FactoryPreset& preset : kFactoryPresets)
    if (std::string(preset.subBank) == "EFX") effects.push_back(preset);
  return effects;
}

using EffectPresetTest = FactoryPresetTest;

// A 1 kHz sine for a second, then silence: the output must carry the input and differ from it
// by more than a tenth of its level (the output lags the input by the delay the plug-in reports).
TEST_P(EffectPresetTest, ProcessesTheInputAudibly) {
  create(kEffectIdentity);
  const auto inputLatency = static_cast<size_t>(plugin->getAeffect()->initialDelay);
  load(GetParam());
  const auto second = static_cast<int64_t>(kSampleRate);
  std::vector<float> input = sine(1000.0, 0.25, second);
  const Stereo out = render(2 * second, kBlock, {}, input);
  input.resize(static_cast<size_t>(2 * second), 0.0f);
  EXPECT_GT(loudestQuarterSecondDb(out.left, static_cast<size_t>(second)), -30.0) << "the input comes through";
  double difference = 0.0, level = 0.0;
  for (size_t i = inputLatency; i < input.size(); ++i) {
    const double in = input[i - inputLatency];
    difference += (out.left[i] - in) * (out.left[i] - in);
    level += in * in;
  }
  EXPECT_GT(10.0 * std::log10(difference / level), -20.0) << "the input comes out unchanged";
}

INSTANTIATE_TEST_SUITE_P(Factory, EffectPresetTest, ::testing::ValuesIn(effectPresets()), presetName);

}  // namespace
