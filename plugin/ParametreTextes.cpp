#include "plugin/ParametreTextes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/vst/HostText.h"
#include "platform/vst/VstAbi.h"
#include "plugin/Conversion.h"
#include "plugin/ConversionUnites.h"
#include "presets/Parametres.h"

namespace {

using namespace ConversionUnites;

struct NameRow {
  int id;
  const char* longName;
  const char* hostName;  // null: the host sees "Param <id>"
};

// Sorted by id; ids missing here have no long name. The spellings are the ones users know from
// the panel and from their saved control maps, irregular ones included.
constexpr NameRow kNames[] = {
    {0, "Width Osc1", "WidthO1"},
    {1, "Fine Tune Osc1", "FinTunO1"},
    {2, "Coarse Tune Osc1", "CoaTunO1"},
    {3, "Amount FM1 Osc1", "AmnFM1O1"},
    {4, "Amount FM2 Osc1", "AmnFM2O1"},
    {5, "Amount FM3 Osc1", "AmnFM3O1"},
    {6, "Amount FM4 Osc1", "AmnFM4O1"},
    {7, "Amount PWM Osc1", "AmnPWMO1"},
    {8, "Width Osc2", "WidthO2"},
    {9, "Fine Tune Osc2", "FinTunO2"},
    {10, "Coarse Tune Osc2", "CoaTunO2"},
    {11, "Amount FM1 Osc2", "AmnFM1O2"},
    {12, "Amount FM2 Osc2", "AmnFM2O2"},
    {13, "Amount FM3 Osc2", "AmnFM3O2"},
    {14, "Amount FM4 Osc2", "AmnFM4O2"},
    {15, "Amount PWM Osc2", "AmnPWMO2"},
    {16, "Width Osc3", "WidthO3"},
    {17, "Fine Tune Osc3", "FinTunO3"},
    {18, "Coarse Tune Osc3", "CoaTunO3"},
    {19, "Amount FM1 Osc3", "AmnFM1O3"},
    {20, "Amount FM2 Osc3", "AmnFM2O3"},
    {21, "Amount FM3 Osc3", "AmnFM3O3"},
    {22, "Amount FM4 Osc3", "AmnFM4O3"},
    {23, "Amount PWM Osc3", "AmnPWMO3"},
    {24, "Fine Tune Filter", "TuneFil"},
    {25, "Coarse Tune Filter", "CoarFil"},
    {26, "Resonance Filter", "ResFil"},
    {27, "Notch Frequency Filter", "NotcFil"},
    {28, "Amount Audio In1 Filter", "AmIn1Fil"},
    {29, "Amount Audio In2 Filter", "AmIn2Fil"},
    {30, "Amount Audio In3 Filter", "AmIn3Fil"},
    {31, "Amount Audio In4 Filter", "AmIn4Fil"},
    {32, "Amount Audio In5 Filter", "AmIn5Fil"},
    {33, "Amount FM1 Filter", "AmFm1Fil"},
    {34, "Amount FM2 Filter", "AmFm2Fil"},
    {35, "Amount FM3 Filter", "AmFm3Fil"},
    {36, "Attack Envelope1", "AttEnv1"},
    {37, "Decay Envelope1", "DecEnv1"},
    {38, "Sustain Envelope1", "SusEnv1"},
    {39, "Release Envelope1", "RelEnv1"},
    {40, "Attack Envelope2", "AttEnv2"},
    {41, "Release Envelope2", "RelEnv2"},
    {42, "Amount Audio1 Vca", "AmIn1Vca"},
    {43, "Amount Audio2 Vca", "AmIn2Vca"},
    {44, "Amount Am Lin. Vca", "AmAmLVca"},
    {45, "Amount Am Exp. Vca", "AmAmEVca"},
    {46, "Amount Audio1 Mixer", "AmIn1Mix"},
    {47, "Amount Audio2 Mixer", "AmIn2Mix"},
    {48, "Panoramic Mixer", "PanMix"},
    {49, "Amount Left Reverb", "AmLefRev"},
    {50, "Amount Right Reverb", "AmRigRev"},
    {51, "Amount Audio Env.Follow.", "AmAudE.F"},
    {52, "Amount Audio1 Ring Mod.", "AmAud1RM"},
    {53, "Amount Audio2 Ring Mod.", "AmAud2RM"},
    {54, "Timbral Noise", "TimbNois"},
    {55, "Level Noise", "LevNois"},
    {56, "Level Sample&Hold", "LevS&H"},
    {57, "Rate Sample&Hold", "RatS&H"},
    {58, "Mix In 1-2 Volt. Proc.", "Mix12VP"},
    {59, "Mix In 3-4 Volt. Proc.", "Mix34VP"},
    {60, "Mix In 5-6 Volt. Proc.", "Mix56VP"},
    {61, "Mix In 7-8 Volt. Proc.", "Lev7VP"},
    {62, "Lag In 1-2 Volt. Proc.", "Lag12VP"},
    {63, "Lag In 3-4 Volt. Proc.", "Lag34VP"},
    {64, "Lag In 5-6 Volt. Proc.", "Lag56VP"},
    {65, "Lag In 7-8 Volt. Proc.", "Lag7VP"},
    {66, "Amount AM 1-2 Volt. Proc.", "AM12VP"},
    {67, "Amount AM 3-4 Volt. Proc.", "AM34P"},
    {68, "Amount AM 5-6 Volt. Proc.", "AM56VP"},
    {69, "Amount AM 7-8 Volt. Proc.", "AM7VP"},
    {70, "Amount In Tracking1", "AmInTr1"},
    {71, "Amount In Tracking2", "AmInTr2"},
    {72, "Amount In Tracking3", "AmInTr3"},
    {73, "Amount In Tracking4", "AmInTr4"},
    {74, "Smooth Tracking1", "SmootTr1"},
    {75, "Smooth Tracking2", "SmootTr2"},
    {76, "Smooth Tracking3", "SmootTr3"},
    {77, "Smooth Tracking4", "SmootTr4"},
    {78, "Frequency Tracking1", "FreqTr1"},
    {79, "Frequency Tracking2", "FreqTr2"},
    {80, "Frequency Tracking3", "FreqTr3"},
    {81, "Frequency Tracking4", "FreqTr4"},
    {82, "Lfo Speed", "SpeedLfo"},
    {83, "Vibrato Depth", "DepthVib"},
    {84, "Vibrato Delay", "DelayVib"},
    {85, "Amount AM Lfo", "AmtAMLfo"},
    {86, "Chorus Rate", "RateChor"},
    {87, "Chorus Depth", "DeptChor"},
    {88, "Chorus Dry/Wet", "DryWChor"},
    {89, "Delay FeedBack Left", "FeedLDel"},
    {90, "Delay FeedBack Right", "FeedRDel"},
    {91, "Delay Dry/Wet", "DryWeDel"},
    {92, "Sequencer Set Step 1", "Step1Seq"},
    {93, "Sequencer Set Step 2", "Step2Seq"},
    {94, "Sequencer Set Step 3", "Step3Seq"},
    {95, "Sequencer Set Step 4", "Step4Seq"},
    {96, "Sequencer Set Step 5", "Step5Seq"},
    {97, "Sequencer Set Step 6", "Step6Seq"},
    {98, "Sequencer Set Step 7", "Step7Seq"},
    {99, "Sequencer Set Step 8", "Step8Seq"},
    {100, "Sequencer Set Step 9", "Step9Seq"},
    {101, "Sequencer Set Step 10", "Ste10Seq"},
    {102, "Sequencer Set Step 11", "Ste11Seq"},
    {103, "Sequencer Set Step 12", "Ste12Seq"},
    {104, "Sequencer Set Step 13", "Ste13Seq"},
    {105, "Sequencer Set Step 14", "Ste14Seq"},
    {106, "Sequencer Set Step 15", "Ste15Seq"},
    {107, "Sequencer Set Step 16", "Ste16Seq"},
    {108, "Sequencer Rate", "RateSeq"},
    {109, "Sequencer Amount FM", "AmFMSeq"},
    {110, "Sequencer Amount PWM", "AmPWSeq"},
    {111, "Sequencer Pulse Width", "WidthSeq"},
    {112, "Portamento Time", "Portamen"},
    {113, "Amount External Audio", "AmExtAud"},
    {114, "Pitch Bend Wheel", "PitchBnd"},
    {115, "Modulation Wheel", "WheelMod"},
    {116, "General Volume", "GenVol"},
    {117, "General Tune", "GenTune"},
    {118, "Range Osc1", nullptr},
    {119, "Synchronisation Osc1", nullptr},
    {120, "Range Osc2", nullptr},
    {121, "Synchronisation Osc2", nullptr},
    {122, "Range Osc3", nullptr},
    {123, "Synchronisation Osc3", nullptr},
    {124, "Type Filter", nullptr},
    {125, "Start Envelope", nullptr},
    {126, "Envelope Trigg Choice", nullptr},
    {129, "Linl 3-4 Volt. Proc.", nullptr},
    {130, "Linl 5-6 Volt. Proc.", nullptr},
    {131, "Linl 7-8 Volt. Proc.", nullptr},
    {136, "Delay Time Left", nullptr},
    {137, "Delay Time Right", nullptr},
    {138, "Delay Mode", nullptr},
    {141, "Lfo Mode", nullptr},
    {142, "Mode Sample&Hold", nullptr},
    {143, "Synchro Tracking1", nullptr},
    {144, "Synchro Tracking2", nullptr},
    {145, "Synchro Tracking3", nullptr},
    {146, "Synchro Tracking4", nullptr},
    {147, "Sequencer Bus Switch 1", nullptr},
    {148, "Sequencer Bus Switch 2", nullptr},
    {149, "Sequencer Bus Switch 3", nullptr},
    {150, "Sequencer Bus Switch 4", nullptr},
    {151, "Sequencer Bus Switch 5", nullptr},
    {152, "Sequencer Bus Switch 6", nullptr},
    {153, "Sequencer Bus Switch 7", nullptr},
    {154, "Sequencer Bus Switch 8", nullptr},
    {155, "Sequencer Bus Switch 9", nullptr},
    {156, "Sequencer Bus Switch 10", nullptr},
    {157, "Sequencer Bus Switch 11", nullptr},
    {158, "Sequencer Bus Switch 12", nullptr},
    {159, "Sequencer Bus Switch 13", nullptr},
    {160, "Sequencer Bus Switch 14", nullptr},
    {161, "Sequencer Bus Switch 15", nullptr},
    {162, "Sequencer Bus Switch 16", nullptr},
    {163, "Sequencer Step Size", nullptr},
    {164, "Sequencer Seq/Random", nullptr},
    {165, "Sequencer Midi Sync.", nullptr},
    {166, "Sequencer Next Step", nullptr},
    {167, "Sequencer Reset", nullptr},
    {168, "Sequencer On/Off", nullptr},
    {169, "Bus 3 Mode", nullptr},
    {170, "Sequencer Trig. Mode", nullptr},
    {171, "Voice Detune", "VoicDetu"},
    {172, "Keyboard Hold", nullptr},
    {174, "Portamento", nullptr},
    {175, "Playing Mode", nullptr},
    {176, "A440 generation", nullptr},
    {177, "Osc. Coarse Bender", nullptr},
    {253, "Mode", nullptr},
    {255, "Keyb. Repeat", nullptr},
};

const NameRow* findName(int id) {
  const auto row = std::lower_bound(std::begin(kNames), std::end(kNames), id,
                                    [](const NameRow& r, int wanted) { return r.id < wanted; });
  return row != std::end(kNames) && row->id == id ? row : nullptr;
}

// What a value text is made of; each id has at most one kind.
enum class ValueKind {
  None,
  OscillatorWidth,
  FineTune,
  OscillatorCoarseTune,
  Amount,
  FilterFm1Amount,
  FilterCutoff,
  Resonance,
  NotchFrequency,
  Attack,
  Decay,
  Release,
  FollowerTime,
  Pan,
  NoiseColour,
  ProcessorMix,
  AmountSym,
  SampleHoldRate,
  TrackerFrequency,
  LfoSpeed,
  SequencerRate,
  DelayTime,
  VibratoDelay,
  ChorusRate,
  DryWet,
  SequencerWidth,
  Volume,
  PitchBend,
  SequencerStep,
  SequencerFm,
  Plain,
  Switch,
  CoarseBender,
};

struct ValueRule {
  int first;
  int last;
  ValueKind kind;
};

constexpr ValueRule kValueRules[] = {
    {0, 0, ValueKind::OscillatorWidth},      {8, 8, ValueKind::OscillatorWidth},
    {16, 16, ValueKind::OscillatorWidth},    {1, 1, ValueKind::FineTune},
    {9, 9, ValueKind::FineTune},             {17, 17, ValueKind::FineTune},
    {117, 117, ValueKind::FineTune},         {2, 2, ValueKind::OscillatorCoarseTune},
    {10, 10, ValueKind::OscillatorCoarseTune}, {18, 18, ValueKind::OscillatorCoarseTune},
    {3, 7, ValueKind::Amount},               {11, 15, ValueKind::Amount},
    {19, 23, ValueKind::Amount},             {28, 32, ValueKind::Amount},
    {34, 35, ValueKind::Amount},             {42, 47, ValueKind::Amount},
    {49, 50, ValueKind::Amount},             {52, 53, ValueKind::Amount},
    {85, 85, ValueKind::Amount},             {113, 113, ValueKind::Amount},
    {33, 33, ValueKind::FilterFm1Amount},    {24, 25, ValueKind::FilterCutoff},
    {26, 26, ValueKind::Resonance},          {27, 27, ValueKind::NotchFrequency},
    {36, 36, ValueKind::Attack},             {40, 40, ValueKind::Attack},
    {37, 37, ValueKind::Decay},              {39, 39, ValueKind::Release},
    {41, 41, ValueKind::Release},            {51, 51, ValueKind::FollowerTime},
    {48, 48, ValueKind::Pan},                {54, 54, ValueKind::NoiseColour},
    {58, 61, ValueKind::ProcessorMix},       {66, 73, ValueKind::AmountSym},
    {110, 110, ValueKind::AmountSym},        {57, 57, ValueKind::SampleHoldRate},
    {78, 81, ValueKind::TrackerFrequency},   {82, 82, ValueKind::LfoSpeed},
    {108, 108, ValueKind::SequencerRate},    {136, 137, ValueKind::DelayTime},
    {84, 84, ValueKind::VibratoDelay},       {86, 86, ValueKind::ChorusRate},
    {88, 88, ValueKind::DryWet},             {91, 91, ValueKind::DryWet},
    {111, 111, ValueKind::SequencerWidth},   {116, 116, ValueKind::Volume},
    {114, 114, ValueKind::PitchBend},        {92, 107, ValueKind::SequencerStep},
    {109, 109, ValueKind::SequencerFm},      {38, 38, ValueKind::Plain},
    {55, 56, ValueKind::Plain},              {62, 65, ValueKind::Plain},
    {74, 77, ValueKind::Plain},              {83, 83, ValueKind::Plain},
    {87, 87, ValueKind::Plain},              {89, 90, ValueKind::Plain},
    {112, 112, ValueKind::Plain},            {115, 115, ValueKind::Plain},
    {171, 171, ValueKind::Plain},            {118, 120, ValueKind::Switch},
    {122, 122, ValueKind::Switch},           {124, 126, ValueKind::Switch},
    {129, 131, ValueKind::Switch},           {138, 138, ValueKind::Switch},
    {141, 142, ValueKind::Switch},           {147, 165, ValueKind::Switch},
    {168, 170, ValueKind::Switch},           {172, 172, ValueKind::Switch},
    {174, 176, ValueKind::Switch},           {253, 253, ValueKind::Switch},
    {255, 255, ValueKind::Switch},           {177, 177, ValueKind::CoarseBender},
};

ValueKind valueKind(int id) {
  for (const ValueRule& rule : kValueRules) {
    if (id >= rule.first && id <= rule.last) return rule.kind;
  }
  return ValueKind::None;
}

// The position texts of a switch, from its lowest position up; the bounds between n positions
// lie at k / n.
struct SwitchRow {
  int id;
  std::array<const char*, 5> positions;  // unused trailing slots are null
};

constexpr SwitchRow kSwitches[] = {
    {118, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {120, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {122, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {119, {"Synchro Off", "Synchro 2 -> 1"}},
    {124, {"Notch 12dB", "Band Pass 12 dB", "High Pass 12 dB", "Low Pass 12 dB", "Low Pass 24 dB"}},
    {125, {"KeyBoard Trigg", "S&H Trigg"}},
    {126, {"S&H Trigg", "KeyBoard Trigg"}},
    {129, {"Off", "Link 3-4 -> 1-2"}},
    {130, {"Off", "Link 5-6 -> 3-4"}},
    {131, {"Off", "Link 7-8 -> 5-6"}},
    {138, {"free", "Midi Sync"}},
    {141, {"free", "Midi Sync"}},
    {165, {"free", "Midi Sync"}},
    {142, {"Midi Sync", "free"}},
    {163, {"16/1", "8/2"}},
    {164, {"Sequential", "Random"}},
    {168, {"Off", "On"}},
    {174, {"Off", "On"}},
    {176, {"Off", "On"}},
    {169, {"Reset", "Off", "Skip"}},
    {170, {"Trigger", "Gate"}},
    {172, {"Keyboard Hold", "Off"}},
    {175, {"Retrigg", "Legato"}},
    {253, {"Polyphonic", "Unison %d Voices", "Monophonic"}},
    {255, {"On", "Off", "Keyb Gate"}},
};
constexpr SwitchRow kSequencerBusSwitch{0, {"Bus 3 (reset/skip function)", "Bus 2", "Bus 1"}};

const SwitchRow& switchRow(int id) {
  for (const SwitchRow& row : kSwitches) {
    if (row.id == id) return row;
  }
  return kSequencerBusSwitch;  // the only switches left are the sixteen bus switches
}

// Position 0..n-1 of v on a switch of n positions; below the first bound (NaN included) is 0.
int switchPosition(float value, int positions) {
  int position = 0;
  for (int k = 1; k < positions; ++k) {
    if (static_cast<double>(value) >= static_cast<double>(k) / positions) position = k;
  }
  return position;
}

// Truncation towards zero that stays defined for any stored value.
int truncated(double value) {
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, kLowest, kHighest));
}

constexpr float kSwitchOn = 0.5f;
constexpr double kLowRangeBelow = 1.0 / 6.0;  // oscillator range in its "Low" position
constexpr double kSemitonesSpan = 48.0;
constexpr int kSemitonesCentre = 24;
constexpr float kStepSemitones = 48.0f;
constexpr float kStepCentre = 24.0f;
constexpr float kHalf = 0.5f;
constexpr float kFilterType24dB = 0.8f;
constexpr double kResonanceScale = 0.05;
constexpr float kNotchCentreLow = 0.495f;
constexpr float kNotchCentreHigh = 0.505f;
constexpr float kKeyboardVoltage4Source = -1.0f;  // the filter FM 1 input's default source
constexpr double kTunedFmLow = 0.11;
constexpr double kTunedFmHigh = 0.112;
constexpr float kPinkNoiseFrom = 0.25f;
constexpr float kWhiteNoiseFrom = 0.5f;
constexpr double kBenderSteps = 47.0;
constexpr int kSemitonesPerOctave = 12;
constexpr int kBenderOctaves = 4;

bool synced(const ParamProgramme& programme, int switchId) {
  return Conversion::getParameterEx(programme, switchId) >= kSwitchOn;
}

// The sequencer FM amount in MIDI sync: which multiple of the clock the modulation gives.
struct SyncedMultiple {
  double below;
  const char* text;
};
constexpr SyncedMultiple kSyncedMultiples[] = {
    {0.0833, "No Modulation"},   {0.215, "Frequency * 2"},  {0.2987, "Frequency * 3"},
    {0.3804, "Frequency * 4"},   {0.4654, "Frequency * 6"}, {0.583, "Frequency * 8"},
};
constexpr const char* kHighestSyncedMultiple = "Frequency * 16";

// The free-running sequencer FM amount: a hint towards the nearest tuned multiple.
struct TunedHint {
  float bound;
  bool inclusive;
  const char* format;
};
constexpr TunedHint kTunedHints[] = {
    {0.16166668f, true, "%.4f ( --> Frequency * 2 )"},  {0.17166667f, false, "%.4f ( ==  Frequency * 2)"},
    {0.25916f, true, "%.4f ( -->  Frequency * 3)"},     {0.26916f, false, "%.4f ( ==  Frequency * 3)"},
    {0.32833335f, true, "%.4f ( --> Frequency * 4)"},   {0.33833334f, false, "%.4f ( ==  Frequency * 4)"},
    {0.425827f, true, "%.4f ( -->  Frequency * 6)"},    {0.435827f, false, "%.4f ( ==  Frequency * 6)"},
    {0.495f, true, "%.4f ( --> Frequency * 8)"},        {0.505f, false, "%.4f ( ==  Frequency * 8)"},
    {0.6616667f, true, "%.4f ( --> Frequency * 16)"},   {0.6716667f, false, "%.4f ( ==  Frequency * 16)"},
};

struct MixFormat {
  int id;
  const char* format;
};
constexpr MixFormat kProcessorMixes[] = {
    {58, "In 1:%.4f , In 2:%.4f"},
    {59, "In 3:%.4f , In 4:%.4f"},
    {60, "In 5:%.4f , In 6:%.4f"},
    {61, "In 7:%.4f , In 8:%.4f"},
};

int rangeIdOf(int coarseTuneId) {
  switch (coarseTuneId) {
    case ParamId::COARSE_TUNE_OSC1: return ParamId::RANGE_OSC1;
    case ParamId::COARSE_TUNE_OSC2: return ParamId::RANGE_OSC2;
    default: return ParamId::RANGE_OSC3;
  }
}

}  // namespace

const char* ParametreTextes::write(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer_.data(), buffer_.size(), format, arguments);
  va_end(arguments);
  return buffer_.data();
}

const char* ParametreTextes::ParamName(int id) {
  const NameRow* row = findName(id);
  return write("%s", row != nullptr ? row->longName : "");
}

const char* ParametreTextes::ParamToValue(int id, const ParamProgramme& programme) {
  const auto valueOf = [&programme](int other) { return Conversion::getParameterEx(programme, other); };
  const float v = valueOf(id);
  switch (valueKind(id)) {
    case ValueKind::None:
      return nullptr;
    case ValueKind::OscillatorWidth:
      return write("%.2f", ParamToWidth(v));
    case ValueKind::FineTune:
      return write("%.4f", ParamToFineTune(v));
    case ValueKind::OscillatorCoarseTune:
      if (static_cast<double>(valueOf(rangeIdOf(id))) < kLowRangeBelow) {
        return write("%.4f Hz", ParamToCoarseTuneLfo(v));
      }
      return write("%+d semi-tones", truncated(static_cast<double>(v) * kSemitonesSpan) - kSemitonesCentre);
    case ValueKind::Amount:
      return write("%.4f", ParamToAmount(v));
    case ValueKind::FilterFm1Amount: {
      const float a = ParamToAmount(v);
      if (valueOf(ParamId::IN_FM1_FILTER) != kKeyboardVoltage4Source) return write("%.4f", a);
      if (a <= kTunedFmLow) return write("%.4f ( --> Tuned )", a);
      if (a < kTunedFmHigh) return write("%.4f (** Tuned **)", a);
      return write("%.4f ( <-- Tuned )", a);
    }
    case ValueKind::FilterCutoff:
      return write("%.4f Hz", ParamToCoarseFreqFiltre(valueOf(ParamId::COARSE_TUNE_FILTER)) *
                                  ParamToFineTune(valueOf(ParamId::FINE_TUNE_FILTER)));
    case ValueKind::Resonance: {
      // The 24 dB ladder has its own resonance scale.
      const bool ladder = valueOf(ParamId::TYPE_FILTER) >= kFilterType24dB;
      const float resonance = ladder ? ParamToResonnanceFiltreMoog(v) : ParamToResonnanceFiltre(v);
      return write("%.2f", resonance * kResonanceScale);
    }
    case ValueKind::NotchFrequency:
      if (v > kNotchCentreLow && v < kNotchCentreHigh) return write("%.4f (Notch)", ParamToNotchFreq(v));
      return write("%.4f", ParamToNotchFreq(v));
    case ValueKind::Attack:
      return write("%.2f mS", ParamToEnvAttack(v));
    case ValueKind::Decay:
      return write("%.2f mS", ParamToEnvDecay(v));
    case ValueKind::Release:
      return write("%.2f mS", ParamToEnvRelease(v));
    case ValueKind::FollowerTime:
      return write("%.2f mS", ParamToTempsSuiveur(v));
    case ValueKind::Pan: {
      const float p = ParamToPanoramique(v);
      return write("Left:%.2f Right:%.2f", 1.0f - p, p);
    }
    case ValueKind::NoiseColour:
      if (v < kPinkNoiseFrom) return write("Low Freq.Noise: %.2f", v);
      if (v > kPinkNoiseFrom && v < kWhiteNoiseFrom) return write("    Pink Noise: %.2f", v);
      return write("   White Noise: %.2f", v);
    case ValueKind::ProcessorMix: {
      const auto mix = std::find_if(std::begin(kProcessorMixes), std::end(kProcessorMixes),
                                    [id](const MixFormat& m) { return m.id == id; });
      return write(mix->format, 1.0f - v, v);
    }
    case ValueKind::AmountSym:
      return write("%.4f", ParamToAmountSym(v));
    case ValueKind::SampleHoldRate:
      // This switch reads the other way round: low is MIDI sync.
      if (!synced(programme, ParamId::SYNCHRO_SAMPLE_HOLD)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::TrackerFrequency:
      if (synced(programme, ParamId::SYNCHRO_1_TRACKING + (id - ParamId::FREQ_1_TRACKING))) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::LfoSpeed:
      if (synced(programme, ParamId::SYNCHRO_LFO)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::SequencerRate:
      if (synced(programme, ParamId::SYNCHRO_SEQUENCEUR)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::DelayTime:
      if (synced(programme, ParamId::SYNCHRO_DELAY)) return tempoText(v);
      return write("%.2f ms", ParamToDelaiMs(v));
    case ValueKind::VibratoDelay:
      return write("%.2f ms", ParamToDelaiMs(v));
    case ValueKind::ChorusRate:
      return write("%.2f Hz", ParamToCoarseTuneLfo(v));
    case ValueKind::DryWet:
      return write("%.4f", ParamToDryWet(v));
    case ValueKind::SequencerWidth:
      return write("%.4f", ParamToWidthSeq(v));
    case ValueKind::Volume:
      return write("%.2f dB", ParamTodBGain(v));
    case ValueKind::PitchBend:
      return write("%.4f", 2.0f * v - 1.0f);
    case ValueKind::SequencerStep: {
      // Rounded half away from zero around the centre.
      const float offset = v < kHalf ? -kHalf : kHalf;
      return write("%.4f : %+d semi-tone", v, truncated(v * kStepSemitones - kStepCentre + offset));
    }
    case ValueKind::SequencerFm:
      return sequencerFmText(programme, v);
    case ValueKind::Plain:
      return write("%.4f", v);
    case ValueKind::Switch:
      return switchText(id, programme, v);
    case ValueKind::CoarseBender:
      return coarseBenderText(v);
  }
  return nullptr;
}

const char* ParametreTextes::tempoText(float value) {
  const int64_t factor = ParamToSyncLfo(value);
  if (factor == 1) return write("Tempo");
  if (factor > 0) return write("Tempo*%.1f", static_cast<double>(factor));
  return write("Tempo/%.1f", static_cast<double>(-factor));
}

const char* ParametreTextes::sequencerFmText(const ParamProgramme& programme, float value) {
  const float a = ParamToAmount(value);
  if (synced(programme, ParamId::SYNCHRO_SEQUENCEUR)) {
    if (value < 0.0f) return write("%s", kSyncedMultiples[0].text);
    for (const SyncedMultiple& multiple : kSyncedMultiples) {
      if (a < multiple.below) return write("%s", multiple.text);
    }
    return write("%s", kHighestSyncedMultiple);
  }
  for (const TunedHint& hint : kTunedHints) {
    if (hint.inclusive ? a <= hint.bound : a < hint.bound) return write(hint.format, a);
  }
  return write("%.4f", a);
}

const char* ParametreTextes::switchText(int id, const ParamProgramme& programme, float value) {
  const SwitchRow& row = switchRow(id);
  const int positions = static_cast<int>(
      std::count_if(row.positions.begin(), row.positions.end(), [](const char* text) { return text != nullptr; }));
  const char* text = row.positions[static_cast<size_t>(switchPosition(value, positions))];
  if (id == ParamId::MONO_UNI_POLY) {
    return write(text, 1 + truncated(Conversion::getParameterEx(programme, ParamId::NBR_VOICES)));
  }
  return write("%s", text);
}

const char* ParametreTextes::coarseBenderText(float value) {
  const int semitones = truncated(static_cast<double>(value) * kBenderSteps) + 1;
  if (semitones == 1) return write("%d semi-tone", semitones);
  if (semitones == kSemitonesPerOctave) return write("1 octave");
  if (semitones % kSemitonesPerOctave == 0 && semitones > 0 && semitones <= kBenderOctaves * kSemitonesPerOctave) {
    return write("%d octaves", semitones / kSemitonesPerOctave);
  }
  return write("%d semi-tones", semitones);
}

void ParametreTextes::hostName(int id, char* text) {
  const NameRow* row = findName(id);
  char name[kVstMaxLabelLen];
  if (row != nullptr && row->hostName != nullptr) {
    copyHostText(text, row->hostName, kVstMaxParamStrLen);
    return;
  }
  std::snprintf(name, sizeof name, "Param %d", id);
  copyHostText(text, name, kVstMaxParamStrLen);
}

namespace {

// How the host sees a value: a value stored as 0..1 as a percentage of its range, a switch by its
// state, and what is no share of a range (cables, counts, the channel) as stored, without a unit.
enum class HostForm { Percent, Switch, Plain };

HostForm hostForm(int id) {
  if (!Parametres::isValidId(id)) return HostForm::Plain;
  switch (Parametres::info(id).kind) {
    case ParameterKind::Knob:
    case ParameterKind::ThreeWay:
    case ParameterKind::FiveWay:
      return HostForm::Percent;
    case ParameterKind::Switch:
      return HostForm::Switch;
    default:
      return HostForm::Plain;
  }
}

constexpr double kPercent = 100.0;

}  // namespace

void ParametreTextes::hostLabel(int id, char* text) {
  copyHostText(text, hostForm(id) == HostForm::Percent ? " %" : "", kVstMaxParamStrLen);
}

void ParametreTextes::hostDisplay(int id, float value, char* text) {
  char display[kVstMaxLabelLen];
  switch (hostForm(id)) {
    case HostForm::Percent:
      std::snprintf(display, sizeof display, "%.1f", kPercent * static_cast<double>(value));
      break;
    case HostForm::Switch:
      std::snprintf(display, sizeof display, "%s", value >= kSwitchOn ? "On" : "Off");
      break;
    case HostForm::Plain:
      std::snprintf(display, sizeof display, "%.4f", static_cast<double>(value));
      break;
  }
  copyHostText(text, display, kVstMaxParamStrLen);
}
