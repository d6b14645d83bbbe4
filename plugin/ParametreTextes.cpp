/*
 * Turns synthesizer parameters into readable text, in two separate styles. ParamName and
 * ParamToValue return long texts held in the one member buffer_, so a caller has to use or copy a
 * text before asking for the next; hostName, hostLabel and hostDisplay write short texts into the
 * caller's own buffer. For a value, a rule table maps the id to a kind, and the kind picks the
 * unit conversion and the format. Several value texts also read other parameters of the programme,
 * such as a sync switch or the filter type, so they can change while their own value stands still.
 */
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

// Both names of one parameter. ParamName takes longName and hostName() takes the short one, so a
// parameter can have a full name on one side and still be numbered on the other.
struct NameRow {
  // Search key of findName, which expects it to rise from row to row.
  int id;
  const char* longName;
  const char* hostName;  // null: the host sees "Param <id>"
};

// Sorted by id; ids missing here have no long name. The spellings are the ones users know from
// the panel and from their saved control maps, irregular ones included.
constexpr NameRow kNames[] = {
    {ParamId::WIDTH_OSC1, "Width Osc1", "WidthO1"},
    {ParamId::FINE_TUNE_OSC1, "Fine Tune Osc1", "FinTunO1"},
    {ParamId::COARSE_TUNE_OSC1, "Coarse Tune Osc1", "CoaTunO1"},
    {ParamId::AMOUNT_FM1_OSC1, "Amount FM1 Osc1", "AmnFM1O1"},
    {ParamId::AMOUNT_FM2_OSC1, "Amount FM2 Osc1", "AmnFM2O1"},
    {ParamId::AMOUNT_FM3_OSC1, "Amount FM3 Osc1", "AmnFM3O1"},
    {ParamId::AMOUNT_FM4_OSC1, "Amount FM4 Osc1", "AmnFM4O1"},
    {ParamId::AMOUNT_PWM_OSC1, "Amount PWM Osc1", "AmnPWMO1"},
    {ParamId::WIDTH_OSC2, "Width Osc2", "WidthO2"},
    {ParamId::FINE_TUNE_OSC2, "Fine Tune Osc2", "FinTunO2"},
    {ParamId::COARSE_TUNE_OSC2, "Coarse Tune Osc2", "CoaTunO2"},
    {ParamId::AMOUNT_FM1_OSC2, "Amount FM1 Osc2", "AmnFM1O2"},
    {ParamId::AMOUNT_FM2_OSC2, "Amount FM2 Osc2", "AmnFM2O2"},
    {ParamId::AMOUNT_FM3_OSC2, "Amount FM3 Osc2", "AmnFM3O2"},
    {ParamId::AMOUNT_FM4_OSC2, "Amount FM4 Osc2", "AmnFM4O2"},
    {ParamId::AMOUNT_PWM_OSC2, "Amount PWM Osc2", "AmnPWMO2"},
    {ParamId::WIDTH_OSC3, "Width Osc3", "WidthO3"},
    {ParamId::FINE_TUNE_OSC3, "Fine Tune Osc3", "FinTunO3"},
    {ParamId::COARSE_TUNE_OSC3, "Coarse Tune Osc3", "CoaTunO3"},
    {ParamId::AMOUNT_FM1_OSC3, "Amount FM1 Osc3", "AmnFM1O3"},
    {ParamId::AMOUNT_FM2_OSC3, "Amount FM2 Osc3", "AmnFM2O3"},
    {ParamId::AMOUNT_FM3_OSC3, "Amount FM3 Osc3", "AmnFM3O3"},
    {ParamId::AMOUNT_FM4_OSC3, "Amount FM4 Osc3", "AmnFM4O3"},
    {ParamId::AMOUNT_PWM_OSC3, "Amount PWM Osc3", "AmnPWMO3"},
    {ParamId::FINE_TUNE_FILTER, "Fine Tune Filter", "TuneFil"},
    {ParamId::COARSE_TUNE_FILTER, "Coarse Tune Filter", "CoarFil"},
    {ParamId::RESONANCE_FILTER, "Resonance Filter", "ResFil"},
    {ParamId::NOTCH_FREQ_FILTER, "Notch Frequency Filter", "NotcFil"},
    {ParamId::AMOUNT_AUDIO1_FILTER, "Amount Audio In1 Filter", "AmIn1Fil"},
    {ParamId::AMOUNT_AUDIO2_FILTER, "Amount Audio In2 Filter", "AmIn2Fil"},
    {ParamId::AMOUNT_AUDIO3_FILTER, "Amount Audio In3 Filter", "AmIn3Fil"},
    {ParamId::AMOUNT_AUDIO4_FILTER, "Amount Audio In4 Filter", "AmIn4Fil"},
    {ParamId::AMOUNT_AUDIO5_FILTER, "Amount Audio In5 Filter", "AmIn5Fil"},
    {ParamId::AMOUNT_FM1_FILTER, "Amount FM1 Filter", "AmFm1Fil"},
    {ParamId::AMOUNT_FM2_FILTER, "Amount FM2 Filter", "AmFm2Fil"},
    {ParamId::AMOUNT_FM3_FILTER, "Amount FM3 Filter", "AmFm3Fil"},
    {ParamId::ATTACK_ENVELOPPE1, "Attack Envelope1", "AttEnv1"},
    {ParamId::DECAY_ENVELOPPE1, "Decay Envelope1", "DecEnv1"},
    {ParamId::SUSTAIN_ENVELOPPE1, "Sustain Envelope1", "SusEnv1"},
    {ParamId::RELEASE_ENVELOPPE1, "Release Envelope1", "RelEnv1"},
    {ParamId::ATTACK_ENVELOPPE2, "Attack Envelope2", "AttEnv2"},
    {ParamId::RELEASE_ENVELOPPE2, "Release Envelope2", "RelEnv2"},
    {ParamId::AMOUNT_AUDIO1_VCA, "Amount Audio1 Vca", "AmIn1Vca"},
    {ParamId::AMOUNT_AUDIO2_VCA, "Amount Audio2 Vca", "AmIn2Vca"},
    {ParamId::AMOUNT_AM_LIN_VCA, "Amount Am Lin. Vca", "AmAmLVca"},
    {ParamId::AMOUNT_AM_EXP_VCA, "Amount Am Exp. Vca", "AmAmEVca"},
    {ParamId::AMOUNT_AUDIO1_MIXER, "Amount Audio1 Mixer", "AmIn1Mix"},
    {ParamId::AMOUNT_AUDIO2_MIXER, "Amount Audio2 Mixer", "AmIn2Mix"},
    {ParamId::AMOUNT_PAN_MIXER, "Panoramic Mixer", "PanMix"},
    {ParamId::AMOUNT_LEFT_REVERB, "Amount Left Reverb", "AmLefRev"},
    {ParamId::AMOUNT_RIGHT_REVERB, "Amount Right Reverb", "AmRigRev"},
    {ParamId::AMOUNT_AUDIO_ENV_FOLLOW, "Amount Audio Env.Follow.", "AmAudE.F"},
    {ParamId::AMOUNT_AUDIO1_RINGMOD, "Amount Audio1 Ring Mod.", "AmAud1RM"},
    {ParamId::AMOUNT_AUDIO2_RINGMOD, "Amount Audio2 Ring Mod.", "AmAud2RM"},
    {ParamId::CUTOFFF_NOISE, "Timbral Noise", "TimbNois"},
    {ParamId::LEVEL_NOISE, "Level Noise", "LevNois"},
    {ParamId::LEVEL_SAMPLE_HOLD, "Level Sample&Hold", "LevS&H"},
    {ParamId::RATE_SAMPLE_HOLD, "Rate Sample&Hold", "RatS&H"},
    {ParamId::MIXE_1_2_VOLTAGE_PROCESSOR, "Mix In 1-2 Volt. Proc.", "Mix12VP"},
    {ParamId::MIXE_3_4_VOLTAGE_PROCESSOR, "Mix In 3-4 Volt. Proc.", "Mix34VP"},
    {ParamId::MIXE_5_6_VOLTAGE_PROCESSOR, "Mix In 5-6 Volt. Proc.", "Mix56VP"},
    {ParamId::LEVEL_7_VOLTAGE_PROCESSOR, "Mix In 7-8 Volt. Proc.", "Lev7VP"},
    {ParamId::LAG_1_2_VOLTAGE_PROCESSOR, "Lag In 1-2 Volt. Proc.", "Lag12VP"},
    {ParamId::LAG_3_4_VOLTAGE_PROCESSOR, "Lag In 3-4 Volt. Proc.", "Lag34VP"},
    {ParamId::LAG_5_6_VOLTAGE_PROCESSOR, "Lag In 5-6 Volt. Proc.", "Lag56VP"},
    {ParamId::LAG_7_VOLTAGE_PROCESSOR, "Lag In 7-8 Volt. Proc.", "Lag7VP"},
    {ParamId::AMOUNT_AM_1_VOLTAGE_PROCESSOR, "Amount AM 1-2 Volt. Proc.", "AM12VP"},
    {ParamId::AMOUNT_AM_3_VOLTAGE_PROCESSOR, "Amount AM 3-4 Volt. Proc.", "AM34P"},
    {ParamId::AMOUNT_AM_5_VOLTAGE_PROCESSOR, "Amount AM 5-6 Volt. Proc.", "AM56VP"},
    {ParamId::AMOUNT_AM_7_VOLTAGE_PROCESSOR, "Amount AM 7-8 Volt. Proc.", "AM7VP"},
    {ParamId::AMOUNT_1_TRACKING, "Amount In Tracking1", "AmInTr1"},
    {ParamId::AMOUNT_2_TRACKING, "Amount In Tracking2", "AmInTr2"},
    {ParamId::AMOUNT_3_TRACKING, "Amount In Tracking3", "AmInTr3"},
    {ParamId::AMOUNT_4_TRACKING, "Amount In Tracking4", "AmInTr4"},
    {ParamId::SMOOTH_1_TRACKING, "Smooth Tracking1", "SmootTr1"},
    {ParamId::SMOOTH_2_TRACKING, "Smooth Tracking2", "SmootTr2"},
    {ParamId::SMOOTH_3_TRACKING, "Smooth Tracking3", "SmootTr3"},
    {ParamId::SMOOTH_4_TRACKING, "Smooth Tracking4", "SmootTr4"},
    {ParamId::FREQ_1_TRACKING, "Frequency Tracking1", "FreqTr1"},
    {ParamId::FREQ_2_TRACKING, "Frequency Tracking2", "FreqTr2"},
    {ParamId::FREQ_3_TRACKING, "Frequency Tracking3", "FreqTr3"},
    {ParamId::FREQ_4_TRACKING, "Frequency Tracking4", "FreqTr4"},
    {ParamId::SPEED_LFO, "Lfo Speed", "SpeedLfo"},
    {ParamId::DEPTH_VIBRATO, "Vibrato Depth", "DepthVib"},
    {ParamId::DELAI_VIBRATO, "Vibrato Delay", "DelayVib"},
    {ParamId::AMOUNT_AM_LFO, "Amount AM Lfo", "AmtAMLfo"},
    {ParamId::RATE_CHORUS, "Chorus Rate", "RateChor"},
    {ParamId::DEPTH_CHORUS, "Chorus Depth", "DeptChor"},
    {ParamId::DRY_WET_CHORUS, "Chorus Dry/Wet", "DryWChor"},
    {ParamId::FEEDBACK_LEFT_DELAY, "Delay FeedBack Left", "FeedLDel"},
    {ParamId::FEEDBACK_RIGHT_DELAY, "Delay FeedBack Right", "FeedRDel"},
    {ParamId::DRY_WET_DELAY, "Delay Dry/Wet", "DryWeDel"},
    {ParamId::SET_PAS1_SEQUENCEUR, "Sequencer Set Step 1", "Step1Seq"},
    {ParamId::SET_PAS2_SEQUENCEUR, "Sequencer Set Step 2", "Step2Seq"},
    {ParamId::SET_PAS3_SEQUENCEUR, "Sequencer Set Step 3", "Step3Seq"},
    {ParamId::SET_PAS4_SEQUENCEUR, "Sequencer Set Step 4", "Step4Seq"},
    {ParamId::SET_PAS5_SEQUENCEUR, "Sequencer Set Step 5", "Step5Seq"},
    {ParamId::SET_PAS6_SEQUENCEUR, "Sequencer Set Step 6", "Step6Seq"},
    {ParamId::SET_PAS7_SEQUENCEUR, "Sequencer Set Step 7", "Step7Seq"},
    {ParamId::SET_PAS8_SEQUENCEUR, "Sequencer Set Step 8", "Step8Seq"},
    {ParamId::SET_PAS9_SEQUENCEUR, "Sequencer Set Step 9", "Step9Seq"},
    {ParamId::SET_PAS10_SEQUENCEUR, "Sequencer Set Step 10", "Ste10Seq"},
    {ParamId::SET_PAS11_SEQUENCEUR, "Sequencer Set Step 11", "Ste11Seq"},
    {ParamId::SET_PAS12_SEQUENCEUR, "Sequencer Set Step 12", "Ste12Seq"},
    {ParamId::SET_PAS13_SEQUENCEUR, "Sequencer Set Step 13", "Ste13Seq"},
    {ParamId::SET_PAS14_SEQUENCEUR, "Sequencer Set Step 14", "Ste14Seq"},
    {ParamId::SET_PAS15_SEQUENCEUR, "Sequencer Set Step 15", "Ste15Seq"},
    {ParamId::SET_PAS16_SEQUENCEUR, "Sequencer Set Step 16", "Ste16Seq"},
    {ParamId::RATE_SEQUENCEUR, "Sequencer Rate", "RateSeq"},
    {ParamId::AMOUNT_FM_SEQUENCEUR, "Sequencer Amount FM", "AmFMSeq"},
    {ParamId::AMOUNT_PWM_SEQUENCEUR, "Sequencer Amount PWM", "AmPWSeq"},
    {ParamId::WIDTH_SEQUENCEUR, "Sequencer Pulse Width", "WidthSeq"},
    {ParamId::PORTAMENTO, "Portamento Time", "Portamen"},
    {ParamId::AMOUNT_EXTERNAL_AUDIO, "Amount External Audio", "AmExtAud"},
    {ParamId::BEND_WHEEL, "Pitch Bend Wheel", "PitchBnd"},
    {ParamId::MOD_WHEEL, "Modulation Wheel", "WheelMod"},
    {ParamId::VOLUME_GENERAL, "General Volume", "GenVol"},
    {ParamId::TUNE_GENERAL, "General Tune", "GenTune"},
    {ParamId::RANGE_OSC1, "Range Osc1", nullptr},
    {ParamId::SYNCHRO_OSC1, "Synchronisation Osc1", nullptr},
    {ParamId::RANGE_OSC2, "Range Osc2", nullptr},
    {ParamId::SYNCHRO_OSC2, "Synchronisation Osc2", nullptr},
    {ParamId::RANGE_OSC3, "Range Osc3", nullptr},
    {ParamId::SYNCHRO_OSC3, "Synchronisation Osc3", nullptr},
    {ParamId::TYPE_FILTER, "Type Filter", nullptr},
    {ParamId::START_ENVELOPPES, "Start Envelope", nullptr},
    {ParamId::CHOIX_TRIGG_ENVELOPPES, "Envelope Trigg Choice", nullptr},
    {ParamId::LINK_3_4_VOLTAGE_PROCESSOR, "Linl 3-4 Volt. Proc.", nullptr},
    {ParamId::LINK_5_6_VOLTAGE_PROCESSOR, "Linl 5-6 Volt. Proc.", nullptr},
    {ParamId::LINK_7_VOLTAGE_PROCESSOR, "Linl 7-8 Volt. Proc.", nullptr},
    {ParamId::TIME_LEFT_DELAY, "Delay Time Left", nullptr},
    {ParamId::TIME_RIGHT_DELAY, "Delay Time Right", nullptr},
    {ParamId::SYNCHRO_DELAY, "Delay Mode", nullptr},
    {ParamId::SYNCHRO_LFO, "Lfo Mode", nullptr},
    {ParamId::SYNCHRO_SAMPLE_HOLD, "Mode Sample&Hold", nullptr},
    {ParamId::SYNCHRO_1_TRACKING, "Synchro Tracking1", nullptr},
    {ParamId::SYNCHRO_2_TRACKING, "Synchro Tracking2", nullptr},
    {ParamId::SYNCHRO_3_TRACKING, "Synchro Tracking3", nullptr},
    {ParamId::SYNCHRO_4_TRACKING, "Synchro Tracking4", nullptr},
    {ParamId::SWITCH_PAS1_SEQUENCEUR, "Sequencer Bus Switch 1", nullptr},
    {ParamId::SWITCH_PAS2_SEQUENCEUR, "Sequencer Bus Switch 2", nullptr},
    {ParamId::SWITCH_PAS3_SEQUENCEUR, "Sequencer Bus Switch 3", nullptr},
    {ParamId::SWITCH_PAS4_SEQUENCEUR, "Sequencer Bus Switch 4", nullptr},
    {ParamId::SWITCH_PAS5_SEQUENCEUR, "Sequencer Bus Switch 5", nullptr},
    {ParamId::SWITCH_PAS6_SEQUENCEUR, "Sequencer Bus Switch 6", nullptr},
    {ParamId::SWITCH_PAS7_SEQUENCEUR, "Sequencer Bus Switch 7", nullptr},
    {ParamId::SWITCH_PAS8_SEQUENCEUR, "Sequencer Bus Switch 8", nullptr},
    {ParamId::SWITCH_PAS9_SEQUENCEUR, "Sequencer Bus Switch 9", nullptr},
    {ParamId::SWITCH_PAS10_SEQUENCEUR, "Sequencer Bus Switch 10", nullptr},
    {ParamId::SWITCH_PAS11_SEQUENCEUR, "Sequencer Bus Switch 11", nullptr},
    {ParamId::SWITCH_PAS12_SEQUENCEUR, "Sequencer Bus Switch 12", nullptr},
    {ParamId::SWITCH_PAS13_SEQUENCEUR, "Sequencer Bus Switch 13", nullptr},
    {ParamId::SWITCH_PAS14_SEQUENCEUR, "Sequencer Bus Switch 14", nullptr},
    {ParamId::SWITCH_PAS15_SEQUENCEUR, "Sequencer Bus Switch 15", nullptr},
    {ParamId::SWITCH_PAS16_SEQUENCEUR, "Sequencer Bus Switch 16", nullptr},
    {ParamId::SELECT_16_SEQUENCEUR, "Sequencer Step Size", nullptr},
    {ParamId::SELECT_RANDOM_SEQUENCEUR, "Sequencer Seq/Random", nullptr},
    {ParamId::SYNCHRO_SEQUENCEUR, "Sequencer Midi Sync.", nullptr},
    {ParamId::NEXT_STEP_SEQUENCEUR, "Sequencer Next Step", nullptr},
    {ParamId::RESET_SEQUENCEUR, "Sequencer Reset", nullptr},
    {ParamId::ON_OFF_SEQUENCEUR, "Sequencer On/Off", nullptr},
    {ParamId::SKIP_RESET_SEQUENCEUR, "Bus 3 Mode", nullptr},
    {ParamId::SEQ_START, "Sequencer Trig. Mode", nullptr},
    {ParamId::VOICE_DETUNE, "Voice Detune", "VoicDetu"},
    {ParamId::KEYBOARD_HOLD, "Keyboard Hold", nullptr},
    {ParamId::PORTAMENTO_ON, "Portamento", nullptr},
    {ParamId::LEGATO_ON, "Playing Mode", nullptr},
    {ParamId::REFERENCE_TONE, "A440 generation", nullptr},
    {ParamId::COARSE_BENDER_OSC, "Osc. Coarse Bender", nullptr},
    {ParamId::MONO_UNI_POLY, "Mode", nullptr},
    {ParamId::KEYB_AUTO_REPEAT, "Keyb. Repeat", nullptr},
};

// Binary search, which is why kNames has to stay in ascending id order: a misplaced row could hide
// itself or its neighbours without any error. Answers null when the id has no row, and both
// callers handle that.
const NameRow* findName(int id) {
  // Stops at the first row whose id is not below the wanted one; for an id that falls in a gap of
  // the table, that is the row of the next larger id.
  const auto row = std::lower_bound(std::begin(kNames), std::end(kNames), id,
                                    [](const NameRow& r, int wanted) { return r.id < wanted; });
  // The end check comes first because an id above the last row leaves nothing to dereference; the
  // equality check then turns down the neighbour found for a gap.
  return row != std::end(kNames) && row->id == id ? row : nullptr;
}

// What a value text is made of; each id has at most one kind.
enum class ValueKind {
  // No rule covers the id; ParamToValue answers null for it, not an empty text.
  None,
  OscillatorWidth,
  FineTune,
  // Semitones or hertz, depending on the range switch of the same oscillator.
  OscillatorCoarseTune,
  Amount,
  // An amount that carries a tuning hint, but only while the input is on its default source.
  FilterFm1Amount,
  // Shared by the fine and the coarse tune of the filter, which both show the one frequency they
  // produce together.
  FilterCutoff,
  Resonance,
  NotchFrequency,
  Attack,
  Decay,
  Release,
  FollowerTime,
  Pan,
  NoiseColour,
  // One stored value read as the complementary levels of two inputs.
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
  // Clock multiples while the sequencer is in MIDI sync, an amount with tuning hints while it runs
  // free.
  SequencerFm,
  // The stored value itself with four decimals, without any conversion.
  Plain,
  // Named positions, taken from kSwitches or from the shared row of the sequencer bus switches.
  Switch,
  CoarseBender,
};

// Gives one kind to a run of consecutive ids; a single parameter has the same id as first and
// last.
struct ValueRule {
  int first;
  // Inclusive, like first.
  int last;
  ValueKind kind;
};

// Rows that span several ids lean on the numbering in ParamId. The row from RANGE_OSC1 to
// RANGE_OSC2, for instance, also takes in SYNCHRO_OSC1, which sorts between them, while
// SYNCHRO_OSC2 and SYNCHRO_OSC3 fall outside every row and get no value text. A new id numbered
// inside one of these ranges silently takes on that range's kind.
constexpr ValueRule kValueRules[] = {
    {ParamId::WIDTH_OSC1, ParamId::WIDTH_OSC1, ValueKind::OscillatorWidth},
    {ParamId::WIDTH_OSC2, ParamId::WIDTH_OSC2, ValueKind::OscillatorWidth},
    {ParamId::WIDTH_OSC3, ParamId::WIDTH_OSC3, ValueKind::OscillatorWidth},
    {ParamId::FINE_TUNE_OSC1, ParamId::FINE_TUNE_OSC1, ValueKind::FineTune},
    {ParamId::FINE_TUNE_OSC2, ParamId::FINE_TUNE_OSC2, ValueKind::FineTune},
    {ParamId::FINE_TUNE_OSC3, ParamId::FINE_TUNE_OSC3, ValueKind::FineTune},
    {ParamId::TUNE_GENERAL, ParamId::TUNE_GENERAL, ValueKind::FineTune},
    {ParamId::COARSE_TUNE_OSC1, ParamId::COARSE_TUNE_OSC1, ValueKind::OscillatorCoarseTune},
    {ParamId::COARSE_TUNE_OSC2, ParamId::COARSE_TUNE_OSC2, ValueKind::OscillatorCoarseTune},
    {ParamId::COARSE_TUNE_OSC3, ParamId::COARSE_TUNE_OSC3, ValueKind::OscillatorCoarseTune},
    {ParamId::AMOUNT_FM1_OSC1, ParamId::AMOUNT_PWM_OSC1, ValueKind::Amount},
    {ParamId::AMOUNT_FM1_OSC2, ParamId::AMOUNT_PWM_OSC2, ValueKind::Amount},
    {ParamId::AMOUNT_FM1_OSC3, ParamId::AMOUNT_PWM_OSC3, ValueKind::Amount},
    {ParamId::AMOUNT_AUDIO1_FILTER, ParamId::AMOUNT_AUDIO5_FILTER, ValueKind::Amount},
    {ParamId::AMOUNT_FM2_FILTER, ParamId::AMOUNT_FM3_FILTER, ValueKind::Amount},
    {ParamId::AMOUNT_AUDIO1_VCA, ParamId::AMOUNT_AUDIO2_MIXER, ValueKind::Amount},
    {ParamId::AMOUNT_LEFT_REVERB, ParamId::AMOUNT_RIGHT_REVERB, ValueKind::Amount},
    {ParamId::AMOUNT_AUDIO1_RINGMOD, ParamId::AMOUNT_AUDIO2_RINGMOD, ValueKind::Amount},
    {ParamId::AMOUNT_AM_LFO, ParamId::AMOUNT_AM_LFO, ValueKind::Amount},
    {ParamId::AMOUNT_EXTERNAL_AUDIO, ParamId::AMOUNT_EXTERNAL_AUDIO, ValueKind::Amount},
    {ParamId::AMOUNT_FM1_FILTER, ParamId::AMOUNT_FM1_FILTER, ValueKind::FilterFm1Amount},
    {ParamId::FINE_TUNE_FILTER, ParamId::COARSE_TUNE_FILTER, ValueKind::FilterCutoff},
    {ParamId::RESONANCE_FILTER, ParamId::RESONANCE_FILTER, ValueKind::Resonance},
    {ParamId::NOTCH_FREQ_FILTER, ParamId::NOTCH_FREQ_FILTER, ValueKind::NotchFrequency},
    {ParamId::ATTACK_ENVELOPPE1, ParamId::ATTACK_ENVELOPPE1, ValueKind::Attack},
    {ParamId::ATTACK_ENVELOPPE2, ParamId::ATTACK_ENVELOPPE2, ValueKind::Attack},
    {ParamId::DECAY_ENVELOPPE1, ParamId::DECAY_ENVELOPPE1, ValueKind::Decay},
    {ParamId::RELEASE_ENVELOPPE1, ParamId::RELEASE_ENVELOPPE1, ValueKind::Release},
    {ParamId::RELEASE_ENVELOPPE2, ParamId::RELEASE_ENVELOPPE2, ValueKind::Release},
    {ParamId::AMOUNT_AUDIO_ENV_FOLLOW, ParamId::AMOUNT_AUDIO_ENV_FOLLOW, ValueKind::FollowerTime},
    {ParamId::AMOUNT_PAN_MIXER, ParamId::AMOUNT_PAN_MIXER, ValueKind::Pan},
    {ParamId::CUTOFFF_NOISE, ParamId::CUTOFFF_NOISE, ValueKind::NoiseColour},
    {ParamId::MIXE_1_2_VOLTAGE_PROCESSOR, ParamId::LEVEL_7_VOLTAGE_PROCESSOR, ValueKind::ProcessorMix},
    {ParamId::AMOUNT_AM_1_VOLTAGE_PROCESSOR, ParamId::AMOUNT_4_TRACKING, ValueKind::AmountSym},
    {ParamId::AMOUNT_PWM_SEQUENCEUR, ParamId::AMOUNT_PWM_SEQUENCEUR, ValueKind::AmountSym},
    {ParamId::RATE_SAMPLE_HOLD, ParamId::RATE_SAMPLE_HOLD, ValueKind::SampleHoldRate},
    {ParamId::FREQ_1_TRACKING, ParamId::FREQ_4_TRACKING, ValueKind::TrackerFrequency},
    {ParamId::SPEED_LFO, ParamId::SPEED_LFO, ValueKind::LfoSpeed},
    {ParamId::RATE_SEQUENCEUR, ParamId::RATE_SEQUENCEUR, ValueKind::SequencerRate},
    {ParamId::TIME_LEFT_DELAY, ParamId::TIME_RIGHT_DELAY, ValueKind::DelayTime},
    {ParamId::DELAI_VIBRATO, ParamId::DELAI_VIBRATO, ValueKind::VibratoDelay},
    {ParamId::RATE_CHORUS, ParamId::RATE_CHORUS, ValueKind::ChorusRate},
    {ParamId::DRY_WET_CHORUS, ParamId::DRY_WET_CHORUS, ValueKind::DryWet},
    {ParamId::DRY_WET_DELAY, ParamId::DRY_WET_DELAY, ValueKind::DryWet},
    {ParamId::WIDTH_SEQUENCEUR, ParamId::WIDTH_SEQUENCEUR, ValueKind::SequencerWidth},
    {ParamId::VOLUME_GENERAL, ParamId::VOLUME_GENERAL, ValueKind::Volume},
    {ParamId::BEND_WHEEL, ParamId::BEND_WHEEL, ValueKind::PitchBend},
    {ParamId::SET_PAS1_SEQUENCEUR, ParamId::SET_PAS16_SEQUENCEUR, ValueKind::SequencerStep},
    {ParamId::AMOUNT_FM_SEQUENCEUR, ParamId::AMOUNT_FM_SEQUENCEUR, ValueKind::SequencerFm},
    {ParamId::SUSTAIN_ENVELOPPE1, ParamId::SUSTAIN_ENVELOPPE1, ValueKind::Plain},
    {ParamId::LEVEL_NOISE, ParamId::LEVEL_SAMPLE_HOLD, ValueKind::Plain},
    {ParamId::LAG_1_2_VOLTAGE_PROCESSOR, ParamId::LAG_7_VOLTAGE_PROCESSOR, ValueKind::Plain},
    {ParamId::SMOOTH_1_TRACKING, ParamId::SMOOTH_4_TRACKING, ValueKind::Plain},
    {ParamId::DEPTH_VIBRATO, ParamId::DEPTH_VIBRATO, ValueKind::Plain},
    {ParamId::DEPTH_CHORUS, ParamId::DEPTH_CHORUS, ValueKind::Plain},
    {ParamId::FEEDBACK_LEFT_DELAY, ParamId::FEEDBACK_RIGHT_DELAY, ValueKind::Plain},
    {ParamId::PORTAMENTO, ParamId::PORTAMENTO, ValueKind::Plain},
    {ParamId::MOD_WHEEL, ParamId::MOD_WHEEL, ValueKind::Plain},
    {ParamId::VOICE_DETUNE, ParamId::VOICE_DETUNE, ValueKind::Plain},
    {ParamId::RANGE_OSC1, ParamId::RANGE_OSC2, ValueKind::Switch},
    {ParamId::RANGE_OSC3, ParamId::RANGE_OSC3, ValueKind::Switch},
    {ParamId::TYPE_FILTER, ParamId::CHOIX_TRIGG_ENVELOPPES, ValueKind::Switch},
    {ParamId::LINK_3_4_VOLTAGE_PROCESSOR, ParamId::LINK_7_VOLTAGE_PROCESSOR, ValueKind::Switch},
    {ParamId::SYNCHRO_DELAY, ParamId::SYNCHRO_DELAY, ValueKind::Switch},
    {ParamId::SYNCHRO_LFO, ParamId::SYNCHRO_SAMPLE_HOLD, ValueKind::Switch},
    {ParamId::SWITCH_PAS1_SEQUENCEUR, ParamId::SYNCHRO_SEQUENCEUR, ValueKind::Switch},
    {ParamId::ON_OFF_SEQUENCEUR, ParamId::SEQ_START, ValueKind::Switch},
    {ParamId::KEYBOARD_HOLD, ParamId::KEYBOARD_HOLD, ValueKind::Switch},
    {ParamId::PORTAMENTO_ON, ParamId::REFERENCE_TONE, ValueKind::Switch},
    {ParamId::MONO_UNI_POLY, ParamId::MONO_UNI_POLY, ValueKind::Switch},
    {ParamId::KEYB_AUTO_REPEAT, ParamId::KEYB_AUTO_REPEAT, ValueKind::Switch},
    {ParamId::COARSE_BENDER_OSC, ParamId::COARSE_BENDER_OSC, ValueKind::CoarseBender},
};

// Linear scan in table order where the first hit wins, so the rows need no sorting, but a row that
// overlapped a later one would hide it.
ValueKind valueKind(int id) {
  for (const ValueRule& rule : kValueRules) {
    if (id >= rule.first && id <= rule.last) return rule.kind;
  }
  return ValueKind::None;
}

// The position texts of a switch, from its lowest position up; the bounds between n positions
// lie at k / n.
struct SwitchRow {
  // Compared by switchRow in a linear scan, so the rows may stand in any order.
  int id;
  // The texts have to be packed from the front: switchText counts the non-null ones and uses that
  // count both for the bounds and as the limit of the index.
  std::array<const char*, 5> positions;  // unused trailing slots are null
};

// A parameter that gets ValueKind::Switch also needs a row here, unless it is one of the bus
// switches: without one, switchRow would give it the bus texts. The three range rows are alike
// because each oscillator looks up its own id.
constexpr SwitchRow kSwitches[] = {
    {ParamId::RANGE_OSC1, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {ParamId::RANGE_OSC2, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {ParamId::RANGE_OSC3, {"Low : 0.3 - 30 Hz", "2 octaves below", "1 octave below", "Tuned", "1 octaves above"}},
    {ParamId::SYNCHRO_OSC1, {"Synchro Off", "Synchro 2 -> 1"}},
    {ParamId::TYPE_FILTER, {"Notch 12dB", "Band Pass 12 dB", "High Pass 12 dB", "Low Pass 12 dB", "Low Pass 24 dB"}},
    {ParamId::START_ENVELOPPES, {"KeyBoard Trigg", "S&H Trigg"}},
    {ParamId::CHOIX_TRIGG_ENVELOPPES, {"S&H Trigg", "KeyBoard Trigg"}},
    {ParamId::LINK_3_4_VOLTAGE_PROCESSOR, {"Off", "Link 3-4 -> 1-2"}},
    {ParamId::LINK_5_6_VOLTAGE_PROCESSOR, {"Off", "Link 5-6 -> 3-4"}},
    {ParamId::LINK_7_VOLTAGE_PROCESSOR, {"Off", "Link 7-8 -> 5-6"}},
    {ParamId::SYNCHRO_DELAY, {"free", "Midi Sync"}},
    {ParamId::SYNCHRO_LFO, {"free", "Midi Sync"}},
    {ParamId::SYNCHRO_SEQUENCEUR, {"free", "Midi Sync"}},
    {ParamId::SYNCHRO_SAMPLE_HOLD, {"Midi Sync", "free"}},
    {ParamId::SELECT_16_SEQUENCEUR, {"16/1", "8/2"}},
    {ParamId::SELECT_RANDOM_SEQUENCEUR, {"Sequential", "Random"}},
    {ParamId::ON_OFF_SEQUENCEUR, {"Off", "On"}},
    {ParamId::PORTAMENTO_ON, {"Off", "On"}},
    {ParamId::REFERENCE_TONE, {"Off", "On"}},
    {ParamId::SKIP_RESET_SEQUENCEUR, {"Reset", "Off", "Skip"}},
    {ParamId::SEQ_START, {"Trigger", "Gate"}},
    {ParamId::KEYBOARD_HOLD, {"Keyboard Hold", "Off"}},
    {ParamId::LEGATO_ON, {"Retrigg", "Legato"}},
    {ParamId::MONO_UNI_POLY, {"Polyphonic", "Unison %d Voices", "Monophonic"}},
    {ParamId::KEYB_AUTO_REPEAT, {"On", "Off", "Keyb Gate"}},
};
// The id 0 is a filler that is not compared with anything, as switchRow reaches this row by
// elimination. With three positions the bounds are 1/3 and 2/3, so a stored 0.5 reads "Bus 2".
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
  // The bounds rise with k, so the last one reached decides. With five positions they are 0.2,
  // 0.4, 0.6 and 0.8: a value of 0.5 passes the first two and ends at position 2, which for an
  // oscillator range is "1 octave below". Values above 1 stay at the last position.
  for (int k = 1; k < positions; ++k) {
    // Compared in double, so a stored float such as 0.2f, which is slightly above 0.2 once
    // widened, counts as having reached the bound 1/5.
    if (static_cast<double>(value) >= static_cast<double>(k) / positions) position = k;
  }
  return position;
}

// Truncation towards zero that stays defined for any stored value.
int truncated(double value) {
  // The limits of a 32-bit int are exact in a double, so whatever comes out of the clamp fits the
  // cast; casting an out-of-range double to int is undefined behaviour.
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  // Has to come before the clamp, which hands NaN back unchanged because all its comparisons fail,
  // and NaN cannot be cast to int either.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, kLowest, kHighest));
}

constexpr double kLowRangeBelow = 1.0 / 6.0;  // oscillator range in its "Low" position
// A stored 0..1 covers 48 semitones; taking off the centre of 24 makes that -24 to +24.
constexpr double kSemitonesSpan = 48.0;
constexpr int kSemitonesCentre = 24;
// The same span and centre for the sequencer steps, kept as floats because that sum is done in
// float before it is rounded.
constexpr float kStepSemitones = 48.0f;
constexpr float kStepCentre = 24.0f;
constexpr float kHalf = 0.5f;
// The lower bound of the last of the five TYPE_FILTER positions, 4/5, where switchText starts to
// say "Low Pass 24 dB". It has to move with the number of positions in that row.
constexpr float kFilterType24dB = 0.8f;
constexpr double kResonanceScale = 0.05;
// The two ends of the window around the middle are compared with the stored value, before any
// conversion.
constexpr float kNotchCentreLow = 0.495f;
constexpr float kNotchCentreHigh = 0.505f;
constexpr float kKeyboardVoltage4Source = -1.0f;  // the filter FM 1 input's default source
// These two, unlike the notch window, are compared with the converted amount.
constexpr double kTunedFmLow = 0.11;
constexpr double kTunedFmHigh = 0.112;
constexpr float kPinkNoiseFrom = 0.25f;
constexpr float kWhiteNoiseFrom = 0.5f;
// 47 steps plus the 1 that coarseBenderText adds make a stored 0..1 run from 1 to 48 semitones.
constexpr double kBenderSteps = 47.0;
constexpr int kSemitonesPerOctave = 12;
// Four octaves are 48 semitones, the top of the bender's range for a stored 0..1.
constexpr int kBenderOctaves = 4;

// Reads a switch from the programme and tells whether it is on, at the same threshold hostDisplay
// uses. What "on" means is up to the switch: for the sample and hold it is the free-running
// position, so that caller negates the answer.
bool synced(const ParamProgramme& programme, int switchId) {
  return Conversion::getParameterEx(programme, switchId) >= kSwitchOn;
}

// The sequencer FM amount in MIDI sync: which multiple of the clock the modulation gives.
struct SyncedMultiple {
  // Exclusive upper bound on the converted amount; the lower one is the bound of the row before.
  double below;
  const char* text;
};
constexpr SyncedMultiple kSyncedMultiples[] = {
    {0.0833, "No Modulation"},   {0.215, "Frequency * 2"},  {0.2987, "Frequency * 3"},
    {0.3804, "Frequency * 4"},   {0.4654, "Frequency * 6"}, {0.583, "Frequency * 8"},
};
// Stands for everything from the last bound, 0.583, upwards.
constexpr const char* kHighestSyncedMultiple = "Frequency * 16";

// The free-running sequencer FM amount: a hint towards the nearest tuned multiple.
struct TunedHint {
  // Upper end of the row's range, compared in float with the converted amount.
  float bound;
  // Whether the bound itself still belongs to this row.
  bool inclusive;
  // Takes the amount as its one argument, so each format needs exactly one floating-point
  // conversion.
  const char* format;
};
// Rows come in pairs, in ascending order: an arrow up to the start of a window about 0.01 wide,
// then "==" inside it. The arrow's bound is inclusive and the window's is not, so both edges of a
// window fall to an arrow. An amount of 0.165 reads "0.1650 ( ==  Frequency * 2)", while 0.172 has
// left that window and already points on to "Frequency * 3".
constexpr TunedHint kTunedHints[] = {
    {0.16166668f, true, "%.4f ( --> Frequency * 2 )"},  {0.17166667f, false, "%.4f ( ==  Frequency * 2)"},
    {0.25916f, true, "%.4f ( -->  Frequency * 3)"},     {0.26916f, false, "%.4f ( ==  Frequency * 3)"},
    {0.32833335f, true, "%.4f ( --> Frequency * 4)"},   {0.33833334f, false, "%.4f ( ==  Frequency * 4)"},
    {0.425827f, true, "%.4f ( -->  Frequency * 6)"},    {0.435827f, false, "%.4f ( ==  Frequency * 6)"},
    {0.495f, true, "%.4f ( --> Frequency * 8)"},        {0.505f, false, "%.4f ( ==  Frequency * 8)"},
    {0.6616667f, true, "%.4f ( --> Frequency * 16)"},   {0.6716667f, false, "%.4f ( ==  Frequency * 16)"},
};

// The text for one pair of processor inputs that share a single mix value.
struct MixFormat {
  int id;
  // Receives two values in this order: the level of the first input, 1 - v, then that of the
  // second, v.
  const char* format;
};
// ParamToValue uses the row it finds without testing for a miss, so each id inside the
// ProcessorMix range of kValueRules has to be listed here.
constexpr MixFormat kProcessorMixes[] = {
    {ParamId::MIXE_1_2_VOLTAGE_PROCESSOR, "In 1:%.4f , In 2:%.4f"},
    {ParamId::MIXE_3_4_VOLTAGE_PROCESSOR, "In 3:%.4f , In 4:%.4f"},
    {ParamId::MIXE_5_6_VOLTAGE_PROCESSOR, "In 5:%.4f , In 6:%.4f"},
    {ParamId::LEVEL_7_VOLTAGE_PROCESSOR, "In 7:%.4f , In 8:%.4f"},
};

// Finds the range switch that belongs to a coarse tune knob. Called just for the three ids of kind
// OscillatorCoarseTune, which lets the default stand for oscillator 3; a further oscillator would
// need its own case, or it would read the range of the third.
int rangeIdOf(int coarseTuneId) {
  switch (coarseTuneId) {
    case ParamId::COARSE_TUNE_OSC1: return ParamId::RANGE_OSC1;
    case ParamId::COARSE_TUNE_OSC2: return ParamId::RANGE_OSC2;
    default: return ParamId::RANGE_OSC3;
  }
}

}  // namespace

// Formats into buffer_ and returns its address, which makes it the common exit of the long texts:
// each call overwrites the text of the one before. An argument must therefore not point into
// buffer_ itself, as vsnprintf does not allow source and target to overlap. Arguments are not
// checked against the format by this code; floats arrive as double, which is what %f expects.
const char* ParametreTextes::write(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Bounded by the size of the buffer: a text that is too long is cut and still ends in a null.
  std::vsnprintf(buffer_.data(), buffer_.size(), format, arguments);
  va_end(arguments);
  return buffer_.data();
}

// An id without a row gives an empty text and not null, in contrast to ParamToValue.
const char* ParametreTextes::ParamName(int id) {
  const NameRow* row = findName(id);
  // Passed through "%s", so that a percent sign in a name would be printed and not taken as a
  // conversion.
  return write("%s", row != nullptr ? row->longName : "");
}

// The value comes from the programme, not from the caller, together with the other parameters its
// meaning depends on. A text kept on screen can go stale when one of those moves: the range switch
// for a coarse tune, the filter type for the resonance, the sync switches for rates and delay
// times, the voice count for the unison text. Answers null for an id without a kind, so callers
// have to test for it.
const char* ParametreTextes::ParamToValue(int id, const ParamProgramme& programme) {
  const auto valueOf = [&programme](int other) { return Conversion::getParameterEx(programme, other); };
  // Read before the kind is known, so the id reaches getParameterEx even when there turns out to
  // be no text for it.
  const float v = valueOf(id);
  switch (valueKind(id)) {
    case ValueKind::None:
      return nullptr;
    case ValueKind::OscillatorWidth:
      return write("%.2f", ParamToWidth(v));
    case ValueKind::FineTune:
      return write("%.4f", ParamToFineTune(v));
    case ValueKind::OscillatorCoarseTune:
      // In the low range the knob sets a slow frequency, so it is shown in hertz; in the other
      // ranges it is an offset in semitones.
      if (static_cast<double>(valueOf(rangeIdOf(id))) < kLowRangeBelow) {
        return write("%.4f Hz", ParamToCoarseTuneLfo(v));
      }
      // A stored 0.5 gives 24 - 24 and reads "+0 semi-tones", and 1.0 gives "+24". The product is
      // cut towards zero before the centre comes off, so the display moves on only once a full
      // semitone is reached.
      return write("%+d semi-tones", truncated(static_cast<double>(v) * kSemitonesSpan) - kSemitonesCentre);
    case ValueKind::Amount:
      return write("%.4f", ParamToAmount(v));
    case ValueKind::FilterFm1Amount: {
      const float a = ParamToAmount(v);
      // The hint makes sense for the default source alone; with another cable on the input the
      // plain amount is shown. The source number is stored as a float, and -1 is exact there, so
      // testing for equality works.
      if (valueOf(ParamId::IN_FM1_FILTER) != kKeyboardVoltage4Source) return write("%.4f", a);
      // The arrows show which way to turn: up to 0.11 the amount is too low, between 0.11 and
      // 0.112 it is tuned, from 0.112 on it is too high. An amount of 0.111 reads "0.1110 (**
      // Tuned **)".
      if (a <= kTunedFmLow) return write("%.4f ( --> Tuned )", a);
      if (a < kTunedFmHigh) return write("%.4f (** Tuned **)", a);
      return write("%.4f ( <-- Tuned )", a);
    }
    case ValueKind::FilterCutoff:
      // The coarse tune gives the frequency and the fine tune a factor on it. Both are fetched by
      // id and v is left aside, because this case serves either knob and has to show the same
      // result for both.
      return write("%.4f Hz", ParamToCoarseFreqFiltre(valueOf(ParamId::COARSE_TUNE_FILTER)) *
                                  ParamToFineTune(valueOf(ParamId::FINE_TUNE_FILTER)));
    case ValueKind::Resonance: {
      // The 24 dB ladder has its own resonance scale.
      const bool ladder = valueOf(ParamId::TYPE_FILTER) >= kFilterType24dB;
      const float resonance = ladder ? ParamToResonnanceFiltreMoog(v) : ParamToResonnanceFiltre(v);
      // The two conversions work on larger numbers than the display: a converted resonance of 20
      // is shown as "1.00".
      return write("%.2f", resonance * kResonanceScale);
    }
    case ValueKind::NotchFrequency:
      // Both ends are excluded: a stored 0.5 gets the "(Notch)" mark, 0.495f and 0.505f do not.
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
      // The converted value is the right-hand share and the left gets the rest, so 0.3 reads
      // "Left:0.70 Right:0.30" and the two add up to 1.
      return write("Left:%.2f Right:%.2f", 1.0f - p, p);
    }
    case ValueKind::NoiseColour:
      if (v < kPinkNoiseFrom) return write("Low Freq.Noise: %.2f", v);
      if (v > kPinkNoiseFrom && v < kWhiteNoiseFrom) return write("    Pink Noise: %.2f", v);
      return write("   White Noise: %.2f", v);
    case ValueKind::ProcessorMix: {
      const auto mix = std::find_if(std::begin(kProcessorMixes), std::end(kProcessorMixes),
                                    [id](const MixFormat& m) { return m.id == id; });
      // A stored 0.25 on the first pair reads "In 1:0.7500 , In 2:0.2500": turning the knob up
      // fades from the first input to the second.
      return write(mix->format, 1.0f - v, v);
    }
    case ValueKind::AmountSym:
      return write("%.4f", ParamToAmountSym(v));
    case ValueKind::SampleHoldRate:
      // This switch reads the other way round: low is MIDI sync.
      if (!synced(programme, ParamId::SYNCHRO_SAMPLE_HOLD)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::TrackerFrequency:
      // Finds the tracker's own sync switch by its distance from the first one: FREQ_3_TRACKING is
      // 2 past FREQ_1_TRACKING and so leads to SYNCHRO_3_TRACKING. This holds as long as both
      // groups of four are numbered without gaps and in the same order.
      if (synced(programme, ParamId::SYNCHRO_1_TRACKING + (id - ParamId::FREQ_1_TRACKING))) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::LfoSpeed:
      if (synced(programme, ParamId::SYNCHRO_LFO)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::SequencerRate:
      if (synced(programme, ParamId::SYNCHRO_SEQUENCEUR)) return tempoText(v);
      return write("%.2f Hz", ParamToRateSampleHold(v));
    case ValueKind::DelayTime:
      // One switch governs the left and the right delay time, so both change between milliseconds
      // and tempo together.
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
      // Spreads the stored 0..1 over -1 to +1, with the wheel at rest in the middle: 0.75 reads
      // "0.5000".
      return write("%.4f", 2.0f * v - 1.0f);
    case ValueKind::SequencerStep: {
      // Rounded half away from zero around the centre.
      const float offset = v < kHalf ? -kHalf : kHalf;
      // Adding a half away from zero before the cut makes it round to the nearest step: 0.25 gives
      // 12 - 24 - 0.5 = -12.5, cut to -12, and 0.52 gives 24.96 - 24 + 0.5 = 1.46, cut to +1.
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
  // Each enumerator returns in the switch above. Leaving out a default lets a compiler that checks
  // enum switches point at a kind added without a case.
  return nullptr;
}

// Words a synced rate or time as a multiple or a fraction of the tempo. ParamToSyncLfo answers a
// signed whole number: positive ones multiply, negative ones divide, so 2 reads "Tempo*2.0" and -2
// reads "Tempo/2.0".
const char* ParametreTextes::tempoText(float value) {
  const int64_t factor = ParamToSyncLfo(value);
  if (factor == 1) return write("Tempo");
  if (factor > 0) return write("Tempo*%.1f", static_cast<double>(factor));
  // The sign only marks a division, so it is taken off before printing.
  return write("Tempo/%.1f", static_cast<double>(-factor));
}

// Chooses between two readings of one amount: in sync, the named clock multiple whose range it
// falls in; running free, the number with a hint on how to reach a tuned multiple. Both tables are
// walked upwards and the first matching row wins.
const char* ParametreTextes::sequencerFmText(const ParamProgramme& programme, float value) {
  const float a = ParamToAmount(value);
  if (synced(programme, ParamId::SYNCHRO_SEQUENCEUR)) {
    // Tests the stored value, not the converted amount, so a negative setting reads "No
    // Modulation" whatever the conversion makes of it.
    if (value < 0.0f) return write("%s", kSyncedMultiples[0].text);
    for (const SyncedMultiple& multiple : kSyncedMultiples) {
      if (a < multiple.below) return write("%s", multiple.text);
    }
    // Reached when no bound lies above the amount, from 0.583 on.
    return write("%s", kHighestSyncedMultiple);
  }
  for (const TunedHint& hint : kTunedHints) {
    // The row's format goes to write directly, since it holds both the conversion and the hint.
    if (hint.inclusive ? a <= hint.bound : a < hint.bound) return write(hint.format, a);
  }
  // Above the last window, from 0.6716667 on, there is no higher multiple to point to, so the
  // number stands alone.
  return write("%.4f", a);
}

// Splits 0..1 evenly among the texts the switch has and returns the one the value falls in. The
// number of positions is not stored anywhere; it follows from the row.
const char* ParametreTextes::switchText(int id, const ParamProgramme& programme, float value) {
  const SwitchRow& row = switchRow(id);
  const int positions = static_cast<int>(
      std::count_if(row.positions.begin(), row.positions.end(), [](const char* text) { return text != nullptr; }));
  // The position runs from 0 to positions - 1, so with the texts packed from the front it picks a
  // non-null one.
  const char* text = row.positions[static_cast<size_t>(switchPosition(value, positions))];
  if (id == ParamId::MONO_UNI_POLY) {
    // Here the text itself is the format, because "Unison %d Voices" takes a number; the other two
    // texts of that row have no conversion, and C ignores the surplus argument. The voice count is
    // stored from 0, so a stored 3 reads "Unison 4 Voices".
    return write(text, 1 + truncated(Conversion::getParameterEx(programme, ParamId::NBR_VOICES)));
  }
  return write("%s", text);
}

// Shows the bend range in semitones, or in octaves where it comes out even. A stored 0 gives "1
// semi-tone", 0.5 gives 23 + 1 = 24 and so "2 octaves", and 1 gives "4 octaves".
const char* ParametreTextes::coarseBenderText(float value) {
  const int semitones = truncated(static_cast<double>(value) * kBenderSteps) + 1;
  if (semitones == 1) return write("%d semi-tone", semitones);
  // Taken before the general octave case to get the singular.
  if (semitones == kSemitonesPerOctave) return write("1 octave");
  // The remainder alone would also let 0 and negative multiples of 12 through; the test for a
  // positive number leaves those to the plain semitone wording, so a result of 0 reads "0
  // semi-tones".
  if (semitones % kSemitonesPerOctave == 0 && semitones > 0 && semitones <= kBenderOctaves * kSemitonesPerOctave) {
    return write("%d octaves", semitones / kSemitonesPerOctave);
  }
  return write("%d semi-tones", semitones);
}

// Writes the parameter's short name into the host's buffer and leaves buffer_ alone, so a long
// text returned earlier stays valid. The buffer has to have room for what copyHostText writes with
// the limit kVstMaxParamStrLen.
void ParametreTextes::hostName(int id, char* text) {
  const NameRow* row = findName(id);
  char name[kVstMaxLabelLen];
  // Two cases fall through to the numbered name: an id without a row, and a row whose hostName is
  // null, as for the switches.
  if (row != nullptr && row->hostName != nullptr) {
    copyHostText(text, row->hostName, kVstMaxParamStrLen);
    return;
  }
  // The number is the id itself, so an unnamed parameter 300 reads "Param 300"; snprintf keeps it
  // within the scratch buffer.
  std::snprintf(name, sizeof name, "Param %d", id);
  copyHostText(text, name, kVstMaxParamStrLen);
}

namespace {

// How the host sees a value: a value stored as 0..1 as a percentage of its range, a switch by its
// state, and what is no share of a range (cables, counts, the channel) as stored, without a unit.
enum class HostForm { Percent, Switch, Plain };

// Decides the form from the parameter's registered kind, not from kValueRules, so the host's view
// is independent of the long texts. hostLabel and hostDisplay both go through it, which keeps the
// unit and the number in step.
HostForm hostForm(int id) {
  // Comes first so that info is not asked about an id outside the parameter set.
  if (!Parametres::isValidId(id)) return HostForm::Plain;
  switch (Parametres::info(id).kind) {
    case ParameterKind::Knob:
    // Switches with three or five positions count as a share of their range here: the middle of a
    // three-way at 0.5 is shown as 50.0, not by its position text.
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

// Writes the unit that belongs to the number from hostDisplay: a percent sign with a leading
// space, to set it off from the number, or nothing for switches and plain values.
void ParametreTextes::hostLabel(int id, char* text) {
  copyHostText(text, hostForm(id) == HostForm::Percent ? " %" : "", kVstMaxParamStrLen);
}

// Formats the value handed in and does not look at a programme, so it can show a value that has
// not been stored. The long texts' units do not appear here: a knob at 0.254 reads "25.4" whether
// it sets a time or a level.
void ParametreTextes::hostDisplay(int id, float value, char* text) {
  char display[kVstMaxLabelLen];
  switch (hostForm(id)) {
    case HostForm::Percent:
      std::snprintf(display, sizeof display, "%.1f", kPercent * static_cast<double>(value));
      break;
    case HostForm::Switch:
      // Two states with a single threshold, so a value that is not a number also reads "Off".
      std::snprintf(display, sizeof display, "%s", value >= kSwitchOn ? "On" : "Off");
      break;
    case HostForm::Plain:
      std::snprintf(display, sizeof display, "%.4f", static_cast<double>(value));
      break;
  }
  // The scratch text goes out through copyHostText with the same limit as the names and labels.
  copyHostText(text, display, kVstMaxParamStrLen);
}
