/*
 * Checks the texts shown for a parameter: its long name, the short name, display and label given
 * to the host, and the value text in engine units. The fixture starts from the default programme,
 * writes values with Conversion::setParameterEx and reads the text back with ParamToValue, so a
 * text that depends on a partner parameter is tested by setting the partner first. Most converted
 * numbers are expected through the ConversionUnites functions themselves, which pins the choice of
 * converter, format and unit rather than the curve. The host texts go into the caller's buffer,
 * whereas ParamName and ParamToValue return a pointer to a shared text.
 */
#include "plugin/ParametreTextes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst/VstAbi.h"
#include "plugin/Conversion.h"
#include "plugin/ConversionUnites.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"

namespace parametre_textes_test {

using namespace ConversionUnites;

// The pattern must hold exactly one floating-point conversion, since one double is all it is
// given.
std::string format(const char* pattern, double a) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

class ParametreTextesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a value set in one test never reaches
  // another.
  ParametreTextesTest() { ParamProgrammeV1::setToDefaultV1(programme); }

  // The setter may change the value on its way in, so an expected text that must match what was
  // kept is built from stored() and not from the argument.
  void set(int id, float value) { Conversion::setParameterEx(programme, id, value); }
  float stored(int id) const { return Conversion::getParameterEx(programme, id); }
  // A null result becomes "<null>", because building a std::string from a null pointer is
  // undefined. The copy also outlives the next call, which overwrites the shared text.
  std::string value(int id) {
    const char* text = textes.ParamToValue(id, programme);
    return text == nullptr ? std::string("<null>") : std::string(text);
  }
  // The value stays in the programme afterwards, and some tests rely on that when they change a
  // partner and call value() again.
  std::string valueAt(int id, float v) {
    set(id, v);
    return value(id);
  }

  ParamProgramme programme{};
  ParametreTextes textes;
};

// An id without a long name gives an empty string and never null, whether it lies between named
// ones, as 127 does, or far outside them, as -1 and 100000 do.
TEST_F(ParametreTextesTest, LongNamesFollowTheTableAndAreEmptyElsewhere) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "Width Osc1"},           {26, "Resonance Filter"},        {51, "Amount Audio Env.Follow."},
      {61, "Mix In 7-8 Volt. Proc."}, {117, "General Tune"},        {118, "Range Osc1"},
      {129, "Linl 3-4 Volt. Proc."}, {171, "Voice Detune"},         {177, "Osc. Coarse Bender"},
      {253, "Mode"},               {255, "Keyb. Repeat"},           {127, ""},
      {173, ""},                   {207, ""},                       {254, ""},
      {256, ""},                   {-1, ""},                        {100000, ""},
  };
  for (const auto& [id, name] : cases) {
    const char* text = textes.ParamName(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_STREQ(text, name) << id;
  }
}

// An id without a short name becomes "Param " and its number. "Param -3" is exactly eight
// characters, so it still fits uncut.
TEST_F(ParametreTextesTest, HostNamesFitEightCharactersAndOthersAreNumbered) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "WidthO1"}, {51, "AmAudE.F"}, {61, "Lev7VP"}, {67, "AM34P"}, {101, "Ste10Seq"},
      {117, "GenTune"}, {171, "VoicDetu"}, {5, "AmnFM3O1"}, {-3, "Param -3"},
  };
  for (const auto& [id, name] : cases) {
    char text[kVstMaxParamStrLen + 1];
    ParametreTextes::hostName(id, text);
    EXPECT_STREQ(text, name) << id;
  }
  // The array is larger than the host allows, so a name that is too long is reported by its length
  // instead of running over the end of the test's own buffer.
  for (int id = 0; id <= Parametres::kLastHostVisible; ++id) {
    char text[64];
    ParametreTextes::hostName(id, text);
    EXPECT_GT(std::strlen(text), 0u) << id;
    EXPECT_LE(std::strlen(text), kVstMaxParamStrLen) << id;
  }
}

TEST_F(ParametreTextesTest, HostTextsNeverPassTheHostBuffer) {
  // One byte past the host's parameter-text size is a guard that must stay untouched.
  constexpr char kGuard = '#';
  // With 8 characters allowed the array has 10 bytes: 0 to 7 for the text, 8 for the terminator
  // and 9 for the guard. The guard is read after the write and returned next to a copy of the
  // text.
  const auto guarded = [](auto&& writeText) {
    char text[kVstMaxParamStrLen + 2];
    std::memset(text, kGuard, sizeof text);
    writeText(text);
    return std::make_pair(std::string(text), text[kVstMaxParamStrLen + 1]);
  };
  // "Param 118" would take nine characters, so its last digit is cut.
  auto [name, nameGuard] = guarded([](char* t) { ParametreTextes::hostName(118, t); });
  EXPECT_EQ(name, "Param 11");
  EXPECT_EQ(nameGuard, kGuard);
  // Shown as a percentage, -123456 would read -12345600.0, which is eleven characters. Only the
  // length is checked, not which characters remain.
  auto [display, displayGuard] = guarded([](char* t) { ParametreTextes::hostDisplay(0, -123456.0f, t); });
  EXPECT_EQ(display.size(), kVstMaxParamStrLen);
  EXPECT_EQ(displayGuard, kGuard);
  auto [label, labelGuard] = guarded([](char* t) { ParametreTextes::hostLabel(0, t); });
  EXPECT_EQ(label, " %");
  EXPECT_EQ(labelGuard, kGuard);
  // A cable value is shown as stored with four decimals, so 1e30 needs 31 digits before the point
  // alone.
  auto [cable, cableGuard] = guarded([](char* t) { ParametreTextes::hostDisplay(ParamId::IN_AUDIO1_VCA, 1e30f, t); });
  EXPECT_EQ(cable.size(), kVstMaxParamStrLen);
  EXPECT_EQ(cableGuard, kGuard);
}

// The host shows the value the way its label reads: a share of the range in percent, a switch by
// its state, and a value that is no share of a range as stored, without a unit.
TEST_F(ParametreTextesTest, HostDisplayReadsAsItsLabelSays) {
  struct Case {
    int id;
    float value;
    const char* display;
    const char* label;
  };
  // A switch turns on at 0.5 exactly, and 0.49 is still off. Percentages keep one decimal, so
  // 0.12345 reads 12.3. Id 300 is treated like a stored value: four decimals and an empty label.
  const Case cases[] = {
      {ParamId::WIDTH_OSC1, 0.5f, "50.0", " %"},
      {ParamId::VOLUME_GENERAL, 1.0f, "100.0", " %"},
      {ParamId::FINE_TUNE_OSC1, 0.0f, "0.0", " %"},
      {ParamId::TUNE_GENERAL, 0.12345f, "12.3", " %"},
      {ParamId::RANGE_OSC1, 0.75f, "75.0", " %"},
      {ParamId::ON_DELAY, 1.0f, "On", ""},
      {ParamId::ON_DELAY, 0.5f, "On", ""},
      {ParamId::ON_DELAY, 0.49f, "Off", ""},
      {ParamId::IN_AUDIO1_VCA, 12.0f, "12.0000", ""},
      {ParamId::IN_AUDIO1_VCA, -1.0f, "-1.0000", ""},
      {ParamId::MIDI_CHANNEL, 3.0f, "3.0000", ""},
      {300, 0.0f, "0.0000", ""},
  };
  for (const Case& c : cases) {
    char display[kVstMaxParamStrLen + 1];
    char label[kVstMaxParamStrLen + 1];
    ParametreTextes::hostDisplay(c.id, c.value, display);
    ParametreTextes::hostLabel(c.id, label);
    EXPECT_STREQ(display, c.display) << c.id << " at " << c.value;
    EXPECT_STREQ(label, c.label) << c.id;
  }
}

TEST_F(ParametreTextesTest, ValueTextsInEngineUnits) {
  struct Case {
    int id;
    float v;
    // A std::string rather than a pointer, as format() returns temporaries that would be gone by
    // the time the loop reads the row.
    std::string expected;
  };
  // The notch hint of id 27 shows at 0.5 and is gone at 0.505. Id 54 names one of three noises by
  // range and pads the names so that the colons line up. Id 177 counts whole steps of 1/47 from
  // one semitone: 0.1 * 47 = 4.7 gives 4 + 1 = 5 semitones. The added 1e-4 keeps 11/47 from
  // rounding to just under step 11, which would read 11 semitones instead of 1 octave.
  const std::vector<Case> cases = {
      {0, 0.3f, format("%.2f", ParamToWidth(0.3f))},
      {9, 0.7f, format("%.4f", ParamToFineTune(0.7f))},
      {117, 0.5f, format("%.4f", ParamToFineTune(0.5f))},
      {4, 0.6f, format("%.4f", ParamToAmount(0.6f))},
      {113, 0.2f, format("%.4f", ParamToAmount(0.2f))},
      {68, 0.1f, format("%.4f", ParamToAmountSym(0.1f))},
      {27, 0.5f, format("%.4f (Notch)", ParamToNotchFreq(0.5f))},
      {27, 0.505f, format("%.4f", ParamToNotchFreq(0.505f))},
      {36, 0.4f, format("%.2f mS", ParamToEnvAttack(0.4f))},
      {37, 0.4f, format("%.2f mS", ParamToEnvDecay(0.4f))},
      {41, 0.4f, format("%.2f mS", ParamToEnvRelease(0.4f))},
      {51, 0.4f, format("%.2f mS", ParamToTempsSuiveur(0.4f))},
      {48, 0.25f, "Left:0.75 Right:0.25"},
      {54, 0.1f, "Low Freq.Noise: 0.10"},
      {54, 0.3f, "    Pink Noise: 0.30"},
      {54, 0.75f, "   White Noise: 0.75"},
      {59, 0.25f, "In 3:0.7500 , In 4:0.2500"},
      {84, 0.3f, format("%.2f ms", ParamToDelaiMs(0.3f))},
      {86, 0.3f, format("%.2f Hz", ParamToCoarseTuneLfo(0.3f))},
      {91, 0.3f, format("%.4f", ParamToDryWet(0.3f))},
      {111, 0.3f, format("%.4f", ParamToWidthSeq(0.3f))},
      {116, 0.0f, "-200.00 dB"},
      {116, 1.0f, "20.00 dB"},
      {114, 0.75f, "0.5000"},
      {38, 0.123f, "0.1230"},
      {171, 0.5f, "0.5000"},
      {92, 0.49f, "0.4900 : +0 semi-tone"},
      {92, 0.51f, "0.5100 : +0 semi-tone"},
      {100, 0.47f, "0.4700 : -1 semi-tone"},
      {107, 0.53f, "0.5300 : +1 semi-tone"},
      {177, 0.0f, "1 semi-tone"},
      {177, 11.0f / 47.0f + 1e-4f, "1 octave"},
      {177, 35.0f / 47.0f + 1e-4f, "3 octaves"},
      {177, 1.0f, "4 octaves"},
      {177, 0.1f, "5 semi-tones"},
  };
  // The rows all write into one programme, so a new row must not count on a partner parameter that
  // an earlier row has set.
  for (const Case& c : cases) EXPECT_EQ(valueAt(c.id, c.v), c.expected) << c.id << " at " << c.v;
}

// Null, not an empty string, says that there is no value text, so a caller has to test for it.
// ParamName differs here: for 127 or -1 it gives "".
TEST_F(ParametreTextesTest, IdsWithoutValueTextGiveNull) {
  for (int id : {121, 123, 127, 128, 132, 135, 139, 140, 143, 146, 166, 167, 173, 178, 207, 252, 254, 256, 264, -1}) {
    EXPECT_EQ(textes.ParamToValue(id, programme), nullptr) << id;
  }
}

TEST_F(ParametreTextesTest, OscillatorCoarseTuneDependsOnTheRange) {
  set(ParamId::RANGE_OSC1, 0.1f);
  // At this range the knob is read as a frequency, with 1 Hz at its middle.
  EXPECT_EQ(valueAt(ParamId::COARSE_TUNE_OSC1, 0.5f), "1.0000 Hz");
  set(ParamId::RANGE_OSC1, 0.7f);
  // At this range the knob is read in semitones around its middle, and a quarter of its travel is
  // an octave: 0.75 gives +12 and, below, 0.25 gives -12.
  EXPECT_EQ(valueAt(ParamId::COARSE_TUNE_OSC1, 0.75f), "+12 semi-tones");
  EXPECT_EQ(valueAt(ParamId::COARSE_TUNE_OSC1, 0.5f), "+0 semi-tones");
  // Each oscillator reads its own range.
  set(ParamId::RANGE_OSC3, 0.1f);
  // Oscillator 2 still has its default range and reads in semitones, while oscillator 3, just
  // moved to 0.1, reads in Hz.
  EXPECT_EQ(valueAt(ParamId::COARSE_TUNE_OSC2, 0.25f), "-12 semi-tones");
  EXPECT_EQ(valueAt(ParamId::COARSE_TUNE_OSC3, 0.5f), "1.0000 Hz");
}

TEST_F(ParametreTextesTest, FilterTextsReadTheirPartners) {
  set(ParamId::FINE_TUNE_FILTER, 0.6f);
  set(ParamId::COARSE_TUNE_FILTER, 0.3f);
  // The cutoff is the coarse frequency times the fine factor, and both knobs show that same
  // product, so moving either one changes both texts.
  const std::string cutoff = format("%.4f Hz", ParamToCoarseFreqFiltre(0.3f) * ParamToFineTune(0.6f));
  EXPECT_EQ(value(ParamId::FINE_TUNE_FILTER), cutoff);
  EXPECT_EQ(value(ParamId::COARSE_TUNE_FILTER), cutoff);

  set(ParamId::TYPE_FILTER, 0.7f);
  // The filter type picks the resonance converter: 0.7 takes the plain one and 0.8 the Moog one.
  // The resonance of 0.6 written here is still in place for the second check.
  EXPECT_EQ(valueAt(ParamId::RESONANCE_FILTER, 0.6f), format("%.2f", ParamToResonnanceFiltre(0.6f) * 0.05));
  set(ParamId::TYPE_FILTER, 0.8f);
  EXPECT_EQ(value(ParamId::RESONANCE_FILTER), format("%.2f", ParamToResonnanceFiltreMoog(0.6f) * 0.05));

  set(ParamId::IN_FM1_FILTER, -1.0f);
  // The hint belongs to an input holding -1, which means no cable. The arrow points towards the
  // tuned amount: right from 0.10 below it, left from 0.2 above it.
  const struct {
    float amount;
    const char* hint;
  } tuned[] = {{0.10f, "( --> Tuned )"}, {0.111f, "(** Tuned **)"}, {0.2f, "( <-- Tuned )"}};
  for (const auto& t : tuned) {
    // The write may snap the value onto the tuned amount: the text shows what was stored.
    const std::string text = valueAt(ParamId::AMOUNT_FM1_FILTER, AmountToParam(t.amount));
    EXPECT_EQ(text, format("%.4f ", ParamToAmount(stored(ParamId::AMOUNT_FM1_FILTER))) + t.hint) << t.amount;
  }
  set(ParamId::IN_FM1_FILTER, 5.0f);
  // With a source on the input the hint goes away. The amount is still the 0.2 left by the last
  // turn of the loop.
  EXPECT_EQ(value(ParamId::AMOUNT_FM1_FILTER), format("%.4f", ParamToAmount(AmountToParam(0.2f))));
}

TEST_F(ParametreTextesTest, SyncedRatesShowTheTempoFactor) {
  // The value that gives each factor, found through the converter itself.
  const auto valueFor = [](int64_t factor) {
    // Tries 0 to 1 in steps of 0.001 and returns the first value that gives the factor.
    for (int i = 0; i <= 1000; ++i) {
      const float v = static_cast<float>(i) / 1000.0f;
      if (ParamToSyncLfo(v) == factor) return v;
    }
    // ADD_FAILURE marks the test as failed without leaving the lambda, which has to return a
    // float; the ASSERT macros return nothing and would not compile here.
    ADD_FAILURE() << "no value gives " << factor;
    return 0.0f;
  };
  set(ParamId::SYNCHRO_LFO, 1.0f);
  // A positive factor multiplies the tempo and a negative one divides it, so -4 reads "Tempo/4.0";
  // a factor of 1 drops the number.
  EXPECT_EQ(valueAt(ParamId::SPEED_LFO, valueFor(1)), "Tempo");
  EXPECT_EQ(valueAt(ParamId::SPEED_LFO, valueFor(2)), "Tempo*2.0");
  EXPECT_EQ(valueAt(ParamId::SPEED_LFO, valueFor(-4)), "Tempo/4.0");
  set(ParamId::SYNCHRO_LFO, 0.0f);
  EXPECT_EQ(valueAt(ParamId::SPEED_LFO, 0.3f), format("%.2f Hz", ParamToRateSampleHold(0.3f)));

  struct Case {
    int rateId;
    int switchId;
    float syncedAt;
    std::string freeText;
  };
  // syncedAt is the switch position that follows the tempo. It is 0 for the sample and hold and 1
  // for the other three, so one shared value would test the wrong state for one of them.
  const std::vector<Case> cases = {
      {ParamId::RATE_SAMPLE_HOLD, ParamId::SYNCHRO_SAMPLE_HOLD, 0.0f, format("%.2f Hz", ParamToRateSampleHold(0.3f))},
      {ParamId::FREQ_3_TRACKING, ParamId::SYNCHRO_3_TRACKING, 1.0f, format("%.2f Hz", ParamToRateSampleHold(0.3f))},
      {ParamId::RATE_SEQUENCEUR, ParamId::SYNCHRO_SEQUENCEUR, 1.0f, format("%.2f Hz", ParamToRateSampleHold(0.3f))},
      {ParamId::TIME_RIGHT_DELAY, ParamId::SYNCHRO_DELAY, 1.0f, format("%.2f ms", ParamToDelaiMs(0.3f))},
  };
  for (const Case& c : cases) {
    set(c.switchId, c.syncedAt);
    EXPECT_EQ(valueAt(c.rateId, valueFor(1)), "Tempo") << c.rateId;
    set(c.switchId, 1.0f - c.syncedAt);
    // 1 - syncedAt is the opposite switch position, so each row covers both states.
    EXPECT_EQ(valueAt(c.rateId, 0.3f), c.freeText) << c.rateId;
  }
}

TEST_F(ParametreTextesTest, SequencerFmAmountNamesTheMultiple) {
  set(ParamId::SYNCHRO_SEQUENCEUR, 1.0f);
  // While synced, the amount only selects a multiple and its number is not shown: 0.05 selects
  // none, 0.2 twice the frequency and 0.7 sixteen times.
  const std::vector<std::pair<float, const char*>> synced = {
      {0.05f, "No Modulation"}, {0.2f, "Frequency * 2"}, {0.25f, "Frequency * 3"}, {0.35f, "Frequency * 4"},
      {0.45f, "Frequency * 6"}, {0.5f, "Frequency * 8"}, {0.7f, "Frequency * 16"},
  };
  for (const auto& [amount, text] : synced) {
    EXPECT_EQ(valueAt(ParamId::AMOUNT_FM_SEQUENCEUR, AmountToParam(amount)), text) << amount;
  }
  EXPECT_EQ(valueAt(ParamId::AMOUNT_FM_SEQUENCEUR, -0.5f), "No Modulation");

  set(ParamId::SYNCHRO_SEQUENCEUR, 0.0f);
  // Unsynced, the amount is shown with a hint: "==" on a multiple, otherwise an arrow to the next
  // one up. 0.2 lies between 0.166 (times 2) and 0.264 (times 3), so it points to times 3. Past
  // the last multiple, at 0.9, there is none. The uneven spaces are part of the texts and are
  // compared exactly.
  const std::vector<std::pair<float, const char*>> free = {
      {0.1f, " ( --> Frequency * 2 )"}, {0.166f, " ( ==  Frequency * 2)"}, {0.2f, " ( -->  Frequency * 3)"},
      {0.264f, " ( ==  Frequency * 3)"}, {0.3f, " ( --> Frequency * 4)"}, {0.333f, " ( ==  Frequency * 4)"},
      {0.4f, " ( -->  Frequency * 6)"}, {0.43f, " ( ==  Frequency * 6)"}, {0.45f, " ( --> Frequency * 8)"},
      {0.5f, " ( ==  Frequency * 8)"}, {0.6f, " ( --> Frequency * 16)"}, {0.666f, " ( ==  Frequency * 16)"},
      {0.9f, ""},
  };
  for (const auto& [amount, hint] : free) {
    const std::string text = valueAt(ParamId::AMOUNT_FM_SEQUENCEUR, AmountToParam(amount));
    EXPECT_EQ(text, format("%.4f", ParamToAmount(stored(ParamId::AMOUNT_FM_SEQUENCEUR))) + hint) << amount;
  }
  // An amount below zero gets the hint of the lowest range, the same as 0.1 does.
  EXPECT_EQ(valueAt(ParamId::AMOUNT_FM_SEQUENCEUR, -0.5f),
            format("%.4f", ParamToAmount(-0.5f)) + " ( --> Frequency * 2 )");
}

TEST_F(ParametreTextesTest, SwitchPositionsTakeTheUpperSideOfEachBound) {
  struct Case {
    int id;
    float v;
    const char* expected;
  };
  // A value on a bound takes the upper position: id 119 is off at 0.49 and on at 0.5. Values
  // outside 0 to 1 take the nearest end, so for id 118 the value 5 reads like 0.8 and -3 like 0.
  // Id 255 runs the other way round from a plain switch, with "On" at 0.
  const std::vector<Case> cases = {
      {118, 0.0f, "Low : 0.3 - 30 Hz"}, {118, 0.2f, "2 octaves below"}, {120, 0.4f, "1 octave below"},
      {122, 0.6f, "Tuned"},             {118, 0.8f, "1 octaves above"}, {118, 5.0f, "1 octaves above"},
      {118, -3.0f, "Low : 0.3 - 30 Hz"}, {119, 0.49f, "Synchro Off"},   {119, 0.5f, "Synchro 2 -> 1"},
      {124, 0.0f, "Notch 12dB"},        {124, 0.79f, "Low Pass 12 dB"}, {124, 1.0f, "Low Pass 24 dB"},
      {125, 1.0f, "S&H Trigg"},         {126, 1.0f, "KeyBoard Trigg"},  {129, 0.0f, "Off"},
      {130, 1.0f, "Link 5-6 -> 3-4"},   {131, 1.0f, "Link 7-8 -> 5-6"}, {138, 1.0f, "Midi Sync"},
      {141, 0.0f, "free"},              {142, 0.0f, "Midi Sync"},       {165, 0.7f, "Midi Sync"},
      {147, 0.0f, "Bus 3 (reset/skip function)"}, {155, 0.5f, "Bus 2"}, {162, 0.7f, "Bus 1"},
      {163, 1.0f, "8/2"},               {164, 1.0f, "Random"},          {168, 1.0f, "On"},
      {174, 0.0f, "Off"},               {176, 1.0f, "On"},              {169, 0.0f, "Reset"},
      {169, 0.34f, "Off"},              {169, 0.67f, "Skip"},           {170, 1.0f, "Gate"},
      {172, 0.0f, "Keyboard Hold"},     {175, 1.0f, "Legato"},          {255, 0.0f, "On"},
      {255, 0.5f, "Off"},               {255, 1.0f, "Keyb Gate"},       {253, 0.0f, "Polyphonic"},
      {253, 0.9f, "Monophonic"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueAt(c.id, c.v), c.expected) << c.id << " at " << c.v;

  set(ParamId::NBR_VOICES, 3.0f);
  // The stored voice count is one less than the number shown, so 3 reads as 4 voices.
  EXPECT_EQ(valueAt(ParamId::MONO_UNI_POLY, 0.5f), "Unison 4 Voices");
}

TEST_F(ParametreTextesTest, EachCallReplacesTheSharedText) {
  set(0, 0.5f);
  const char* name = textes.ParamName(0);
  const char* text = textes.ParamToValue(0, programme);
  // Compares addresses, not characters: name now points to the value text, so a caller that needs
  // both has to copy the first before asking for the second.
  EXPECT_EQ(name, text);
  EXPECT_EQ(std::string(text), format("%.2f", ParamToWidth(0.5f)));
}

}  // namespace parametre_textes_test
