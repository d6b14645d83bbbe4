// The factory bank as a musician meets it: installed into a data folder, every preset loaded
// through the plug-in object and played. Each preset must patch only cables the panels can draw,
// sound while its note is held and fall silent after it, stay below full scale with a loud chord,
// and, when it is a pitched sound, play in tune from C2 to C6.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "plugin/CableTables.h"
#include "tests/plugin/FactoryBankFixture.h"
#include "tests/plugin/PatchTextChecks.h"
#include "tests/support/SignalAnalysis.h"

namespace factory_bank_test {

using namespace ParamId;
using namespace SignalAnalysis;
using namespace ConversionUnites;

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
  EXPECT_GE(installed.size(), 44u);
  EXPECT_EQ(presetsOfType.count(kInstrumentOther), 0u) << "a sub-bank name gives no instrument type";
  EXPECT_EQ(presetsOfType.size(), static_cast<size_t>(kInstrumentTypeCount - 1));
  for (const auto& [type, count] : presetsOfType) EXPECT_GE(count, 4) << "type " << type;
}

TEST_F(FactoryBankTest, EveryPresetFileReadsAsWrittenAndRoundTripsThroughThePatchText) {
  for (const FactoryPreset& preset : kFactoryPresets) {
    SCOPED_TRACE(std::string(preset.subBank) + "/" + preset.name);
    const std::string text = fileText(preset.subBank, preset.name);
    expectReadsAsWritten(text);
    expectRoundTrip(text);
  }
}

// Every connection a preset makes is one the editor can draw and its menus can name: a cable
// plugged into a jack of the panels, from an output that has a jack there too or that feeds the
// input anyway as its default source. An input without a jack keeps its default.
TEST_F(FactoryBankTest, EveryCableJoinsTwoJacksOfThePanels) {
  namespace L = EditorLayout;
  std::set<int> inputJacks, outputJacks;
  for (L::PanelId panel : {L::PanelId::Synthesizer, L::PanelId::Sequencer, L::PanelId::Keyboard}) {
    for (const L::WidgetRow& row : L::panelRows(panel)) {
      if (row.kind == L::Kind::Input || row.kind == L::Kind::ModulationInput) inputJacks.insert(row.id);
      if (row.kind == L::Kind::Output) outputJacks.insert(row.id);
    }
  }
  for (const FactoryPreset& preset : kFactoryPresets) {
    SCOPED_TRACE(std::string(preset.subBank) + "/" + preset.name);
    const ParamProgramme programme = readOverDefault(fileText(preset.subBank, preset.name));
    for (const CableInfo& cable : CableTables::cables()) {
      const auto value = static_cast<int64_t>(programme.word(Parametres::info(cable.cableId).word));
      if (value == CableTables::kNone) continue;
      const char* input = Parametres::info(cable.cableId).name;
      EXPECT_EQ(inputJacks.count(cable.cableId), 1u) << input << " has no jack";
      if (value < 0) continue;  // its default bypassed
      EXPECT_TRUE(outputJacks.count(static_cast<int>(value)) == 1 ||
                  value == CableTables::defaultSource(cable.engineInput))
          << input << " is fed by " << CableTables::outputName(value) << ", which has no jack";
    }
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

// One input sample that no sound holds, from a glitch before the effect, costs only the sound it
// touches: two seconds later the effect's start preset sounds as it does without it.
TEST_F(FactoryBankTest, OneWildInputSampleCostsTheEffectOnlyTheSoundItTouches) {
  const auto length = static_cast<int64_t>(3.0 * kSampleRate);
  const std::vector<float> clean = sine(220.0, 0.25, length);
  const auto levelLater = [&](const std::vector<float>& input) {
    create(kEffectIdentity);
    const Stereo out = render(length, kBlock, {}, input);
    const auto half = static_cast<size_t>(kSampleRate / 2);
    return EnDb(Rms(std::span<const float>(out.left).subspan(5 * half, half)));
  };
  const double reference = levelLater(clean);
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  for (const float wild : {1e30f, -1e30f, 20.0f, kInfinity, std::numeric_limits<float>::quiet_NaN()}) {
    std::vector<float> input = clean;
    input[static_cast<size_t>(kSampleRate / 2)] = wild;
    EXPECT_NEAR(levelLater(input), reference, 3.0) << wild;
  }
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
// its loudest, so that plucked sounds are measured while they sound. Each note is played from a
// fresh load, which leaves nothing of the note before. A preset that glides starts each note from
// the pitch of the one before, and the first after a load from the engine's starting key: its key
// is struck once first, for long enough that the glide arrives, and struck again in the same load
// for the note measured, so that it starts on its own pitch.
TEST_P(FactoryPresetTest, PitchedPresetsPlayInTune) {
  const FactoryPreset& preset = GetParam();
  if (preset.kind != Kind::Pitched) GTEST_SKIP() << "not a pitched preset";
  constexpr double kNoteSeconds = 0.9;
  constexpr auto kAttack = static_cast<size_t>(0.1 * kSampleRate);
  constexpr auto kShortest = static_cast<size_t>(0.15 * kSampleRate);
  const double kStillSounding = std::pow(10.0, -30.0 / 20.0);
  create();
  constexpr double kGlideSeconds = 0.5;
  const auto measure = [&](int key) {
    const auto pressed = static_cast<unsigned char>(key);
    load(preset);
    const auto noteOff = static_cast<int64_t>(kNoteSeconds * kSampleRate);
    std::vector<TimedEvent> note = {{0, kNoteOn, pressed, 100}, {noteOff, kNoteOff, pressed, 0}};
    if (plugin->getParameter(PORTAMENTO_ON) >= 0.5f) {
      play({{0, kNoteOn, pressed, 100}}, kGlideSeconds);
      note.insert(note.begin(), {0, kNoteOff, pressed, 0});
    }
    const double expected = 440.0 * std::pow(2.0, (key - 69 + preset.transpose) / 12.0);
    const Stereo out = play(note, kNoteSeconds + 0.02);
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

}  // namespace factory_bank_test
