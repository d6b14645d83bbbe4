/*
 * Turns parameter writes into engine commands. A write is stored in live_ and its id marked in the
 * pending_ bit set; the thread that wins the converting_ flag drains the set, and groupOf picks
 * the module whose state is rebuilt from the programme, put into message_ and sent. message_ is
 * reused from one command to the next, so conversion runs only while that flag is held. Whole
 * programmes take the same flag, convert every id in one batch and echo afterwards. A preset load
 * asked for by a selector is only noted during conversion and runs once the flag is given back.
 */
#include "plugin/Conversion.h"

#include <cmath>
#include <thread>
#include <utility>

#include "plugin/CableTables.h"
#include "plugin/ConversionUnites.h"
#include "plugin/ProgrammeChunk.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"

using namespace ConversionUnites;

namespace {

// Which module a parameter belongs to: a write of any id of a group re-sends the whole group.
enum class Group : uint8_t {
  // Ids that no range covers: convert sends nothing for them, though their value is still stored.
  None,
  Osc1Tuning, Osc2Tuning, Osc3Tuning,
  Osc1Modulation, Osc2Modulation, Osc3Modulation,
  Filter, Envelope1, Envelope2, Vca, Mixer, Reverb, Follower, RingModulator, Noise, SampleHold,
  VoltagePair1, VoltagePair2, VoltagePair3, VoltagePair4,
  Tracker1, Tracker2, Tracker3, Tracker4,
  Lfo, Effects, SequencerStep, Sequencer, SequencerBus, SequencerActions, Portamento,
  ExternalAudio, BendWheel, ModWheel, Master, EnvelopeStart, EnvelopeTriggers, VoiceDetune,
  KeyboardHold, PortamentoSwitch, ReferenceTone, BendRange, ElectronicSwitch, SingleCable,
  VoiceMode, VoiceCount, Selector, Curve, MidiChannel,
};

// Both ends are inclusive, so a single id is written as a range whose first and last are equal.
struct GroupRange {
  int first;
  int last;
  Group group;
};

using namespace ParamId;

// A module takes several rows because its amounts, switches and cables lie in separate id runs. A
// new parameter needs a row here, or its writes are stored without reaching the engine.
constexpr GroupRange kGroupRanges[] = {
    {WIDTH_OSC1, COARSE_TUNE_OSC1, Group::Osc1Tuning},
    {RANGE_OSC1, SYNCHRO_OSC1, Group::Osc1Tuning},
    {AMOUNT_FM1_OSC1, AMOUNT_PWM_OSC1, Group::Osc1Modulation},
    {IN_FM1_OSC1, IN_PWM_OSC1, Group::Osc1Modulation},
    {WIDTH_OSC2, COARSE_TUNE_OSC2, Group::Osc2Tuning},
    {RANGE_OSC2, SYNCHRO_OSC2, Group::Osc2Tuning},
    {AMOUNT_FM1_OSC2, AMOUNT_PWM_OSC2, Group::Osc2Modulation},
    {IN_FM1_OSC2, IN_PWM_OSC2, Group::Osc2Modulation},
    {WIDTH_OSC3, COARSE_TUNE_OSC3, Group::Osc3Tuning},
    {RANGE_OSC3, SYNCHRO_OSC3, Group::Osc3Tuning},
    {AMOUNT_FM1_OSC3, AMOUNT_PWM_OSC3, Group::Osc3Modulation},
    {IN_FM1_OSC3, IN_PWM_OSC3, Group::Osc3Modulation},
    {FINE_TUNE_FILTER, AMOUNT_FM3_FILTER, Group::Filter},
    {TYPE_FILTER, TYPE_FILTER, Group::Filter},
    {IN_AUDIO1_FILTER, IN_FM3_FILTER, Group::Filter},
    {ATTACK_ENVELOPPE1, RELEASE_ENVELOPPE1, Group::Envelope1},
    {ATTACK_ENVELOPPE2, RELEASE_ENVELOPPE2, Group::Envelope2},
    {AMOUNT_AUDIO1_VCA, AMOUNT_AM_EXP_VCA, Group::Vca},
    {IN_AUDIO1_VCA, MODE_AM2_VCA, Group::Vca},
    {AMOUNT_AUDIO1_MIXER, AMOUNT_PAN_MIXER, Group::Mixer},
    {IN_AUDIO1_MIXER, IN_PAN_MIXER, Group::Mixer},
    {AMOUNT_LEFT_REVERB, AMOUNT_RIGHT_REVERB, Group::Reverb},
    {AMOUNT_AUDIO_ENV_FOLLOW, AMOUNT_AUDIO_ENV_FOLLOW, Group::Follower},
    {IN_AUDIO_ENV_FOLLOW, IN_AUDIO_ENV_FOLLOW, Group::Follower},
    {AMOUNT_AUDIO1_RINGMOD, AMOUNT_AUDIO2_RINGMOD, Group::RingModulator},
    {SELECT_DC_RINGMOD, SELECT_HQ_RINGMOD, Group::RingModulator},
    {IN_AUDIO1_RINGMOD, IN_AUDIO2_RINGMOD, Group::RingModulator},
    {CUTOFFF_NOISE, LEVEL_NOISE, Group::Noise},
    {LEVEL_SAMPLE_HOLD, RATE_SAMPLE_HOLD, Group::SampleHold},
    {SYNCHRO_SAMPLE_HOLD, SYNCHRO_SAMPLE_HOLD, Group::SampleHold},
    {IN_AUDIO_SAMPLE_HOLD, IN_AUDIO_SAMPLE_HOLD, Group::SampleHold},
    {MIXE_1_2_VOLTAGE_PROCESSOR, MIXE_1_2_VOLTAGE_PROCESSOR, Group::VoltagePair1},
    {LAG_1_2_VOLTAGE_PROCESSOR, LAG_1_2_VOLTAGE_PROCESSOR, Group::VoltagePair1},
    {AMOUNT_AM_1_VOLTAGE_PROCESSOR, AMOUNT_AM_1_VOLTAGE_PROCESSOR, Group::VoltagePair1},
    {INV_1_2_VOLTAGE_PROCESSOR, INV_1_2_VOLTAGE_PROCESSOR, Group::VoltagePair1},
    {MIXE_3_4_VOLTAGE_PROCESSOR, MIXE_3_4_VOLTAGE_PROCESSOR, Group::VoltagePair2},
    {LAG_3_4_VOLTAGE_PROCESSOR, LAG_3_4_VOLTAGE_PROCESSOR, Group::VoltagePair2},
    {AMOUNT_AM_3_VOLTAGE_PROCESSOR, AMOUNT_AM_3_VOLTAGE_PROCESSOR, Group::VoltagePair2},
    {LINK_3_4_VOLTAGE_PROCESSOR, LINK_3_4_VOLTAGE_PROCESSOR, Group::VoltagePair2},
    {INV_3_4_VOLTAGE_PROCESSOR, INV_3_4_VOLTAGE_PROCESSOR, Group::VoltagePair2},
    {MIXE_5_6_VOLTAGE_PROCESSOR, MIXE_5_6_VOLTAGE_PROCESSOR, Group::VoltagePair3},
    {LAG_5_6_VOLTAGE_PROCESSOR, LAG_5_6_VOLTAGE_PROCESSOR, Group::VoltagePair3},
    {AMOUNT_AM_5_VOLTAGE_PROCESSOR, AMOUNT_AM_5_VOLTAGE_PROCESSOR, Group::VoltagePair3},
    {LINK_5_6_VOLTAGE_PROCESSOR, LINK_5_6_VOLTAGE_PROCESSOR, Group::VoltagePair3},
    {INV_5_6_VOLTAGE_PROCESSOR, INV_5_6_VOLTAGE_PROCESSOR, Group::VoltagePair3},
    {LEVEL_7_VOLTAGE_PROCESSOR, LEVEL_7_VOLTAGE_PROCESSOR, Group::VoltagePair4},
    {LAG_7_VOLTAGE_PROCESSOR, LAG_7_VOLTAGE_PROCESSOR, Group::VoltagePair4},
    {AMOUNT_AM_7_VOLTAGE_PROCESSOR, AMOUNT_AM_7_VOLTAGE_PROCESSOR, Group::VoltagePair4},
    {LINK_7_VOLTAGE_PROCESSOR, LINK_7_VOLTAGE_PROCESSOR, Group::VoltagePair4},
    {INV_7_VOLTAGE_PROCESSOR, INV_7_VOLTAGE_PROCESSOR, Group::VoltagePair4},
    {AMOUNT_1_TRACKING, AMOUNT_1_TRACKING, Group::Tracker1},
    {SMOOTH_1_TRACKING, SMOOTH_1_TRACKING, Group::Tracker1},
    {FREQ_1_TRACKING, FREQ_1_TRACKING, Group::Tracker1},
    {SYNCHRO_1_TRACKING, SYNCHRO_1_TRACKING, Group::Tracker1},
    {AMOUNT_2_TRACKING, AMOUNT_2_TRACKING, Group::Tracker2},
    {SMOOTH_2_TRACKING, SMOOTH_2_TRACKING, Group::Tracker2},
    {FREQ_2_TRACKING, FREQ_2_TRACKING, Group::Tracker2},
    {SYNCHRO_2_TRACKING, SYNCHRO_2_TRACKING, Group::Tracker2},
    {AMOUNT_3_TRACKING, AMOUNT_3_TRACKING, Group::Tracker3},
    {SMOOTH_3_TRACKING, SMOOTH_3_TRACKING, Group::Tracker3},
    {FREQ_3_TRACKING, FREQ_3_TRACKING, Group::Tracker3},
    {SYNCHRO_3_TRACKING, SYNCHRO_3_TRACKING, Group::Tracker3},
    {AMOUNT_4_TRACKING, AMOUNT_4_TRACKING, Group::Tracker4},
    {SMOOTH_4_TRACKING, SMOOTH_4_TRACKING, Group::Tracker4},
    {FREQ_4_TRACKING, FREQ_4_TRACKING, Group::Tracker4},
    {SYNCHRO_4_TRACKING, SYNCHRO_4_TRACKING, Group::Tracker4},
    {SPEED_LFO, AMOUNT_AM_LFO, Group::Lfo},
    {SYNCHRO_LFO, SYNCHRO_LFO, Group::Lfo},
    {IN_EXTERNE_VIBRATO, IN_EXTERNE_VIBRATO, Group::Lfo},
    {RATE_CHORUS, DRY_WET_DELAY, Group::Effects},
    {TIME_LEFT_DELAY, SYNCHRO_DELAY, Group::Effects},
    {ON_CHORUS, ON_CHORUS, Group::Effects},
    {TRAPPE_EFFETS, TRAPPE_EFFETS, Group::Effects},
    {SET_PAS1_SEQUENCEUR, SET_PAS16_SEQUENCEUR, Group::SequencerStep},
    {RATE_SEQUENCEUR, WIDTH_SEQUENCEUR, Group::Sequencer},
    {SELECT_16_SEQUENCEUR, SYNCHRO_SEQUENCEUR, Group::Sequencer},
    {SKIP_RESET_SEQUENCEUR, SEQ_START, Group::Sequencer},
    {SWITCH_PAS1_SEQUENCEUR, SWITCH_PAS16_SEQUENCEUR, Group::SequencerBus},
    {NEXT_STEP_SEQUENCEUR, ON_OFF_SEQUENCEUR, Group::SequencerActions},
    {PORTAMENTO, PORTAMENTO, Group::Portamento},
    {PORTAMENTO_ON, LEGATO_ON, Group::Portamento},
    {AMOUNT_EXTERNAL_AUDIO, AMOUNT_EXTERNAL_AUDIO, Group::ExternalAudio},
    {BEND_WHEEL, BEND_WHEEL, Group::BendWheel},
    {MOD_WHEEL, MOD_WHEEL, Group::ModWheel},
    {VOLUME_GENERAL, TUNE_GENERAL, Group::Master},
    {START_ENVELOPPES, START_ENVELOPPES, Group::EnvelopeStart},
    {CHOIX_TRIGG_ENVELOPPES, CHOIX_TRIGG_ENVELOPPES, Group::EnvelopeTriggers},
    {IN_TRIGG_ENVELOPPE_ADSR, IN_TRIGG_ENVELOPPE_ALL, Group::EnvelopeTriggers},
    {VOICE_DETUNE, VOICE_DETUNE, Group::VoiceDetune},
    {KEYBOARD_HOLD, KEYBOARD_HOLD, Group::KeyboardHold},
    {PORTAMENTO_SWITCH, PORTAMENTO_SWITCH, Group::PortamentoSwitch},
    {REFERENCE_TONE, REFERENCE_TONE, Group::ReferenceTone},
    {COARSE_BENDER_OSC, COARSE_BENDER_OSC, Group::BendRange},
    {IN_A_ELECT_SWITCH, IN_CLK_ELECT_SWITCH, Group::ElectronicSwitch},
    {IN_AUDIO_REVERB, IN_AUDIO_REVERB, Group::SingleCable},
    {IN_CLOCK_SAMPLE_HOLD, IN_CLOCK_SAMPLE_HOLD, Group::SingleCable},
    {IN_1_VOLTAGE_PROCESSOR, IN_4_TRACKING, Group::SingleCable},
    {IN_AM_LFO, IN_LATCH_KEYBOARD, Group::SingleCable},
    {MONO_UNI_POLY, MONO_UNI_POLY, Group::VoiceMode},
    {NBR_VOICES, KEYB_AUTO_REPEAT, Group::VoiceCount},
    {FICHIER_MENU, INSTRUMENT_MENU, Group::Selector},
    {COURBE1_TRACKING, COURBE4_TRACKING, Group::Curve},
    {MIDI_CHANNEL, MIDI_CHANNEL, Group::MidiChannel},
};

// Linear search in which the first matching row wins, so overlapping rows would be decided by
// their order in the table.
Group groupOf(int id) {
  for (const GroupRange& range : kGroupRanges) {
    if (id >= range.first && id <= range.last) return range.group;
  }
  return Group::None;
}

// Upper bounds of the first four positions of a five-way selector; a value equal to a bound
// belongs to the next position. Thus 0.2 is position 1 and 0.8 is position 4.
constexpr float kFiveWay1 = 0.2f;
constexpr float kFiveWay2 = 0.4f;
constexpr float kFiveWay3 = 0.6f;
constexpr float kFiveWay4 = 0.8f;
// Tempo and ratio sent while a module runs free, in place of the host's tempo and the ratio read
// from the rate knob.
constexpr float kFreeTempo = 120.0f;
constexpr int64_t kFreeSyncRatio = 1;
// Level handed over for cables that no knob gates; a level of 0.0 would keep the input
// unconnected.
constexpr float kLevelFull = 1.0f;

// Sent for the first oscillator whatever its width parameter holds; the other two use their knob.
constexpr float kOscillator1Width = 0.499f;
// First id of each oscillator's run of amounts. The amounts and the cables below are reached by
// adding the same offset 0..4, so both runs must stay consecutive and in the same order.
constexpr int kOscillatorFirstAmount[] = {AMOUNT_FM1_OSC1, AMOUNT_FM1_OSC2, AMOUNT_FM1_OSC3};
constexpr int kOscillatorFirstCable[] = {IN_FM1_OSC1, IN_FM1_OSC2, IN_FM1_OSC3};
constexpr int kOscillatorWidth[] = {WIDTH_OSC1, WIDTH_OSC2, WIDTH_OSC3};
constexpr int kOscillatorFine[] = {FINE_TUNE_OSC1, FINE_TUNE_OSC2, FINE_TUNE_OSC3};
constexpr int kOscillatorCoarse[] = {COARSE_TUNE_OSC1, COARSE_TUNE_OSC2, COARSE_TUNE_OSC3};
constexpr int kOscillatorRange[] = {RANGE_OSC1, RANGE_OSC2, RANGE_OSC3};
// Must match the number of Niveau fields listed in convertOscillatorModulation.
constexpr int kOscillatorAmounts = 5;
// The lowest range, the one where the coarse knob goes through the LFO frequency curve.
constexpr int64_t kGammeLfo = 0;

// The filter's first FM input at its default source snaps its amount to 1/9.
constexpr float kFilterFmSnapLow = 0.11f;
// The window is open at both ends: an amount of 0.111 snaps, while exactly 0.11 or 0.112 does not.
constexpr float kFilterFmSnapHigh = 0.112f;
// The amount the programme stores after a snap; the constant below is the level the engine
// receives for it.
constexpr float kFilterFmSnapAmount = 0.11111f;
constexpr float kFilterFmSnapLevel = 0.111111097f;
// Engine mode for each of the five positions of the type knob: a knob at 0.5 is position 2 and
// sends mode 5.
constexpr int64_t kModeFiltre[] = {10, 7, 5, 6, 12};
// Has to equal the mode in the table that takes the other resonance curve, since convertFilter
// compares against it.
constexpr int64_t kModeFiltreLadder = 12;

constexpr int64_t kReverbType = 6;
constexpr float kFollowerThreshold = 0.5f;
constexpr float kLfoShape = 0.5f;
constexpr float kLfoFade = 0.1f;
constexpr float kChorusDepthScale = 0.15f;
constexpr int64_t kChorusOption = 0;
constexpr float kOtherVariation = 0.1f;

constexpr int64_t kVoixMono = 0;
constexpr int64_t kVoixUnisson = 1;
constexpr int64_t kVoixPoly = 2;
// Upper limit of the voice count; NBR_VOICES stores one less than the number of voices, so 31
// already reaches it.
constexpr int64_t kMaxVoices = 32;

// Parameter ids that convertVoltageProcessorPair reads for one pair of processors.
struct VoltagePair {
  int mix, lag, amount, inversion, link;  // link -1: the first pair has none
};
// The row number is the pair number given by convert, and the engine's processors are 2 * row and
// 2 * row + 1, so the last row drives 6 and 7. In that row a level knob takes the place of the
// mix.
constexpr VoltagePair kVoltagePairs[] = {
    {MIXE_1_2_VOLTAGE_PROCESSOR, LAG_1_2_VOLTAGE_PROCESSOR, AMOUNT_AM_1_VOLTAGE_PROCESSOR, INV_1_2_VOLTAGE_PROCESSOR, -1},
    {MIXE_3_4_VOLTAGE_PROCESSOR, LAG_3_4_VOLTAGE_PROCESSOR, AMOUNT_AM_3_VOLTAGE_PROCESSOR, INV_3_4_VOLTAGE_PROCESSOR,
     LINK_3_4_VOLTAGE_PROCESSOR},
    {MIXE_5_6_VOLTAGE_PROCESSOR, LAG_5_6_VOLTAGE_PROCESSOR, AMOUNT_AM_5_VOLTAGE_PROCESSOR, INV_5_6_VOLTAGE_PROCESSOR,
     LINK_5_6_VOLTAGE_PROCESSOR},
    {LEVEL_7_VOLTAGE_PROCESSOR, LAG_7_VOLTAGE_PROCESSOR, AMOUNT_AM_7_VOLTAGE_PROCESSOR, INV_7_VOLTAGE_PROCESSOR,
     LINK_7_VOLTAGE_PROCESSOR},
};

// The sequencer's FM amount snaps to musical intervals: always while the sequencer follows the
// tempo (quantised), only near them otherwise (magnetic).
struct SnapStep {
  // Exclusive: an amount equal to the bound falls to the next step.
  float below;   // amounts below this snap to `amount`
  float amount;
};
// Bounds must ascend, because the first one above the amount decides. An amount of 0.25 passes
// 0.0833 and 0.215, stops at 0.2987 and becomes 0.26416.
constexpr SnapStep kQuantisedSteps[] = {
    {0.0833f, 0.0f}, {0.215f, 1.0f / 6.0f}, {0.2987f, 0.26416f}, {0.3804f, 1.0f / 3.0f},
    {0.4654f, 0.430827f}, {0.583f, 0.5f},
};
// Taken by amounts from the last bound, 0.583, upwards.
constexpr float kQuantisedTop = 2.0f / 3.0f;
// An amount of 0.33 is within 0.005 of 1/3 and snaps; 0.32 stays as it is. The centres lie further
// apart than two half widths, so at most one can match.
constexpr float kMagneticHalfWidth = 0.005f;
constexpr float kMagneticCentres[] = {1.0f / 6.0f, 0.26416f, 1.0f / 3.0f, 0.430827f, 0.5f, 2.0f / 3.0f};

// One id for each module that has a tempo switch is enough, since converting it sends the module's
// whole group again.
constexpr int kTempoIds[] = {SYNCHRO_DELAY, SYNCHRO_LFO, SYNCHRO_SEQUENCEUR, SYNCHRO_SAMPLE_HOLD,
                             SYNCHRO_1_TRACKING, SYNCHRO_2_TRACKING, SYNCHRO_3_TRACKING, SYNCHRO_4_TRACKING};
// Outputs whose use in a cable makes modWheelUse report the LFO as taken.
constexpr int kLfoOutputs[] = {43, 41, 40, 39};
// A float because cable parameters hold their output number as a float and are compared with it
// directly.
constexpr float kModWheelOutput = 60.0f;

float clamp01(float value) {
  if (!(value > 0.0f)) return 0.0f;  // NaN too
  return value < 1.0f ? value : 1.0f;
}

// The steps are given as amounts while the programme holds knob positions, so the value goes
// through ParamToAmount and the chosen step comes back through AmountToParam.
float snapSequencerFm(float value, bool quantised) {
  if (quantised) {
    // Written as a negation so that NaN ends at 0 together with the negative values.
    if (!(value >= 0.0f)) return 0.0f;
    const float amount = ParamToAmount(value);
    for (const SnapStep& step : kQuantisedSteps) {
      // The zero step returns an exact 0.0 rather than the result of a round trip through the
      // curve.
      if (amount < step.below) return step.amount == 0.0f ? 0.0f : AmountToParam(step.amount);
    }
    return AmountToParam(kQuantisedTop);
  }
  // Values outside the range, NaN and a full 1.0 are handed back untouched.
  if (!(value >= 0.0f && value < 1.0f)) return value;
  const float amount = ParamToAmount(value);
  for (float centre : kMagneticCentres) {
    if (amount > centre - kMagneticHalfWidth && amount < centre + kMagneticHalfWidth) return AmountToParam(centre);
  }
  return value;
}

// Snapping applies only while the cable is at its default source; with an explicitly patched
// source the amount keeps the value it was given.
bool filterFmSnaps(float cable, float value) {
  if (cable != static_cast<float>(CableConnexions::kDefaultSource)) return false;
  if (!(value >= 0.0f && value < 1.0f)) return false;
  const float amount = ParamToAmount(value);
  return amount > kFilterFmSnapLow && amount < kFilterFmSnapHigh;
}

// Step 2 of a write: the stored value, with the two snapping parameters, into any programme.
template <class Words>
void store(Words& words, int id, float value) {
  // Checked before Parametres::info, so an unknown id leaves the programme unchanged.
  if (!Parametres::isValidId(id)) return;
  const ParameterInfo& info = Parametres::info(id);
  // Only the storing is skipped for a parameter without a word; setParameterEx still marks it for
  // conversion.
  if (info.word == ParameterInfo::kNoWord) return;
  // The cable is read from the programme being written, so the outcome depends on the cable being
  // set before the amount. For the live programme convertFilter tests again and covers the other
  // order.
  if (id == AMOUNT_FM1_FILTER && filterFmSnaps(words.word(Parametres::info(IN_FM1_FILTER).word), value)) {
    value = AmountToParam(kFilterFmSnapAmount);
  } else if (id == AMOUNT_FM_SEQUENCEUR) {
    // The tempo switch as it stands in this programme chooses between the quantised and the
    // magnetic rule.
    value = snapSequencerFm(value, words.word(Parametres::info(SYNCHRO_SEQUENCEUR).word) >= kSwitchOn);
  }
  words.setWord(info.word, value);
}

// Counterpart of store: an unknown id or a parameter without a word reads as 0.0, which a caller
// can't tell from a stored zero.
template <class Words>
float load(const Words& words, int id) {
  if (!Parametres::isValidId(id)) return 0.0f;
  const ParameterInfo& info = Parametres::info(id);
  return info.word == ParameterInfo::kNoWord ? 0.0f : words.word(info.word);
}

int64_t selectIndex(int64_t count, float fraction) {
  const double position = static_cast<double>(count) * static_cast<double>(clamp01(fraction)) + 0.5;
  int64_t index = position < static_cast<double>(count) ? static_cast<int64_t>(position) : count - 1;
  // A count of zero leads to -1 above; it becomes index 0, so an empty list still yields 0.
  return index < 0 ? 0 : index;
}

// Drops the fraction of an accepted channel; NaN and values out of range mean all channels. The
// test comes before the cast because converting such a float to int is undefined.
int clampMidiChannel(float value) {
  if (!(value >= 0.0f && value < static_cast<float>(Conversion::kMidiChannelLast + 1))) {
    return Conversion::kMidiChannelAll;
  }
  return static_cast<int>(value);
}

// A chunk's values as a host write would store them: each inside its parameter's range, and the
// value held before the load where the chunk's is no number. The MIDI channel keeps its own rule.
void keepLegalValues(ParamProgramme& chunk, const ParamProgramme& before) {
  for (int id = 0; id < Parametres::kCount; ++id) {
    const int word = Parametres::info(id).word;
    // Skipped here because setChunk puts the channel through clampMidiChannel right after this
    // call.
    if (word == ParameterInfo::kNoWord || id == MIDI_CHANNEL) continue;
    chunk.setWord(word, Parametres::legalValue(id, chunk.word(word)).value_or(before.word(word)));
  }
  // Curve points are addressed by curve and point rather than by parameter id, so the loop above
  // doesn't reach them. They are only required to be finite; no range is applied.
  for (int curve = 0; curve < ParamProgramme::kCurveCount; ++curve) {
    for (int point = 0; point < ParamProgramme::kCurvePoints; ++point) {
      const int word = ParamProgramme::curveWord(curve, point);
      if (!std::isfinite(chunk.word(word))) chunk.setWord(word, before.word(word));
    }
  }
}

// Any k outside the curves selects the last one, negative values included, so the result can
// always be used as an index.
int curveIndex(int64_t k) {
  return k >= 0 && k < ParamProgramme::kCurveCount - 1 ? static_cast<int>(k) : ParamProgramme::kCurveCount - 1;
}

}  // namespace

// client may be null: echoes and preset loads are then dropped, and the selectors keep the counts
// they have.
Conversion::Conversion(EngineAccess& engine, Client* client) : engine_(engine), client_(client), cables_(engine) {
  // With every bit clear nothing is converted until the first write, tempo change or whole
  // programme.
  for (auto& word : pending_) word.store(0);
}

// ---- writes and reads ----

bool Conversion::setParameterEx(int id, float value) {
  if (Parametres::isValidId(id)) {
    // The value has to be in the programme before the bit is set: the thread that takes the bit
    // reads the programme at once and would otherwise send the old value with no bit left to bring
    // the new one.
    store(live_, id, value);
    markPending(id);
    convertPending();
  }
  // The sequencer's FM amount is echoed as stored, after snapping; every other id is echoed as it
  // was given, even an invalid one.
  echo(id, id == AMOUNT_FM_SEQUENCEUR ? getParameter(id) : value);
  // Comes after convertPending has given the role back. A load started inside convert that led to
  // applyProgramme would wait for a role its own thread holds.
  runRequestedLoad();
  // Tells whether the host can see the id, not whether the value was stored: a valid id above the
  // host's range is stored and converted too.
  return id >= 0 && id <= Parametres::kLastHostVisible;
}

// Works on a programme that isn't playing: the value is stored with the same snapping, but nothing
// is sent or echoed.
void Conversion::setParameterEx(ParamProgramme& programme, int id, float value) { store(programme, id, value); }

float Conversion::getParameter(int id) const { return load(live_, id); }

float Conversion::getParameterEx(const ParamProgramme& programme, int id) { return load(programme, id); }

// Sends the live programme in full, whatever the engine already holds.
void Conversion::applyProgramme() {
  {
    // Far more commands than the engine's queue holds: they travel as one batch.
    const EngineBatch batch(engine_);
    // Waits for the role instead of marking ids, because the conversions below are made directly
    // and share message_ with drainPending.
    takeRoleWaiting();
    // Every id is converted below, so older marks are redundant. A write that arrives from here on
    // sets its bit again and is picked up by convertPending further down.
    for (auto& word : pending_) word.store(0);
    // A whole programme sets every step's value without choosing a step: the sequencer stays on
    // the step it is on, as through a preset's load.
    sendingWholeProgramme_ = true;
    for (int id = 0; id < Parametres::kCount; ++id) {
      // Storing a value over itself looks idle but runs the snapping, which values brought in by
      // live_.replace haven't been through.
      store(live_, id, getParameter(id));
      convert(id);
    }
    // Cleared before the role is released, so that step writes converted later are sent as
    // ordinary single writes.
    sendingWholeProgramme_ = false;
    // Must precede convertPending, which would find the role taken and return without draining
    // anything.
    releaseRole();
    convertPending();
    engine_.wholeProgrammeSent();
  }
  // Echoes wait until the batch is closed and the role is free, so a client that writes a
  // parameter in reply isn't kept from converting it.
  for (int id = 0; id < Parametres::kCount; ++id) {
    echo(id, getParameter(id));
  }
  runRequestedLoad();
}

// ---- chunk ----

ParamProgramme Conversion::getChunk(std::optional<int32_t> controlMapId) {
  // Without an id, or with a negative one, the control map already stored in the programme stays.
  if (controlMapId && *controlMapId >= 0) {
    // The id is stored as its integer bit pattern, not as a float value, so it has to be read back
    // as bits.
    live_.setBits(ParamProgramme::kControlMapWord, static_cast<uint32_t>(*controlMapId));
  }
  return live_.snapshot();
}

// Returns false when the data can't be decoded; the live programme and the selection are then left
// as they were.
bool Conversion::setChunk(const void* data, size_t size, std::optional<int32_t> defaultControlMapId) {
  // Runs before decoding, so the engine restarts for a refused chunk as well.
  engine_.panicRestart();
  // Starting from the live programme gives each field that setToDefaultV1 leaves alone its current
  // value.
  ParamProgramme defaults = live_.snapshot();
  ParamProgrammeV1::setToDefaultV1(defaults);
  defaults.idControlMap = defaultControlMapId.value_or(0);
  std::optional<ParamProgramme> decoded = ProgrammeChunk::decode(data, size, defaults);
  if (!decoded) return false;
  // The fallback here is the live programme, not the defaults above: a value that isn't a number
  // leaves the parameter where it was.
  keepLegalValues(*decoded, live_.snapshot());
  decoded->canalMidi = static_cast<float>(clampMidiChannel(decoded->canalMidi));
  // Has to come before applyProgramme, which takes its values from live_.
  live_.replace(*decoded);
  applyProgramme();
  return true;
}

// ---- tempo, selection, channel, curves ----

void Conversion::setTempo(double bpm) {
  // The negated comparison also catches NaN, which becomes the minimum tempo.
  if (!(bpm >= kMinimumTempo)) bpm = kMinimumTempo;
  if (bpm > kMaximumTempo) bpm = kMaximumTempo;
  // Stored before the ids are marked, because setSync reads the tempo during the conversion.
  tempo_.store(bpm);
  // Modules that run free are marked too; their conversion sends the fixed free tempo, so the
  // change has no effect on them.
  for (int id : kTempoIds) markPending(id);
  convertPending();
  runRequestedLoad();
}

Conversion::Selection Conversion::selection() const {
  return {fileCount_.load(), subBankCount_.load(), presetCount_.load(), file_.load(), subBank_.load(), preset_.load()};
}

// Only records the counts and indices: no id is marked and no load requested. The counts are what
// convertSelectors later scales the selector values by.
void Conversion::setSelection(const Selection& selection) {
  fileCount_.store(selection.fileCount);
  subBankCount_.store(selection.subBankCount);
  presetCount_.store(selection.presetCount);
  file_.store(selection.file);
  subBank_.store(selection.subBank);
  preset_.store(selection.preset);
}

// Sets the channel in use and its word in the programme together, without a conversion or an echo.
// An unknown channel number means all channels.
void Conversion::ChangeMidiChannel(int channel) {
  const int clamped = channel >= kMidiChannelAll && channel <= kMidiChannelLast ? channel : kMidiChannelAll;
  midiChannel_.store(clamped);
  live_.setWord(ParamProgramme::kMidiChannelWord, static_cast<float>(clamped));
}

// Returns a copy, so the caller can change the points without touching the programme.
std::array<float, ParamProgramme::kCurvePoints> Conversion::GetCurve(int k) const {
  std::array<float, ParamProgramme::kCurvePoints> points{};
  const int curve = curveIndex(k);
  for (int p = 0; p < ParamProgramme::kCurvePoints; ++p) {
    points[static_cast<size_t>(p)] = live_.word(ParamProgramme::curveWord(curve, p));
  }
  return points;
}

// points must hold kCurvePoints floats. They are stored as given; convertCurve deals with those
// that aren't finite.
void Conversion::SetCurve(int64_t k, const float* points) {
  const int curve = curveIndex(k);
  for (int p = 0; p < ParamProgramme::kCurvePoints; ++p) {
    live_.setWord(ParamProgramme::curveWord(curve, p), points[p]);
  }
  // Writing the curve's own parameter is what marks it for conversion. convertCurve reads the
  // points and not this 1.0, so the points must be stored first.
  setParameterEx(Parametres::kFirstCurve + curve, 1.0f);
}

// ---- mod-wheel routing ----

namespace {

// Also modWheelUse's answer for a free wheel and LFO: the routing is then put in place, so the
// same code tells the caller it was patched.
constexpr int kWheelPatched = 1;
constexpr int kLfoInUse = 2;
constexpr int kWheelInUse = 3;

// The patch that puts the wheel on the LFO's vibrato.
constexpr std::pair<int, float> kModWheelRoute[] = {{IN_AM_LFO, kModWheelOutput},
                                                     {AMOUNT_AM_LFO, 0.5f},
                                                     {DEPTH_VIBRATO, 1.0f},
                                                     {SPEED_LFO, 0.5f},
                                                     {DELAI_VIBRATO, 0.0f}};

}  // namespace

// Compares the stored cable values exactly. An input that gets this output through its default
// doesn't count, since its parameter holds -1.
bool Conversion::isSourceConnected(const ParamProgramme& programme, float source) {
  for (const CableInfo& row : CableTables::cables()) {
    if (getParameterEx(programme, row.cableId) == source) return true;
  }
  return false;
}

// The wheel is tested first, so a programme that uses both the wheel and the LFO reports the
// wheel.
int Conversion::modWheelUse(const ParamProgramme& programme) {
  if (isSourceConnected(programme, kModWheelOutput)) return kWheelInUse;
  // Any explicit source on the LFO's AM input counts, since the route would overwrite it; a
  // default cable is negative.
  if (getParameterEx(programme, IN_AM_LFO) >= 0.0f) return kLfoInUse;
  for (int output : kLfoOutputs) {
    if (isSourceConnected(programme, static_cast<float>(output))) return kLfoInUse;
  }
  return kWheelPatched;
}

int Conversion::ensureModWheelRouting() {
  const int use = modWheelUse(programme());
  if (use == kWheelPatched) {
    // Each step is a full write, so it is stored, sent and echoed like a user's change.
    for (const auto& [id, value] : kModWheelRoute) setParameterEx(id, value);
  }
  // The use found before patching; a second call would then report the wheel as in use.
  return use;
}

// The same rule for a programme that isn't playing: the route is only stored.
void Conversion::ensureModWheelRouting(ParamProgramme& programme) {
  if (modWheelUse(programme) != kWheelPatched) return;
  for (const auto& [id, value] : kModWheelRoute) setParameterEx(programme, id, value);
}

// ---- the converting role ----

void Conversion::markPending(int id) {
  // Id 200 is word 3, bit 8. The id must not be negative; setParameterEx checks it and setTempo
  // passes constants.
  pending_[static_cast<size_t>(id / 64)].fetch_or(uint64_t{1} << (id % 64));
}

bool Conversion::anyPending() const {
  for (const auto& word : pending_) {
    if (word.load() != 0) return true;
  }
  return false;
}

void Conversion::convertPending() {
  // exchange returns the former value: true means another thread is converting, and it will find
  // the bit this caller has set. So a write never waits here.
  while (!converting_.exchange(true)) {
    const bool drained = drainPending();
    releaseRole();
    // A writer that found the role taken after our last look relies on us to see its id; what
    // found no room waits for the next block's flushPending or the next write.
    if (!drained || !anyPending()) return;
  }
}

bool Conversion::drainPending() {
  // Walks the ids in ascending order, not in the order they were written; several writes of one id
  // before this point merge into one conversion of the latest value.
  for (size_t w = 0; w < pending_.size(); ++w) {
    // Taking the whole word at once leaves it free for new marks: an id written again during its
    // conversion is marked again and converted once more.
    uint64_t bits = pending_[w].exchange(0);
    while (bits != 0) {
      // Asked before each id, because one conversion sends several commands and must not be cut
      // off halfway.
      if (!engine_.hasRoomFor(kMostCommandsPerConversion)) {
        // Puts back the current id and the ones after it; fetch_or keeps marks that were added to
        // the word meanwhile.
        pending_[w].fetch_or(bits);
        return false;
      }
      // The builtin is undefined for zero, which the loop condition rules out. For bits 0b1010 it
      // gives 1, and the next line leaves 0b1000.
      const int bit = __builtin_ctzll(bits);
      bits &= bits - 1;
      convert(static_cast<int>(w) * 64 + bit);
    }
  }
  return true;
}

// Picks up the ids that found no room in the queue earlier; the first test makes the usual call,
// with nothing waiting, cheap.
void Conversion::flushPending() {
  if (!anyPending()) return;
  convertPending();
  runRequestedLoad();
}

// Spins until the role is free. It must not be called by the thread that already holds it, as the
// wait would never end.
void Conversion::takeRoleWaiting() {
  while (converting_.exchange(true)) std::this_thread::yield();
}

void Conversion::echo(int id, float value) {
  if (client_ != nullptr) client_->parameterEchoed(id, value);
}

// exchange consumes the request, so of several callers only one starts the load.
void Conversion::runRequestedLoad() {
  if (loadRequested_.exchange(false) && client_ != nullptr) client_->loadSelectedPreset();
}

// ---- reading the programme ----

float Conversion::knob(int id) const { return clamp01(raw(id)); }

// A value exactly at the threshold counts as on.
bool Conversion::on(int id) const { return knob(id) >= kSwitchOn; }

// Fills the tempo fields of message_ for the next send. When synced, the rate knob is read as a
// tempo ratio instead of a speed.
void Conversion::setSync(bool synced, int rateId, bool freeResetsRatio) {
  if (synced) {
    message_.Synchro = 1;
    message_.Tempo = static_cast<float>(tempo_.load());
    message_.ValeurSynchro = ParamToSyncLfo(knob(rateId));
  } else {
    message_.Synchro = 0;
    message_.Tempo = kFreeTempo;
    // With freeResetsRatio false the ratio in message_ is left as it stands; Synchro 0 goes out
    // beside it.
    if (freeResetsRatio) message_.ValeurSynchro = kFreeSyncRatio;
  }
}

// ---- the groups ----

void Conversion::convert(int id) {
  // The caller must hold the converting role. Apart from the groups that use the id itself, such
  // as steps and single cables, any id of a group leads to the same commands.
  switch (groupOf(id)) {
    case Group::Osc1Tuning: return convertOscillatorTuning(0);
    case Group::Osc2Tuning: return convertOscillatorTuning(1);
    case Group::Osc3Tuning: return convertOscillatorTuning(2);
    case Group::Osc1Modulation: return convertOscillatorModulation(0);
    case Group::Osc2Modulation: return convertOscillatorModulation(1);
    case Group::Osc3Modulation: return convertOscillatorModulation(2);
    case Group::Filter: return convertFilter();
    case Group::Envelope1:
    case Group::Envelope2: return convertEnvelopes(id);
    case Group::Vca: return convertVca();
    case Group::Mixer: return convertMixer();
    case Group::Reverb:
      message_.Niveau1 = ParamToAmount(knob(AMOUNT_LEFT_REVERB));
      message_.Niveau2 = ParamToAmount(knob(AMOUNT_RIGHT_REVERB));
      message_.Etat = kReverbType;
      return send(kCodeReverberation);
    case Group::Follower: return convertFollower();
    case Group::RingModulator: return convertRingModulator();
    case Group::Noise:
      message_.Niveau1 = ParamToCutOffNoise(knob(CUTOFFF_NOISE));
      message_.Niveau2 = ParamToAmount(knob(LEVEL_NOISE));
      return send(kCodeBruit);
    case Group::SampleHold: return convertSampleHold();
    case Group::VoltagePair1: return convertVoltageProcessorPair(0);
    case Group::VoltagePair2: return convertVoltageProcessorPair(1);
    case Group::VoltagePair3: return convertVoltageProcessorPair(2);
    case Group::VoltagePair4: return convertVoltageProcessorPair(3);
    case Group::Tracker1: return convertTracker(0);
    case Group::Tracker2: return convertTracker(1);
    case Group::Tracker3: return convertTracker(2);
    case Group::Tracker4: return convertTracker(3);
    case Group::Lfo: return convertLfo();
    case Group::Effects: return convertEffects();
    case Group::SequencerStep:
      message_.NumPas = id - SET_PAS1_SEQUENCEUR;
      // Spreads the knob over -1..1: 0.25 gives -0.5 and the middle gives 0.
      message_.ValeurPas = 2.0f * knob(id) - 1.0f;
      // 1 marks a value that arrives with a whole programme, so that the sequencer stays on its
      // step; a single write sends 0.
      message_.Etat = presetLoading_.load() || sendingWholeProgramme_ ? 1 : 0;
      return send(kCodePasSequenceur);
    case Group::Sequencer: return convertSequencer();
    case Group::SequencerBus: {
      const float position = knob(id);
      message_.NumPas = id - SWITCH_PAS1_SEQUENCEUR;
      // Runs downwards: the bottom third sends 2 and the top third 0.
      message_.EtatPas = position < kLowerThird ? 2 : position < kUpperThird ? 1 : 0;
      return send(kCodeEtatPasSequenceur);
    }
    case Group::SequencerActions: return convertSequencerActions();
    case Group::Portamento:
      message_.Commutateur1 = on(LEGATO_ON) ? 1 : 0;
      message_.Commutateur3 = on(PORTAMENTO_ON) ? 1 : 0;
      message_.Etat = 0;
      message_.TempsPortamento = ParamToTempsSuiveur(knob(PORTAMENTO));
      return send(kCodePortamento);
    case Group::ExternalAudio:
      message_.Niveau1 = ParamToAmount(knob(AMOUNT_EXTERNAL_AUDIO));
      return send(kCodeGainEntree);
    case Group::BendWheel:
      message_.Bend = 2.0f * knob(BEND_WHEEL) - 1.0f;
      return send(kCodeBend);
    case Group::ModWheel:
      message_.Molette = knob(MOD_WHEEL);
      return send(kCodeMolette);
    case Group::Master:
      message_.Accord = ParamToFineTune(knob(TUNE_GENERAL));
      message_.Valeur = ParamTodBGain(knob(VOLUME_GENERAL));
      return send(kCodeAccordGeneral);
    case Group::EnvelopeStart:
      // Strictly above the threshold, unlike on(): a value exactly at it closes the gate.
      return send(knob(START_ENVELOPPES) > kSwitchOn ? kCodePorteOuverte : kCodePorteFermee);
    case Group::EnvelopeTriggers:
      // Cable values go over raw: they hold output numbers or a negative default, which knob()
      // would squeeze into 0..1.
      return cables_.envelopeTriggers(knob(CHOIX_TRIGG_ENVELOPPES), raw(IN_TRIGG_ENVELOPPE_ADSR),
                                      raw(IN_TRIGG_ENVELOPPE_ALL));
    case Group::VoiceDetune: return convertVoiceVariation();
    case Group::KeyboardHold:
      // Inverted: 1 is sent while the parameter is below the threshold.
      message_.Etat = knob(KEYBOARD_HOLD) < kSwitchOn ? 1 : 0;
      return send(kCodePedale);
    case Group::PortamentoSwitch:
      message_.Etat = on(PORTAMENTO_SWITCH) ? 1 : 0;
      return send(kCodeInterrupteurPortamento);
    case Group::ReferenceTone:
      message_.Etat = on(REFERENCE_TONE) ? 1 : 0;
      return send(kCodeTonReference);
    case Group::BendRange:
      message_.PlageBend = knob(COARSE_BENDER_OSC);
      return send(kCodePlageBend);
    case Group::ElectronicSwitch:
      cables_.connectCable(IN_A_ELECT_SWITCH, raw(IN_A_ELECT_SWITCH), kLevelFull);
      cables_.connectCable(IN_B_ELECT_SWITCH, raw(IN_B_ELECT_SWITCH), kLevelFull);
      // The clock call also gets both signal sources, so a change of any of the three cables runs
      // all three calls.
      return cables_.switchClock(raw(IN_A_ELECT_SWITCH), raw(IN_B_ELECT_SWITCH), raw(IN_CLK_ELECT_SWITCH));
    case Group::SingleCable: return cables_.connectCable(id, raw(id), kLevelFull);
    case Group::VoiceMode: return convertVoiceMode();
    case Group::VoiceCount: return convertVoiceCount();
    case Group::Selector: return convertSelectors(id);
    case Group::Curve: return convertCurve(id - Parametres::kFirstCurve);
    // The channel is kept on this side only; no command is sent.
    case Group::MidiChannel: return midiChannel_.store(clampMidiChannel(raw(MIDI_CHANNEL)));
    case Group::None: return;
  }
}

void Conversion::convertOscillatorTuning(int oscillator) {
  const auto n = static_cast<size_t>(oscillator);
  const bool first = oscillator == 0;
  // Sync is a matter of the first oscillator alone, both here and in ModeSynchro below.
  if (first) cables_.oscillator1Sync(on(SYNCHRO_OSC1));
  const float coarse = knob(kOscillatorCoarse[n]);
  const float range = knob(kOscillatorRange[n]);
  message_.NumOscillateur = oscillator;
  message_.Coefficient = first ? kOscillator1Width : ParamToWidth(knob(kOscillatorWidth[n]));
  message_.Accord = ParamToFineTune(knob(kOscillatorFine[n]));
  message_.Frequence = coarse;
  // The lowest range replaces the plain coarse value set above by an LFO frequency; in the others
  // the knob position itself is sent. A range of 0.5 sends Gamme 2.
  if (range < kFiveWay1) {
    message_.Gamme = kGammeLfo;
    message_.Frequence = ParamToCoarseTuneLfo(coarse);
  } else {
    message_.Gamme = range < kFiveWay2 ? 1 : range < kFiveWay3 ? 2 : range < kFiveWay4 ? 3 : 4;
  }
  message_.ModeSynchro = first && on(SYNCHRO_OSC1) ? 1 : 0;
  send(kCodeOscillateur);
}

void Conversion::convertOscillatorModulation(int oscillator) {
  const auto n = static_cast<size_t>(oscillator);
  // Lets the loop below fill the five separate level fields by index.
  float* levels[kOscillatorAmounts] = {&message_.Niveau1, &message_.Niveau2, &message_.Niveau3, &message_.Niveau4,
                                       &message_.Niveau5};
  message_.NumOscillateur = oscillator;
  for (int i = 0; i < kOscillatorAmounts; ++i) {
    *levels[i] = ParamToAmount(knob(kOscillatorFirstAmount[n] + i));
  }
  send(kCodeModulationOscillateur);
  for (int i = 0; i < kOscillatorAmounts; ++i) {
    const int cable = kOscillatorFirstCable[n] + i;
    // The raw amount goes along as the level, so an amount of 0.0 keeps the input unconnected, and
    // moving the knob off zero connects it through this same call.
    cables_.connectCable(cable, raw(cable), raw(kOscillatorFirstAmount[n] + i));
  }
}

void Conversion::convertFilter() {
  const float type = knob(TYPE_FILTER);
  const int typeIndex = type < kFiveWay1 ? 0 : type < kFiveWay2 ? 1 : type < kFiveWay3 ? 2 : type < kFiveWay4 ? 3 : 4;
  // The fine tuning acts as a factor on the coarse frequency.
  message_.Filtre3 = ParamToCoarseFreqFiltre(knob(COARSE_TUNE_FILTER)) * ParamToFineTune(knob(FINE_TUNE_FILTER));
  message_.Filtre2 = ParamToNotchFreq(knob(NOTCH_FREQ_FILTER));
  message_.Filtre4 = 0.0f;
  message_.ModeFiltre = kModeFiltre[typeIndex];
  // Depends on ModeFiltre, which must therefore be set first: mode 12 has a resonance curve of its
  // own.
  message_.Filtre1 = message_.ModeFiltre == kModeFiltreLadder ? ParamToResonnanceFiltreMoog(knob(RESONANCE_FILTER))
                                                              : ParamToResonnanceFiltre(knob(RESONANCE_FILTER));
  send(kCodeFiltre);

  // These fields are used again for the FM levels below, so the audio levels have to be sent
  // before that.
  message_.Niveau1 = ParamToAmount(knob(AMOUNT_AUDIO1_FILTER));
  message_.Niveau2 = ParamToAmount(knob(AMOUNT_AUDIO2_FILTER));
  message_.Niveau3 = ParamToAmount(knob(AMOUNT_AUDIO3_FILTER));
  message_.Niveau4 = ParamToAmount(knob(AMOUNT_AUDIO4_FILTER));
  message_.Niveau5 = ParamToAmount(knob(AMOUNT_AUDIO5_FILTER));
  send(kCodeNiveauxFiltre);

  // Tested again although store snaps too: the cable may have returned to its default after the
  // amount was written.
  if (filterFmSnaps(raw(IN_FM1_FILTER), raw(AMOUNT_FM1_FILTER))) {
    message_.Niveau1 = kFilterFmSnapLevel;
    // Brings the stored knob in line with the level being sent; this write isn't echoed.
    live_.setWord(Parametres::info(AMOUNT_FM1_FILTER).word, AmountToParam(kFilterFmSnapAmount));
  } else {
    message_.Niveau1 = ParamToAmount(knob(AMOUNT_FM1_FILTER));
  }
  message_.Niveau2 = ParamToAmount(knob(AMOUNT_FM2_FILTER));
  message_.Niveau3 = ParamToAmount(knob(AMOUNT_FM3_FILTER));
  send(kCodeNiveauxFiltre2);

  // One loop serves the audio and FM inputs, which relies on cables and amounts having consecutive
  // ids in the same order.
  for (int i = 0; i <= IN_FM3_FILTER - IN_AUDIO1_FILTER; ++i) {
    cables_.connectCable(IN_AUDIO1_FILTER + i, raw(IN_AUDIO1_FILTER + i), raw(AMOUNT_AUDIO1_FILTER + i));
  }
}

void Conversion::convertEnvelopes(int id) {
  // Relies on the first envelope's ids lying below the second's; only ids of these two groups get
  // here.
  if (id <= RELEASE_ENVELOPPE1) {
    message_.Attaque = ParamToEnvAttack(knob(ATTACK_ENVELOPPE1));
    message_.Decroissance = ParamToEnvDecay(knob(DECAY_ENVELOPPE1));
    message_.Relachement = ParamToEnvRelease(knob(RELEASE_ENVELOPPE1));
    message_.Maintien = knob(SUSTAIN_ENVELOPPE1);
    send(kCodeAdsr);
  } else {
    message_.Attaque = ParamToEnvAttack(knob(ATTACK_ENVELOPPE2));
    message_.Relachement = ParamToEnvRelease(knob(RELEASE_ENVELOPPE2));
    send(kCodeAr);
  }
}

void Conversion::convertVca() {
  message_.Niveau1 = ParamToAmount(knob(AMOUNT_AUDIO1_VCA));
  message_.Niveau2 = ParamToAmount(knob(AMOUNT_AUDIO2_VCA));
  message_.Niveau3 = ParamToAmount(knob(AMOUNT_AM_LIN_VCA));
  message_.Niveau4 = ParamToAmount(knob(AMOUNT_AM_EXP_VCA));
  message_.Etat = on(MODE_AM1_VCA) ? 1 : 0;
  message_.Option = on(MODE_AM2_VCA) ? 1 : 0;
  send(kCodeVca);
  // Cable ids and amount ids run in parallel, so the same offset finds an input's knob.
  for (int i = 0; i <= IN_AM_EXP_VCA - IN_AUDIO1_VCA; ++i) {
    cables_.connectCable(IN_AUDIO1_VCA + i, raw(IN_AUDIO1_VCA + i), raw(AMOUNT_AUDIO1_VCA + i));
  }
}

void Conversion::convertMixer() {
  message_.Niveau1 = ParamToAmount(knob(AMOUNT_AUDIO1_MIXER));
  message_.Niveau2 = ParamToAmount(knob(AMOUNT_AUDIO2_MIXER));
  message_.Niveau3 = ParamToPanoramique(knob(AMOUNT_PAN_MIXER));
  send(kCodeMixeur);
  cables_.connectCable(IN_AUDIO1_MIXER, raw(IN_AUDIO1_MIXER), raw(AMOUNT_AUDIO1_MIXER));
  cables_.connectCable(IN_AUDIO2_MIXER, raw(IN_AUDIO2_MIXER), raw(AMOUNT_AUDIO2_MIXER));
  // The left, right and pan inputs have no knob that gates them, hence the full level.
  cables_.connectCable(IN_LEFT_MIXER, raw(IN_LEFT_MIXER), kLevelFull);
  cables_.connectCable(IN_RIGHT_MIXER, raw(IN_RIGHT_MIXER), kLevelFull);
  cables_.connectCable(IN_PAN_MIXER, raw(IN_PAN_MIXER), kLevelFull);
}

void Conversion::convertFollower() {
  message_.Attaque = ParamToTempsSuiveur(knob(AMOUNT_AUDIO_ENV_FOLLOW));
  message_.Maintien = kFollowerThreshold;
  send(kCodeSuiveur);
  // One knob does two jobs: it sets the follower's time and, at 0.0, keeps the input unconnected.
  cables_.connectCable(IN_AUDIO_ENV_FOLLOW, raw(IN_AUDIO_ENV_FOLLOW), raw(AMOUNT_AUDIO_ENV_FOLLOW));
}

void Conversion::convertRingModulator() {
  message_.Niveau1 = ParamToAmount(knob(AMOUNT_AUDIO1_RINGMOD));
  message_.Niveau2 = ParamToAmount(knob(AMOUNT_AUDIO2_RINGMOD));
  message_.Option = on(SELECT_DC_RINGMOD) ? 1 : 0;
  message_.Etat = on(SELECT_HQ_RINGMOD) ? 1 : 0;
  send(kCodeModulateurAnneau);
  cables_.connectCable(IN_AUDIO1_RINGMOD, raw(IN_AUDIO1_RINGMOD), raw(AMOUNT_AUDIO1_RINGMOD));
  cables_.connectCable(IN_AUDIO2_RINGMOD, raw(IN_AUDIO2_RINGMOD), raw(AMOUNT_AUDIO2_RINGMOD));
}

void Conversion::convertSampleHold() {
  // This clock switch reads the other way round: synchronised below 0.5.
  const bool synced = !on(SYNCHRO_SAMPLE_HOLD);
  message_.Niveau1 = ParamToAmount(knob(LEVEL_SAMPLE_HOLD));
  // While synced the knob is a ratio, which setSync reads below, so no free speed is set.
  if (!synced) message_.Vitesse = ParamToRateSampleHold(knob(RATE_SAMPLE_HOLD));
  setSync(synced, RATE_SAMPLE_HOLD, false);
  send(kCodeEchantillonneur);
  cables_.connectCable(IN_AUDIO_SAMPLE_HOLD, raw(IN_AUDIO_SAMPLE_HOLD), raw(LEVEL_SAMPLE_HOLD));
}

// Sends four commands for each processor of the pair, eight in all, which
// kMostCommandsPerConversion has to cover.
void Conversion::convertVoltageProcessorPair(int pair) {
  const VoltagePair& p = kVoltagePairs[pair];
  const float mix = knob(p.mix);
  const float amount = knob(p.amount);
  message_.Etat = on(p.inversion) ? 1 : 0;
  message_.Option = 0;
  message_.Indice = 2 * pair;
  // The mix is shared between the two processors: at 0.25 the first gets the amount for 0.75 and
  // the second the amount for 0.25.
  message_.Valeur = ParamToAmount(1.0f - mix);
  message_.Gamme = 0;
  send(kCodeProcesseurs);
  message_.Attaque = ParamToTempsSuiveur(knob(p.lag));
  send(kCodeLissageProcesseur);
  // The first pair has no link parameter, so its option is always 0.
  message_.Option = p.link >= 0 && on(p.link) ? 1 : 0;
  send(kCodeOptionProcesseur);
  message_.Valeur = ParamToAmountSym(amount);
  send(kCodeValeurProcesseur);

  message_.Indice = 2 * pair + 1;
  message_.Valeur = ParamToAmount(mix);
  message_.Gamme = 0;
  send(kCodeProcesseurs);
  // Only the first processor of a pair follows the lag knob; the second gets no smoothing.
  message_.Attaque = 0.0f;
  send(kCodeLissageProcesseur);
  message_.Option = 1;
  send(kCodeOptionProcesseur);
  // Mirrors the first processor's value: a knob at 0.75 gives 0.75 there and 0.25 here, each
  // before the conversion curve.
  message_.Valeur = ParamToAmountSym(1.0f - amount);
  send(kCodeValeurProcesseur);
}

void Conversion::convertTracker(int tracker) {
  const float rate = knob(FREQ_1_TRACKING + tracker);
  message_.Indice = tracker;
  message_.Niveau1 = ParamToAmountSym(knob(AMOUNT_1_TRACKING + tracker));
  message_.Attaque = ParamToTempsSuiveur(knob(SMOOTH_1_TRACKING + tracker));
  setSync(on(SYNCHRO_1_TRACKING + tracker), FREQ_1_TRACKING + tracker, false);
  // A rate of exactly 0 is sent as speed 0 rather than as whatever the curve gives at its lower
  // end.
  message_.Vitesse = rate == 0.0f ? 0.0f : ParamToRateSampleHold(rate);
  send(kCodeSuiveurCourbe);
}

void Conversion::convertLfo() {
  message_.Lfo1 = kLfoShape;
  message_.Lfo2 = ParamToDelaiMs(knob(DELAI_VIBRATO));
  message_.Lfo3 = kLfoFade;
  // Zero for the LFO command; the vibrato command further down sends the depth in the same field.
  message_.Niveau1 = 0.0f;
  message_.Niveau2 = 0.0f;
  message_.Niveau3 = ParamToAmount(knob(AMOUNT_AM_LFO));
  message_.Vitesse = ParamToRateSampleHold(knob(SPEED_LFO));
  setSync(on(SYNCHRO_LFO), SPEED_LFO, false);
  send(kCodeLfo);
  message_.Niveau1 = ParamToAmount(knob(DEPTH_VIBRATO));
  send(kCodeVibrato);
  cables_.connectCable(IN_EXTERNE_VIBRATO, raw(IN_EXTERNE_VIBRATO), raw(DEPTH_VIBRATO));
}

void Conversion::convertEffects() {
  const bool doorOpen = on(TRAPPE_EFFETS);
  const float chorusMix = knob(DRY_WET_CHORUS);
  // The chorus runs only with the effects door open and a mix other than exactly 0.
  message_.Etat = doorOpen && chorusMix != 0.0f ? 1 : 0;
  message_.VitesseChorus = ParamToCoarseTuneLfo(knob(RATE_CHORUS));
  // Limits the depth to 0.15 at full knob.
  message_.Profondeur = kChorusDepthScale * knob(DEPTH_CHORUS);
  message_.Melange = ParamToDryWet(chorusMix);
  message_.OptionChorus = kChorusOption;
  send(kCodeChorus);

  const float delayMix = knob(DRY_WET_DELAY);
  message_.TempsGauche = ParamToDelaiMs(knob(TIME_LEFT_DELAY));
  message_.TempsDroit = ParamToDelaiMs(knob(TIME_RIGHT_DELAY));
  const bool synced = on(SYNCHRO_DELAY);
  setSync(synced, TIME_LEFT_DELAY, true);
  // Each side has its own ratio: setSync took the left time knob and this takes the right one.
  if (synced) message_.ValeurSynchro2 = ParamToSyncLfo(knob(TIME_RIGHT_DELAY));
  message_.ValeurDelai1 = knob(FEEDBACK_LEFT_DELAY);
  message_.ValeurDelai2 = knob(FEEDBACK_RIGHT_DELAY);
  // Etat held the chorus state until its command was sent and is now set for the delay, so the two
  // blocks can't be interleaved.
  message_.Etat = doorOpen && delayMix != 0.0f ? 1 : 0;
  message_.Melange = ParamToDryWet(delayMix);
  send(kCodeDelai);
}

void Conversion::convertSequencer() {
  const float skipReset = knob(SKIP_RESET_SEQUENCEUR);
  setSync(on(SYNCHRO_SEQUENCEUR), RATE_SEQUENCEUR, true);
  message_.Vitesse = ParamToRateSampleHold(knob(RATE_SEQUENCEUR));
  // Inverted: 1 goes out while the switch is below the threshold.
  message_.Etat = knob(SELECT_16_SEQUENCEUR) < kSwitchOn ? 1 : 0;
  message_.Commutateur2 = on(SELECT_RANDOM_SEQUENCEUR) ? 1 : 0;
  message_.EtatPas = skipReset < kLowerThird ? 0 : skipReset < kUpperThird ? 1 : 2;
  message_.Option = on(SEQ_START) ? 1 : 0;
  message_.Niveau1 = ParamToAmount(knob(AMOUNT_FM_SEQUENCEUR));
  message_.Niveau2 = ParamToAmountSym(knob(AMOUNT_PWM_SEQUENCEUR));
  message_.Coefficient = ParamToWidthSeq(knob(WIDTH_SEQUENCEUR));
  send(kCodeSequenceur);
}

void Conversion::convertSequencerActions() {
  message_.Etat = on(NEXT_STEP_SEQUENCEUR) ? 1 : 0;
  send(kCodeMarcheSequenceur);
  // The step command above goes out with either state, while these two are sent only when their
  // value is on.
  if (on(RESET_SEQUENCEUR)) send(kCodeSequenceur39);
  if (on(ON_OFF_SEQUENCEUR)) send(kCodeSequenceur40);
}

void Conversion::convertVoiceVariation() {
  // The top third of the mode knob is mono, the same split as in convertVoiceMode.
  const bool mono = knob(MONO_UNI_POLY) >= kUpperThird;
  // The detune knob drives one of two commands according to the mode, and the other gets a fixed
  // 0.1. Accord carries both values, so each must be sent before the next is set.
  message_.Accord = knob(VOICE_DETUNE);
  send(mono ? kCodeDerive : kCodeVariationAnalogique);
  message_.Accord = kOtherVariation;
  send(mono ? kCodeVariationAnalogique : kCodeDerive);
}

void Conversion::convertVoiceMode() {
  const float mode = knob(MONO_UNI_POLY);
  // From bottom to top the knob reads poly, unison, mono, while the engine's codes run the other
  // way.
  message_.ModeVoix = mode < kLowerThird ? kVoixPoly : mode < kUpperThird ? kVoixUnisson : kVoixMono;
  // The mode decides which command the detune goes to, so a mode change has to send both again.
  // This sets only Accord and leaves ModeVoix as prepared.
  convertVoiceVariation();
  send(kCodeModeVoix);
}

void Conversion::convertVoiceCount() {
  const float repeat = knob(KEYB_AUTO_REPEAT);
  // Read raw because the stored value is a count and not a 0..1 position.
  const float count = raw(NBR_VOICES);
  message_.Etat = repeat < kLowerThird ? 1 : repeat < kUpperThird ? 0 : 2;
  int64_t voices = 1;
  // Tested before the cast, so a huge value can't overflow it. Below that, 3.0 gives 4 voices,
  // while zero, negative values and NaN leave 1.
  if (count >= static_cast<float>(kMaxVoices - 1)) {
    voices = kMaxVoices;
  } else if (count > 0.0f) {
    voices = static_cast<int64_t>(1.0f + count);
  }
  message_.NbVoix = voices;
  send(kCodeNbVoix);
  cables_.keyboardRepeat(repeat);
}

// The choice cascades: a new file changes the sub-bank count, which changes the sub-bank index,
// the preset count and the preset index. The order of the blocks follows that chain.
void Conversion::convertSelectors(int id) {
  const bool fromFile = id == FICHIER_MENU;
  const bool fromSubBank = fromFile || id == BANQUE_MENU;
  if (fromFile) {
    file_.store(selectIndex(fileCount_.load(), raw(FICHIER_MENU)));
    if (client_ != nullptr) subBankCount_.store(client_->subBankCount(file_.load()));
  }
  if (fromSubBank) {
    subBank_.store(selectIndex(subBankCount_.load(), raw(BANQUE_MENU)));
    if (client_ != nullptr) presetCount_.store(client_->presetCount(file_.load(), subBank_.load()));
  }
  preset_.store(selectIndex(presetCount_.load(), raw(INSTRUMENT_MENU)));
  // loadOnSelect_ serves for one selection only. The load is just requested here, as the
  // converting role is still held; runRequestedLoad starts it later.
  if (loadOnSelect_.exchange(false)) loadRequested_.store(true);
}

void Conversion::convertCurve(int k) {
  std::array<float, ParamProgramme::kCurvePoints> points = GetCurve(k);
  for (float& point : points) {
    // Replaced only in the copy sent to the engine; the programme keeps what it holds.
    if (!std::isfinite(point)) point = 0.0f;
  }
  engine_.setTrackerCurve(k, points.data(), ParamProgramme::kCurvePoints);
}
