/*
 * Checks what a parameter write turns into: the messages, curves and connections that a Conversion
 * sends to a RecordingEngine, the value it stores, and the echoes and questions it passes to its
 * client. The fixture applies a default programme and then clears both recordings, so a test
 * starts with empty lists. The engine's connection table survives the clear and still holds the
 * default connections. Within a test state builds up: a write converts its module from the stored
 * programme, so many expectations depend on the writes before them, and some tests clear again
 * before counting.
 */
#include "plugin/Conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "RecordingEngine.h"
#include "plugin/CableTables.h"
#include "plugin/ConversionUnites.h"
#include "presets/ParamProgrammeV1.h"

using namespace ParamId;
using ConversionUnites::AmountToParam;
using ConversionUnites::ParamToAmount;

namespace conversion_test {

// Used only as input, since NaN compares unequal even to itself. The tests expect a finite result
// wherever it is written.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The client's side of the conversation. It keeps what it is told and answers the counts with
// numbers the test sets beforehand; both are 0 until then, which reads as an empty library.
class RecordingClient : public Conversion::Client {
 public:
  void parameterEchoed(int id, float value) override { echoes.push_back({id, value}); }
  int64_t subBankCount(int64_t file) override {
    askedFile = file;
    return subBanks;
  }
  int64_t presetCount(int64_t file, int64_t subBank) override {
    askedSubBank = subBank;
    return presets;
  }
  void loadSelectedPreset() override { ++loads; }

  struct Echo {
    int id;
    float value;
  };
  std::vector<Echo> echoes;
  // The asked-for indices start at -1, so a question about file or sub-bank 0 can be told from no
  // question at all.
  int64_t subBanks = 0, presets = 0, askedFile = -1, askedSubBank = -1;
  int loads = 0;
};

// The braces initialise the record before the defaults go in, so that no field is left
// indeterminate.
ParamProgramme defaultProgramme() {
  ParamProgramme p{};
  ParamProgrammeV1::setToDefaultV1(p);
  return p;
}

class ConversionTest : public ::testing::Test {
 protected:
  // The programme has to be stored before it can be applied, and the clearing comes last:
  // otherwise the messages and echoes of the whole programme would be counted in each test.
  void SetUp() override {
    conversion.replaceProgramme(defaultProgramme());
    conversion.applyProgramme();
    engine.clear();
    client.echoes.clear();
  }

  // The record of the only message of `code` sent since the last clear.
  ParamKorvana only(int64_t code) {
    const auto codes = engine.codes();
    // A wrong count is reported but does not stop the test. The line below therefore has to cope
    // with a missing message, and returns a default record instead of reading an empty optional.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << "code " << code;
    return engine.last(code).value_or(ParamKorvana{});
  }

  // The engine and the client are declared before the conversion, which is given both: members are
  // built in this order and destroyed in reverse, so the conversion never outlives them.
  RecordingEngine engine;
  RecordingClient client;
  Conversion conversion{engine, &client};
};

// The engine input's source as the rules give it for the default programme.
int64_t defaultProgrammeSource(int64_t input, const Conversion& conversion) {
  // These inputs do not simply follow their cable's default source, so they are settled before the
  // cable table is searched.
  switch (input) {
    case 26:
    case 27: return 28;  // triggers on the sample-and-hold clock
    case 46: return -1;  // switch clock without a cable into A or B
    case 69: return -1;  // keyboard repeat in its middle position
    default: break;
  }
  for (const CableInfo& cable : CableTables::cables()) {
    if (cable.engineInput != input) continue;
    // A cable whose level is zero is left unconnected, whatever its source. Cables without a level
    // carry kNoLevel and skip this check.
    if (cable.levelId != CableTables::kNoLevel && conversion.getParameter(cable.levelId) == 0.0f) return -1;
    return CableTables::defaultSource(input);
  }
  // No cable leads to this input, so nothing may be connected to it.
  return -1;
}

TEST_F(ConversionTest, DefaultProgrammeMakesTheDefaultConnections) {
  const auto table = engine.table();
  for (int64_t input = 0; input < CableTables::kInputCount; ++input) {
    EXPECT_EQ(table[static_cast<size_t>(input)], defaultProgrammeSource(input, conversion)) << "input " << input;
  }
  // Two sources written out as numbers. The loop above takes its expectations from CableTables, so
  // an error in that table could pass there unnoticed.
  EXPECT_EQ(table[0], 54);
  EXPECT_EQ(table[37], 39);
  EXPECT_EQ(engine.refusedConnections(), 0);
}

TEST_F(ConversionTest, EveryModuleParameterSendsItsGroup) {
  // Connections only, the selection, the channel, and the one id without a message.
  const std::set<int> noMessage{126, 201, 202, 214, 219, 220, 221, 222, 256, 257, 258, 264, 139};
  for (int id = 0; id < Parametres::kCount; ++id) {
    // Ids 223 to 252 are passed over as well, except 239, which must send something.
    if (noMessage.count(id) || (id >= 223 && id <= 252 && id != 239)) continue;
    engine.clear();
    // Each id is given the value it already holds, so this also requires that an unchanged write
    // is still sent.
    conversion.setParameterEx(id, conversion.getParameter(id));
    // Fails only when both lists are empty: a parameter may answer with a curve in place of a
    // message.
    EXPECT_FALSE(engine.messages().empty() && engine.curves().empty()) << "id " << id;
  }
  engine.clear();
  // A write that is stored and read back but sends no message.
  conversion.setParameterEx(ON_DELAY, 1.0f);
  EXPECT_TRUE(engine.messages().empty());
  EXPECT_EQ(conversion.getParameter(ON_DELAY), 1.0f);
}

TEST_F(ConversionTest, OscillatorTuning) {
  conversion.setParameterEx(COARSE_TUNE_OSC1, 0.0f);
  // In the lowest range (Gamme 0) the coarse tune is turned into a frequency of its own, from 0.03
  // at 0 to 30 at 1. In the higher range used further down, the knob's position goes out as it is:
  // 0.75 stays 0.75.
  conversion.setParameterEx(RANGE_OSC1, 0.1f);
  ParamKorvana m = engine.last(kCodeOscillateur).value();
  EXPECT_EQ(m.NumOscillateur, 0);
  EXPECT_EQ(m.Gamme, 0);
  EXPECT_FLOAT_EQ(m.Frequence, 0.03f);
  EXPECT_FLOAT_EQ(m.Coefficient, 0.499f);
  conversion.setParameterEx(COARSE_TUNE_OSC1, 1.0f);
  EXPECT_FLOAT_EQ(engine.last(kCodeOscillateur)->Frequence, 30.0f);

  struct Case {
    float range;
    int64_t gamme;
  };
  // The cases fit the whole part of five times the knob, capped at 4: 0.39 gives 1.95 and so 1,
  // 0.4 gives 2, and 1.0 would give 5 but stays at 4.
  for (const Case& c : {Case{0.2f, 1}, Case{0.39f, 1}, Case{0.4f, 2}, Case{0.6f, 3}, Case{0.8f, 4}, Case{1.0f, 4}}) {
    conversion.setParameterEx(RANGE_OSC2, c.range);
    m = engine.last(kCodeOscillateur).value();
    EXPECT_EQ(m.NumOscillateur, 1);
    EXPECT_EQ(m.Gamme, c.gamme) << c.range;
  }
  conversion.setParameterEx(COARSE_TUNE_OSC2, 0.75f);
  conversion.setParameterEx(WIDTH_OSC2, 0.0f);
  // At 1 this switch leaves ModeSynchro at 0 and input 11 unconnected, whereas the same value on
  // SYNCHRO_OSC1 sets the mode to 1 and connects input 5.
  conversion.setParameterEx(SYNCHRO_OSC2, 1.0f);
  m = engine.last(kCodeOscillateur).value();
  EXPECT_FLOAT_EQ(m.Frequence, 0.75f);
  EXPECT_FLOAT_EQ(m.Coefficient, 0.95f);
  EXPECT_EQ(m.ModeSynchro, 0);
  EXPECT_EQ(engine.table()[11], -1);

  // Out-of-range stored values never reach the engine: the coarse tune indexes a table there.
  conversion.setParameterEx(COARSE_TUNE_OSC2, 5.0f);
  EXPECT_EQ(engine.last(kCodeOscillateur)->Frequence, 1.0f);
  // NaN goes to the bottom of the range while 5 goes to the top. A clamp made of plain comparisons
  // can let NaN through, as each comparison with it is false.
  conversion.setParameterEx(COARSE_TUNE_OSC2, kNaN);
  EXPECT_EQ(engine.last(kCodeOscillateur)->Frequence, 0.0f);
}

TEST_F(ConversionTest, OscillatorOneSyncIsPatchedBeforeItsMessage) {
  conversion.setParameterEx(SYNCHRO_OSC1, 1.0f);
  EXPECT_EQ(engine.table()[5], 9);
  EXPECT_EQ(only(kCodeOscillateur).ModeSynchro, 1);
  const auto patches = engine.patches();
  // One patch since the fixture's clear: only the connection that changed is sent, not the whole
  // table again.
  ASSERT_EQ(patches.size(), 1u);
  conversion.setParameterEx(SYNCHRO_OSC1, 0.0f);
  EXPECT_EQ(engine.table()[5], -1);
}

TEST_F(ConversionTest, ModulationLevelsGateTheirCables) {
  conversion.setParameterEx(AMOUNT_FM1_OSC1, 0.0f);
  EXPECT_EQ(engine.table()[0], -1);
  EXPECT_FLOAT_EQ(only(kCodeModulationOscillateur).Niveau1, 0.0f);
  // The new source is stored while the level is zero, but the input stays unconnected. Raising the
  // level below connects it to 27 without the source being written again.
  conversion.setParameterEx(IN_FM1_OSC1, 27.0f);
  EXPECT_EQ(engine.table()[0], -1);
  conversion.setParameterEx(AMOUNT_FM1_OSC1, 0.45f);
  EXPECT_EQ(engine.table()[0], 27);
  EXPECT_NEAR(engine.last(kCodeModulationOscillateur)->Niveau1, 0.15f, 1e-6f);
  // The two negative values differ: -2 means no cable, and -1 means the input's default source,
  // here 54.
  conversion.setParameterEx(IN_FM1_OSC1, -2.0f);
  EXPECT_EQ(engine.table()[0], -1);
  conversion.setParameterEx(IN_FM1_OSC1, -1.0f);
  EXPECT_EQ(engine.table()[0], 54);
  // An oscillator's sync output on an ordinary input falls back to the default source.
  conversion.setParameterEx(IN_FM1_OSC1, 9.0f);
  EXPECT_EQ(engine.table()[0], 54);
  conversion.setParameterEx(IN_FM1_OSC1, kNaN);
  EXPECT_EQ(engine.table()[0], 54);
  // A number that is no usable source falls back to the default, as NaN does, and never reaches
  // the engine as a refused connection.
  conversion.setParameterEx(IN_FM1_OSC1, 70.0f);
  EXPECT_EQ(engine.table()[0], 54);
  EXPECT_EQ(engine.refusedConnections(), 0);
}

TEST_F(ConversionTest, FilterMessagesAndTheFirstFmSnap) {
  conversion.setParameterEx(TYPE_FILTER, 0.9f);
  // One write to any of the filter's parameters resends its three messages in this order. The
  // exact list can be compared because the fixture cleared the engine.
  EXPECT_EQ(engine.codes(), (std::vector<int64_t>{5, 6, 7}));
  ParamKorvana m = only(kCodeFiltre);
  EXPECT_EQ(m.ModeFiltre, 12);
  EXPECT_FLOAT_EQ(m.Filtre1, 19.0f);  // the ladder's own resonance curve at 0.5
  EXPECT_FLOAT_EQ(m.Filtre3, 300.0f);
  EXPECT_FLOAT_EQ(m.Filtre2, 1.0f);
  // The mode numbers do not rise with the knob: from the lowest position up they are 10, 7, 5, 6
  // and, from the case above, 12. At the same resonance these four send 2, against 19 for mode 12.
  for (auto [type, mode] : {std::pair{0.0f, 10}, {0.2f, 7}, {0.4f, 5}, {0.6f, 6}}) {
    conversion.setParameterEx(TYPE_FILTER, type);
    EXPECT_EQ(engine.last(kCodeFiltre)->ModeFiltre, mode);
    EXPECT_FLOAT_EQ(engine.last(kCodeFiltre)->Filtre1, 2.0f);
  }

  // The level is pulled to the parameter value whose amount is 1/9: 0.4111 is stored as about
  // 0.41111, and the engine gets about 0.11111. The echo still carries the value as written,
  // unlike the sequencer's FM amount, whose echo is the stored value.
  conversion.setParameterEx(AMOUNT_FM1_FILTER, 0.4111f);
  EXPECT_NEAR(conversion.getParameter(AMOUNT_FM1_FILTER), 0.41111f, 1e-6f);
  EXPECT_EQ(engine.last(kCodeNiveauxFiltre2)->Niveau1, 0.111111097f);
  EXPECT_EQ(client.echoes.back().value, 0.4111f);

  // With the cable on source 0 the same value is stored unsnapped, so the snap depends on the
  // source. Source 0 is a real output; an unconnected input reads -1.
  conversion.setParameterEx(IN_FM1_FILTER, 0.0f);
  conversion.setParameterEx(AMOUNT_FM1_FILTER, 0.4111f);
  EXPECT_EQ(conversion.getParameter(AMOUNT_FM1_FILTER), 0.4111f);
  EXPECT_EQ(engine.table()[23], 0);
}

TEST_F(ConversionTest, SequencerFmAmountSnaps) {
  conversion.setParameterEx(SYNCHRO_SEQUENCEUR, 1.0f);
  std::set<float> stored;
  // Sweeps from -0.10 to 1.10, past both ends of the knob, in 121 steps. Every write must land on
  // one of the seven stops below, and each stop must be reached.
  for (int i = -10; i <= 110; ++i) {
    conversion.setParameterEx(AMOUNT_FM_SEQUENCEUR, static_cast<float>(i) / 100.0f);
    stored.insert(conversion.getParameter(AMOUNT_FM_SEQUENCEUR));
    EXPECT_EQ(client.echoes.back().value, conversion.getParameter(AMOUNT_FM_SEQUENCEUR));
  }
  // The stops go through AmountToParam like the stored values, because the set compares floats
  // exactly.
  const std::set<float> snaps{0.0f, AmountToParam(1.0f / 6.0f), AmountToParam(0.26416f), AmountToParam(1.0f / 3.0f),
                              AmountToParam(0.430827f), AmountToParam(0.5f), AmountToParam(2.0f / 3.0f)};
  EXPECT_EQ(stored, snaps);

  conversion.setParameterEx(SYNCHRO_SEQUENCEUR, 0.0f);
  conversion.setParameterEx(AMOUNT_FM_SEQUENCEUR, 0.2f);
  EXPECT_EQ(conversion.getParameter(AMOUNT_FM_SEQUENCEUR), 0.2f);
  // With the synchronisation at 0 the stops only attract values close by: an amount of 0.503
  // becomes 0.5, while 0.2 above was kept as written.
  const float nearHalf = AmountToParam(0.503f);
  conversion.setParameterEx(AMOUNT_FM_SEQUENCEUR, nearHalf);
  EXPECT_EQ(conversion.getParameter(AMOUNT_FM_SEQUENCEUR), AmountToParam(0.5f));
  EXPECT_NEAR(engine.last(kCodeSequenceur)->Niveau1, 0.5f, 1e-6f);
  // Kept as written: without the synchronisation even a value past the end of the range is stored
  // unchanged.
  conversion.setParameterEx(AMOUNT_FM_SEQUENCEUR, 1.5f);
  EXPECT_EQ(conversion.getParameter(AMOUNT_FM_SEQUENCEUR), 1.5f);
}

TEST_F(ConversionTest, TempoSynchronisation) {
  conversion.setTempo(90.0);
  conversion.setParameterEx(SYNCHRO_LFO, 0.0f);
  ParamKorvana m = engine.last(kCodeLfo).value();
  EXPECT_EQ(m.Synchro, 0);
  // The LFO is not synchronised, so its message carries a fixed 120 and not the 90 set above.
  EXPECT_EQ(m.Tempo, 120.0f);

  conversion.setParameterEx(SYNCHRO_SAMPLE_HOLD, 0.0f);  // this one reads inverted
  m = engine.last(kCodeEchantillonneur).value();
  EXPECT_EQ(m.Synchro, 1);
  EXPECT_EQ(m.Tempo, 90.0f);
  EXPECT_EQ(m.ValeurSynchro, 2);
  conversion.setParameterEx(SYNCHRO_SAMPLE_HOLD, 1.0f);
  m = engine.last(kCodeEchantillonneur).value();
  EXPECT_EQ(m.Synchro, 0);
  EXPECT_FLOAT_EQ(m.Vitesse, 5.0f);

  conversion.setParameterEx(SYNCHRO_DELAY, 1.0f);
  // The two sides have their own divisions: the right one at the end of its knob sends 9, while
  // the left one, at its default, sends 2.
  conversion.setParameterEx(TIME_RIGHT_DELAY, 1.0f);
  m = engine.last(kCodeDelai).value();
  EXPECT_EQ(m.Synchro, 1);
  EXPECT_EQ(m.ValeurSynchro, 2);
  EXPECT_EQ(m.ValeurSynchro2, 9);
  conversion.setParameterEx(SYNCHRO_DELAY, 0.0f);
  m = engine.last(kCodeDelai).value();
  EXPECT_EQ(m.Synchro, 0);
  EXPECT_EQ(m.ValeurSynchro, 1);

  // Only the second tracker is synchronised, so that the loop below can tell it from the other
  // three.
  conversion.setParameterEx(SYNCHRO_2_TRACKING, 1.0f);
  conversion.setParameterEx(SYNCHRO_DELAY, 1.0f);
  engine.clear();
  client.echoes.clear();
  conversion.setTempo(140.0);
  // A tempo change writes no parameter, so the client hears nothing.
  EXPECT_TRUE(client.echoes.empty());
  const auto codes = engine.codes();
  // A multiset checks how many of each message were sent but not their order. Modules are told the
  // tempo whether they follow it or not: the LFO runs free here and still gets its message, and so
  // does each of the four trackers.
  EXPECT_EQ(std::multiset<int64_t>(codes.begin(), codes.end()),
            (std::multiset<int64_t>{kCodeChorus, kCodeDelai, kCodeLfo, kCodeVibrato, kCodeSequenceur,
                                    kCodeEchantillonneur, kCodeSuiveurCourbe, kCodeSuiveurCourbe,
                                    kCodeSuiveurCourbe, kCodeSuiveurCourbe}));
  EXPECT_EQ(engine.last(kCodeDelai)->Tempo, 140.0f);
  for (const auto& message : engine.messages()) {
    if (message.code == kCodeSuiveurCourbe) {
      // Indice counts from 0, so the second tracker is 1.
      EXPECT_EQ(message.record.Synchro, message.record.Indice == 1 ? 1 : 0);
    }
  }
  conversion.setTempo(1000.0);
  EXPECT_EQ(conversion.tempo(), 350.0);
  // The tempo is held between 1 and 350, and NaN falls to the lower end, so a host's bad value
  // cannot reach the modules.
  conversion.setTempo(std::nan(""));
  EXPECT_EQ(conversion.tempo(), 1.0);
}

TEST_F(ConversionTest, VoiceModeRoutesTheDetune) {
  conversion.setParameterEx(VOICE_DETUNE, 0.3f);
  // A mono voice sends the detune in full to the first message and a fixed-looking 0.1 to the
  // second; the cases below show the full amount moving to whichever message the mode uses.
  EXPECT_EQ(engine.codes(), (std::vector<int64_t>{kCodeDerive, kCodeVariationAnalogique}));  // mono by default
  EXPECT_FLOAT_EQ(engine.messages()[0].record.Accord, 0.3f);
  EXPECT_FLOAT_EQ(engine.messages()[1].record.Accord, 0.1f);

  struct Case {
    float mode;
    int64_t modeVoix;
    int64_t detuneCode;
  };
  // ModeVoix runs opposite to the knob: 0, 0.5 and 1 give 2, 1 and 0. Changing the mode also
  // resends the stored detune of 0.3, first and to the message that suits the new mode, and the
  // mode itself goes last.
  for (const Case& c : {Case{0.0f, 2, kCodeVariationAnalogique}, Case{0.5f, 1, kCodeVariationAnalogique},
                        Case{1.0f, 0, kCodeDerive}}) {
    engine.clear();
    conversion.setParameterEx(MONO_UNI_POLY, c.mode);
    const auto messages = engine.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].code, c.detuneCode);
    EXPECT_FLOAT_EQ(messages[0].record.Accord, 0.3f);
    EXPECT_EQ(messages[2].code, kCodeModeVoix);
    EXPECT_EQ(messages[2].record.ModeVoix, c.modeVoix);
  }
}

TEST_F(ConversionTest, VoiceCountAndKeyboardRepeat) {
  struct Case {
    float count;
    int64_t voices;
  };
  // The value counts from zero, so the number of voices is its whole part plus one, held between 1
  // and 32: 15 gives 16 and 1000 gives 32. NaN and infinity have to be dealt with before any cast,
  // because converting them to an integer is undefined.
  for (const Case& c : {Case{0.09375f, 1}, Case{15.0f, 16}, Case{31.0f, 32}, Case{1000.0f, 32}, Case{kNaN, 1},
                        Case{-5.0f, 1}, Case{std::numeric_limits<float>::infinity(), 32}}) {
    conversion.setParameterEx(NBR_VOICES, c.count);
    EXPECT_EQ(engine.last(kCodeNbVoix)->NbVoix, c.voices) << c.count;
  }
  struct Repeat {
    float value;
    int64_t etat;
    int64_t clock;
  };
  // The middle position is off and takes the clock away from input 69; both ends connect it to 42
  // and differ only in Etat. That state travels in the same message as the number of voices.
  for (const Repeat& r : {Repeat{0.0f, 1, 42}, Repeat{0.5f, 0, -1}, Repeat{0.9f, 2, 42}}) {
    conversion.setParameterEx(KEYB_AUTO_REPEAT, r.value);
    EXPECT_EQ(engine.last(kCodeNbVoix)->Etat, r.etat);
    EXPECT_EQ(engine.table()[69], r.clock);
  }
}

TEST_F(ConversionTest, VoltageProcessorPairSendsEightMessages) {
  conversion.setParameterEx(LINK_5_6_VOLTAGE_PROCESSOR, 1.0f);
  conversion.setParameterEx(INV_5_6_VOLTAGE_PROCESSOR, 1.0f);
  engine.clear();
  // With the pair linked, a write to its mix converts both processors, four messages each, with
  // the indices 4 and 5 counted from 0.
  conversion.setParameterEx(MIXE_5_6_VOLTAGE_PROCESSOR, 0.2f);
  const auto messages = engine.messages();
  ASSERT_EQ(messages.size(), 8u);
  const int64_t codes[] = {9, 67, 17, 16, 9, 67, 17, 16};
  const int64_t indices[] = {4, 4, 4, 4, 5, 5, 5, 5};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(messages[i].code, codes[i]) << i;
    EXPECT_EQ(messages[i].record.Indice, indices[i]) << i;
    EXPECT_EQ(messages[i].record.Etat, 1) << i;
  }
  // The two halves get mirrored values: 0.2 reaches the second as 0.2 and the first as 1 - 0.2 =
  // 0.8.
  EXPECT_FLOAT_EQ(messages[0].record.Valeur, ParamToAmount(0.8f));
  EXPECT_EQ(messages[2].record.Option, 1);
  EXPECT_FLOAT_EQ(messages[3].record.Valeur, 0.0f);  // AmountSym of the default 0.5
  EXPECT_FLOAT_EQ(messages[4].record.Valeur, ParamToAmount(0.2f));
  EXPECT_EQ(messages[5].record.Attaque, 0.0f);
  EXPECT_EQ(messages[6].record.Option, 1);
}

TEST_F(ConversionTest, SmallModules) {
  struct Case {
    int id;
    float value;
    int64_t code;
    // A pointer to member names the field to read, so that one loop can check a different field of
    // the record in each case.
    float ParamKorvana::*field;
    float expected;
  };
  // The values past the knob's range show the clamp: a bend of 0.25 gives 2 x 0.25 - 1 = -0.5,
  // while 3 stops at 1, and a sustain of -4 stops at 0. The vibrato's delay is looked for in the
  // LFO's message, not in the vibrato's.
  const Case cases[] = {
      {BEND_WHEEL, 0.25f, kCodeBend, &ParamKorvana::Bend, -0.5f},
      {BEND_WHEEL, 3.0f, kCodeBend, &ParamKorvana::Bend, 1.0f},
      {MOD_WHEEL, 0.7f, kCodeMolette, &ParamKorvana::Molette, 0.7f},
      {COARSE_BENDER_OSC, 0.3f, kCodePlageBend, &ParamKorvana::PlageBend, 0.3f},
      {VOLUME_GENERAL, 0.7f, kCodeAccordGeneral, &ParamKorvana::Valeur, 0.0f},
      {AMOUNT_EXTERNAL_AUDIO, 1.0f, kCodeGainEntree, &ParamKorvana::Niveau1, 1.0f},
      {PORTAMENTO, 0.0f, kCodePortamento, &ParamKorvana::TempsPortamento, 0.01f},
      {SUSTAIN_ENVELOPPE1, -4.0f, kCodeAdsr, &ParamKorvana::Maintien, 0.0f},
      {ATTACK_ENVELOPPE2, 1.0f, kCodeAr, &ParamKorvana::Attaque, 10000.0f},
      {AMOUNT_AUDIO_ENV_FOLLOW, 0.5f, kCodeSuiveur, &ParamKorvana::Attaque, 50.0f},
      {CUTOFFF_NOISE, 1.0f, kCodeBruit, &ParamKorvana::Niveau1, 0.0f},
      {AMOUNT_PAN_MIXER, 0.25f, kCodeMixeur, &ParamKorvana::Niveau3, 0.25f},
      {DEPTH_CHORUS, 1.0f, kCodeChorus, &ParamKorvana::Profondeur, 0.15f},
      {SET_PAS3_SEQUENCEUR, 1.0f, kCodePasSequenceur, &ParamKorvana::ValeurPas, 1.0f},
      {FREQ_3_TRACKING, 0.0f, kCodeSuiveurCourbe, &ParamKorvana::Vitesse, 0.0f},
      {FREQ_3_TRACKING, 0.1f, kCodeSuiveurCourbe, &ParamKorvana::Vitesse, 0.1f},
      {DELAI_VIBRATO, 0.5f, kCodeLfo, &ParamKorvana::Lfo2, 200.0f},
      {DEPTH_VIBRATO, 1.0f, kCodeVibrato, &ParamKorvana::Niveau1, 1.0f},
  };
  for (const Case& c : cases) {
    // Without this, a case that sent nothing could pass on a message left by an earlier case with
    // the same code.
    engine.clear();
    conversion.setParameterEx(c.id, c.value);
    const auto m = engine.last(c.code);
    ASSERT_TRUE(m) << c.id;
    // The tolerance is absolute up to 1 and relative above it: 0.00001 for a bend, 0.1 for the
    // attack of 10000.
    EXPECT_NEAR((*m).*c.field, c.expected, 1e-5f * std::max(1.0f, std::fabs(c.expected))) << c.id;
  }
}

TEST_F(ConversionTest, SwitchesReadAtOneHalf) {
  // Exactly one half still closes this gate, and only a value above it opens it. The reference
  // tone and the ring modulator below already send Etat 1 at 0.5, so the boundary belongs to each
  // switch.
  conversion.setParameterEx(START_ENVELOPPES, 0.5f);
  EXPECT_EQ(engine.codes().back(), kCodePorteFermee);
  conversion.setParameterEx(START_ENVELOPPES, 0.51f);
  EXPECT_EQ(engine.codes().back(), kCodePorteOuverte);

  // Reads the other way round: 0 sends Etat 1.
  conversion.setParameterEx(KEYBOARD_HOLD, 0.0f);
  EXPECT_EQ(engine.last(kCodePedale)->Etat, 1);
  conversion.setParameterEx(REFERENCE_TONE, 0.5f);
  EXPECT_EQ(engine.last(kCodeTonReference)->Etat, 1);
  conversion.setParameterEx(SELECT_HQ_RINGMOD, 0.5f);
  EXPECT_EQ(engine.last(kCodeModulateurAnneau)->Etat, 1);

  conversion.setParameterEx(TRAPPE_EFFETS, 1.0f);
  EXPECT_EQ(engine.last(kCodeChorus)->Etat, 0);  // no mix: the chorus stays off
  conversion.setParameterEx(DRY_WET_CHORUS, 0.5f);
  EXPECT_EQ(engine.last(kCodeChorus)->Etat, 1);
  EXPECT_FLOAT_EQ(engine.last(kCodeChorus)->Melange, 0.3f);
  EXPECT_EQ(engine.last(kCodeDelai)->Etat, 0);

  engine.clear();
  conversion.setParameterEx(RESET_SEQUENCEUR, 1.0f);
  EXPECT_EQ(engine.codes(), (std::vector<int64_t>{kCodeMarcheSequenceur, kCodeSequenceur39}));
  // Steps are numbered from 0 in the message, so switch 4 is NumPas 3. Its off position is sent as
  // EtatPas 2, not 0.
  conversion.setParameterEx(SWITCH_PAS4_SEQUENCEUR, 0.0f);
  EXPECT_EQ(engine.last(kCodeEtatPasSequenceur)->NumPas, 3);
  EXPECT_EQ(engine.last(kCodeEtatPasSequenceur)->EtatPas, 2);
}

TEST_F(ConversionTest, ElectronicSwitchClockFollowsItsInputs) {
  // A cable into A also gives the switch its clock, input 46 from source 28. Taking the cable's
  // source back to -1 has to remove the clock again.
  conversion.setParameterEx(IN_A_ELECT_SWITCH, 27.0f);
  EXPECT_EQ(engine.table()[44], 27);
  EXPECT_EQ(engine.table()[46], 28);
  conversion.setParameterEx(IN_A_ELECT_SWITCH, -1.0f);
  EXPECT_EQ(engine.table()[46], -1);
}

TEST_F(ConversionTest, EnvelopeTriggerChoice) {
  conversion.setParameterEx(IN_TRIGG_ENVELOPPE_ALL, 44.0f);
  EXPECT_EQ(engine.table()[27], 44);
  EXPECT_EQ(engine.table()[26], 44);
  // The choice overrides the cable: both trigger inputs move to 57, although 44 is still the
  // source stored for them.
  conversion.setParameterEx(CHOIX_TRIGG_ENVELOPPES, 1.0f);
  EXPECT_EQ(engine.table()[27], 57);
  EXPECT_EQ(engine.table()[26], 57);
}

TEST_F(ConversionTest, ReadsEchoesAndHostVisibility) {
  EXPECT_TRUE(conversion.setParameterEx(117, 0.5f));
  // The return value tells the ids apart: 117 answers true, while 118 and the ids outside the
  // programme answer false.
  EXPECT_FALSE(conversion.setParameterEx(118, 0.5f));
  engine.clear();
  client.echoes.clear();
  // An id outside the programme is still echoed to the client with its value, but nothing is
  // stored or sent, and reading it gives 0.
  EXPECT_FALSE(conversion.setParameterEx(300, 0.25f));
  EXPECT_FALSE(conversion.setParameterEx(-4, 0.25f));
  EXPECT_TRUE(engine.messages().empty());
  ASSERT_EQ(client.echoes.size(), 2u);
  EXPECT_EQ(client.echoes[0].id, 300);
  EXPECT_EQ(client.echoes[0].value, 0.25f);
  EXPECT_EQ(conversion.getParameter(300), 0.0f);
  EXPECT_EQ(conversion.getParameter(-1), 0.0f);
  EXPECT_EQ(conversion.getParameter(COURBE2_TRACKING), 0.0f);
}

TEST_F(ConversionTest, MidiChannelIsKeptInRange) {
  struct Case {
    float value;
    int channel;
  };
  // The whole part counts, from 0 to 16. A value outside goes to 0 and not to the nearest end: 17
  // gives 0, where the number of voices would have stopped at its maximum.
  for (const Case& c : {Case{16.0f, 16}, Case{3.9f, 3}, Case{17.0f, 0}, Case{-3.0f, 0}, Case{kNaN, 0}}) {
    conversion.setParameterEx(MIDI_CHANNEL, c.value);
    EXPECT_EQ(conversion.GetMidiChannel(), c.channel) << c.value;
  }
  // The channel stays within the conversion; the engine is not told about it.
  EXPECT_TRUE(engine.messages().empty());
  conversion.ChangeMidiChannel(7);
  EXPECT_EQ(conversion.GetMidiChannel(), 7);
  EXPECT_EQ(conversion.getParameter(MIDI_CHANNEL), 7.0f);
  conversion.ChangeMidiChannel(40);
  EXPECT_EQ(conversion.GetMidiChannel(), 0);
}

TEST_F(ConversionTest, CurvesAreStoredAndSentClean) {
  // SetCurve takes a bare pointer without a length, so the array must hold all 255 points of a
  // curve.
  std::vector<float> points(255, 0.5f);
  points[3] = kNaN;
  points[4] = std::numeric_limits<float>::infinity();
  conversion.SetCurve(7, points.data());  // any k past 2 is the last curve
  const auto curves = engine.curves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].tracker, 3);
  ASSERT_EQ(curves[0].points.size(), 255u);
  EXPECT_EQ(curves[0].points[3], 0.0f);
  EXPECT_EQ(curves[0].points[4], 0.0f);
  EXPECT_EQ(curves[0].points[5], 0.5f);
  EXPECT_EQ(conversion.GetCurve(3)[5], 0.5f);
  // A curve has no single value, so its id reads as 0. The echo's 1.0 only announces that the
  // curve changed.
  EXPECT_EQ(conversion.getParameter(COURBE4_TRACKING), 0.0f);
  ASSERT_FALSE(client.echoes.empty());
  EXPECT_EQ(client.echoes.back().id, COURBE4_TRACKING);
  EXPECT_EQ(client.echoes.back().value, 1.0f);
}

TEST_F(ConversionTest, SelectorsChangeTheSelectionAndLoadOnRequest) {
  // The 4 is the number of files, so the 0.75 below picks trunc(4 x 0.75 + 0.5) = file 3.
  conversion.setSelection({4, 0, 0, 0, 0, 0});
  client.subBanks = 3;
  client.presets = 10;
  // The sub-bank and preset knobs are written before the file on purpose. Choosing the file asks
  // the client for new counts and applies the stored knob positions to them.
  conversion.setParameterEx(BANQUE_MENU, 0.5f);
  conversion.setParameterEx(INSTRUMENT_MENU, 1.0f);
  conversion.setParameterEx(FICHIER_MENU, 0.75f);
  Conversion::Selection s = conversion.selection();
  EXPECT_EQ(s.file, 3);
  EXPECT_EQ(client.askedFile, 3);
  EXPECT_EQ(s.subBankCount, 3);
  EXPECT_EQ(s.subBank, 2);  // trunc(3 x 0.5 + 0.5)
  EXPECT_EQ(s.presetCount, 10);
  EXPECT_EQ(s.preset, 9);  // 10 clamps to the last
  EXPECT_EQ(client.loads, 0);

  conversion.setParameterEx(FICHIER_MENU, kNaN);
  EXPECT_EQ(conversion.selection().file, 0);
  // With no presets the index stays at 0; clamping to the last preset, count minus one, would give
  // -1.
  client.presets = 0;
  conversion.setParameterEx(BANQUE_MENU, 0.0f);
  EXPECT_EQ(conversion.selection().preset, 0);

  // The request serves one load: the next preset selection loads and clears it, so the second
  // write below leaves the count at 1.
  conversion.setLoadOnSelect(true);
  conversion.setParameterEx(INSTRUMENT_MENU, 0.0f);
  EXPECT_EQ(client.loads, 1);
  EXPECT_FALSE(conversion.loadOnSelect());
  conversion.setParameterEx(INSTRUMENT_MENU, 0.0f);
  EXPECT_EQ(client.loads, 1);
}

TEST_F(ConversionTest, ModWheelRoutingOnlyWhenNothingUsesWheelOrLfo) {
  // The answer 1 means the routing was made, with the values checked below. 2 and 3 mean it was
  // left alone; 3 comes straight after because the wheel, source 60, is now in use.
  EXPECT_EQ(conversion.ensureModWheelRouting(), 1);
  EXPECT_EQ(conversion.getParameter(IN_AM_LFO), 60.0f);
  EXPECT_EQ(conversion.getParameter(AMOUNT_AM_LFO), 0.5f);
  EXPECT_EQ(conversion.getParameter(DEPTH_VIBRATO), 1.0f);
  EXPECT_EQ(conversion.getParameter(SPEED_LFO), 0.5f);
  EXPECT_EQ(conversion.getParameter(DELAI_VIBRATO), 0.0f);
  EXPECT_EQ(engine.table()[70], 60);
  EXPECT_EQ(conversion.ensureModWheelRouting(), 3);

  // Taking the wheel off the LFO first makes the next answer depend on source 41 alone.
  conversion.setParameterEx(IN_AM_LFO, -2.0f);
  conversion.setParameterEx(IN_1_TRACKING, 41.0f);
  EXPECT_EQ(conversion.ensureModWheelRouting(), 2);
  conversion.setParameterEx(IN_1_TRACKING, 42.0f);  // the common square does not count
  EXPECT_EQ(conversion.ensureModWheelRouting(), 1);
  conversion.setParameterEx(IN_AM_LFO, 0.0f);
  conversion.setParameterEx(IN_1_TRACKING, -1.0f);
  EXPECT_EQ(conversion.ensureModWheelRouting(), 2);
}

TEST_F(ConversionTest, AnotherProgrammeIsOnlyStored) {
  ParamProgramme other = defaultProgramme();
  engine.clear();
  client.echoes.clear();
  // The static form works on the record it is given. The snap to 1/9 applies there too, as it is
  // part of storing a value, but no engine or client is involved.
  Conversion::setParameterEx(other, AMOUNT_FM1_FILTER, 0.4111f);
  Conversion::setParameterEx(other, RESONANCE_FILTER, 0.9f);
  EXPECT_NEAR(Conversion::getParameterEx(other, AMOUNT_FM1_FILTER), 0.41111f, 1e-6f);
  EXPECT_EQ(Conversion::getParameterEx(other, RESONANCE_FILTER), 0.9f);
  EXPECT_EQ(conversion.getParameter(RESONANCE_FILTER), 0.5f);
  EXPECT_TRUE(engine.messages().empty());
  EXPECT_TRUE(client.echoes.empty());
}

TEST_F(ConversionTest, ApplyProgrammeResendsEverythingInOrder) {
  conversion.applyProgramme();
  // The size is asserted first because the loop indexes by id. One echo per id, in ascending
  // order, means that no parameter is skipped or sent twice.
  ASSERT_EQ(client.echoes.size(), static_cast<size_t>(Parametres::kCount));
  for (int id = 0; id < Parametres::kCount; ++id) EXPECT_EQ(client.echoes[static_cast<size_t>(id)].id, id);
  EXPECT_EQ(engine.curves().size(), 4u);
  EXPECT_EQ(engine.codes().front(), kCodeOscillateur);
  EXPECT_EQ(engine.refusedConnections(), 0);
}

// With every cable moving from one source to another, each write sends at most what it asked the
// engine to have room for: a disconnection and a connection per cable of its module, and its
// messages.
TEST_F(ConversionTest, NoWriteSendsMoreThanTheRoomItAskedFor) {
  auto programmeWithCablesFrom = [](float source) {
    ParamProgramme p = defaultProgramme();
    for (int id = 0; id < Parametres::kCount; ++id) {
      // Everything but the cables gets 0.7, so that no level is zero: a gated cable would stay
      // unconnected under both programmes and would not move.
      Conversion::setParameterEx(p, id, Parametres::isCable(id) ? source : 0.7f);
    }
    return p;
  };
  const ParamProgramme first = programmeWithCablesFrom(0.0f);
  const ParamProgramme second = programmeWithCablesFrom(1.0f);
  for (int id = 0; id < Parametres::kCount; ++id) {
    // The first programme is applied, so the engine's table holds its sources. The second is only
    // stored, which sends nothing, so the one write after it finds every cable of its module
    // changed at once.
    conversion.replaceProgramme(first);
    conversion.applyProgramme();
    engine.clear();
    conversion.replaceProgramme(second);
    conversion.setParameterEx(id, Conversion::getParameterEx(second, id));
    EXPECT_LE(engine.mostPastRoom(), 0) << id;
  }
  // The filter's write is the largest: every one of its eight cables moves.
  conversion.replaceProgramme(first);
  conversion.applyProgramme();
  engine.clear();
  conversion.replaceProgramme(second);
  conversion.setParameterEx(TYPE_FILTER, 0.7f);
  // Eight cables, each with a disconnection and a connection, make 16; the three messages are the
  // filter's usual ones.
  EXPECT_EQ(engine.patches().size(), 16u);
  EXPECT_EQ(engine.messages().size(), 3u);
}

// While the engine has no room, writes are stored and gathered, nothing is sent and nobody waits;
// once it has room again, each parameter written is converted once, with the latest values.
TEST_F(ConversionTest, WritesWithoutRoomAreGatheredUntilTheEngineHasRoom) {
  engine.setRoom(false);
  for (int i = 0; i <= 100; ++i) {
    conversion.setParameterEx(VOLUME_GENERAL, static_cast<float>(i) / 100.0f);
    conversion.setParameterEx(RESONANCE_FILTER, static_cast<float>(100 - i) / 100.0f);
  }
  conversion.setParameterEx(IN_AUDIO1_FILTER, 12.0f);
  conversion.setParameterEx(AMOUNT_AUDIO1_FILTER, 1.0f);
  EXPECT_TRUE(engine.messages().empty());
  EXPECT_TRUE(engine.patches().empty());
  EXPECT_EQ(conversion.getParameter(VOLUME_GENERAL), 1.0f);
  // 101 rounds of two writes and the two single ones: 2 x 101 + 2 = 204. Echoes are not gathered,
  // unlike the engine's messages.
  EXPECT_EQ(client.echoes.size(), 204u);  // the editor hears every write at once

  // Flushing while there is still no room must neither send nor forget anything; the flush after
  // it shows that the writes were kept.
  conversion.flushPending();
  EXPECT_TRUE(engine.messages().empty());
  engine.setRoom(true);
  conversion.flushPending();
  const std::vector<int64_t> filter = {kCodeFiltre, kCodeNiveauxFiltre, kCodeNiveauxFiltre2};
  std::vector<int64_t> expected;
  // The order is not that of the writing: the volume was written first but comes third. Each of
  // the three filter parameters sends the filter's whole group, so 3 x 3 + 1 = 10 messages replace
  // 204 writes.
  for (int id : {RESONANCE_FILTER, AMOUNT_AUDIO1_FILTER, VOLUME_GENERAL, IN_AUDIO1_FILTER}) {
    if (id == VOLUME_GENERAL) {
      expected.push_back(kCodeAccordGeneral);
    } else {
      expected.insert(expected.end(), filter.begin(), filter.end());
    }
  }
  EXPECT_EQ(engine.codes(), expected);
  // The last round's values win: the resonance ended at 0 and the volume at 1, which is sent as
  // 20.
  EXPECT_FLOAT_EQ(engine.last(kCodeFiltre)->Filtre1, 0.0f);
  EXPECT_FLOAT_EQ(engine.last(kCodeAccordGeneral)->Valeur, 20.0f);
  EXPECT_EQ(engine.table()[18], 12);
  engine.clear();
  // A flush that succeeded leaves nothing pending, so a second one is silent.
  conversion.flushPending();
  EXPECT_TRUE(engine.messages().empty());
}

}  // namespace conversion_test
