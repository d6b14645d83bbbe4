/*
 * Holds the fixed wiring data of the patch: output names, the engine input and level knob behind a
 * cable parameter, and the source an input falls back to. Output ids are positions in the name
 * list and input ids are positions in the default list, so the tables refer to one another by
 * plain numbers and have to change together. The lookups are linear searches or checked indexing
 * over constants; they change nothing, need no order of calls and report a miss by a special
 * value.
 */
#include "plugin/CableTables.h"

#include "engine/CKorvana.h"
#include "presets/ParamIds.h"

// A cable parameter's legal values end at the engine's last output.
static_assert(CableTables::kOutputCount == CKorvana::kNbSorties);

namespace {

// The position is the output id, so an entry inserted in the middle would shift the ids that cable
// values, kConnectionsDefaut and the constants below rely on. The empty places 4, 9 and 14 are the
// sync outputs: they have no name to show and cannot be found by text. outputByName compares with
// these strings exactly, so a changed spelling stops matching texts written with the old one.
constexpr std::array<const char*, CableTables::kOutputCount> kOutputNames{
    "OUTPUT_SINE_OSC1",  // 0
    "OUTPUT_SAW_OSC1",  // 1
    "OUTPUT_TRIANGLE_OSC1",  // 2
    "OUTPUT_SQUARE_OSC1",  // 3
    nullptr,  // 4
    "OUTPUT_SINE_OSC2",  // 5
    "OUTPUT_SAW_OSC2",  // 6
    "OUTPUT_TRIANGLE_OSC2",  // 7
    "OUTPUT_SQUARE_OSC2",  // 8
    nullptr,  // 9
    "OUTPUT_SINE_OSC3",  // 10
    "OUTPUT_SAW_OSC3",  // 11
    "OUTPUT_TRIANGLE_OSC3",  // 12
    "OUTPUT_SQUARE_OSC3",  // 13
    nullptr,  // 14
    "OUTPUT_FILTER",  // 15
    "OUTPUT_ENVELOPPE1",  // 16
    "OUTPUT_ENVELOPPE2",  // 17
    "OUTPUT_VCA",  // 18
    "OUTPUT_MIXER_LEFT",  // 19
    "OUTPUT_MIXER_RIGHT",  // 20
    "OUTPUT_RIGHT",  // 21
    "OUTPUT_LEFT",  // 22
    "OUTPUT_REVERB",  // 23
    "OUTPUT_EXTERNAL_AUDIO",  // 24
    "OUTPUT_ENV_FOLLOW",  // 25
    "OUTPUT_RINGMOD",  // 26
    "OUTPUT_NOISE",  // 27
    "OUTPUT_CLOCK_SAMPLE_HOLD",  // 28
    "OUTPUT_SAMPLE_HOLD",  // 29
    "OUTPUT_ELECT_SWITCH",  // 30
    "OUTPUT_1_2_VOLTAGE_PROCESSOR",  // 31
    "OUTPUT_3_4_VOLTAGE_PROCESSOR",  // 32
    "OUTPUT_5_6_VOLTAGE_PROCESSOR",  // 33
    "OUTPUT_7_VOLTAGE_PROCESSOR",  // 34
    "OUTPUT_1_TRACKING",  // 35
    "OUTPUT_2_TRACKING",  // 36
    "OUTPUT_3_TRACKING",  // 37
    "OUTPUT_4_TRACKING",  // 38
    "OUTPUT_SINE_LFO",  // 39
    "OUTPUT_SAW_LFO",  // 40
    "OUTPUT_SQUARE_LFO",  // 41
    "OUTPUT_SQUARE_MONO_LFO",  // 42
    "OUTPUT_TRIANGLE_LFO",  // 43
    "OUTPUT_GATE_BUS1_SEQUENCER",  // 44
    "OUTPUT_GATE_BUS2_SEQUENCER",  // 45
    "OUTPUT_GATE_BUS3_SEQUENCER",  // 46
    "OUTPUT_CLOCK_GATE_SEQUENCER",  // 47
    "OUTPUT_CLOCK_SEQUENCER",  // 48
    "OUTPUT_POSITION1_SEQUENCER",  // 49
    "OUTPUT_QUANTIZED_A_SEQUENCER",  // 50
    "OUTPUT_QUANTIZED_B_SEQUENCER",  // 51
    "OUTPUT_A_SEQUENCER",  // 52
    "OUTPUT_B_SEQUENCER",  // 53
    "OUTPUT_KEYBOARD_VOLTAGE1",  // 54
    "OUTPUT_KEYBOARD_VOLTAGE4",  // 55
    "OUTPUT_KEYBOARD_TRIGG",  // 56
    "OUTPUT_KEYBOARD_GATE",  // 57
    "OUTPUT_VELOCITE",  // 58
    "OUTPUT_AFTERTOUCH",  // 59
    "OUTPUT_MOLETTE",  // 60
    "OUTPUT_PITCHBEND",  // 61
    "OUTPUT_FOOT_SWITCH",  // 62
};

// These two repeat positions of kOutputNames for the short spellings in outputByName, and have to
// follow if that list is renumbered.
constexpr int64_t kKeyboardTrigger = 56;
constexpr int64_t kKeyboardGate = 57;
// The same three ids are the nullptr places in kOutputNames.
constexpr std::array<int64_t, 3> kSyncOutputs{4, 9, 14};
// No row of kCables leads to these inputs, so a cable parameter cannot reach them through its own
// row. CableConnexions drives input 5 from a switch instead.
constexpr std::array<int64_t, 3> kSyncInputs{5, 11, 17};

// A row gives the cable parameter, its engine input and the knob that sets its level, or kNoLevel
// when it has none. Rows do not follow the input numbers: IN_PAN_MIXER is input 32 but stands
// after input 36, and the voltage processors' AM inputs jump to 71. Search by cableId, and do not
// use a row's position as an input number. Input 69 has no row either;
// CableConnexions::keyboardRepeat drives it.
constexpr std::array<CableInfo, CableTables::kCableCount> kCables{{
    {ParamId::IN_FM1_OSC1, 0, ParamId::AMOUNT_FM1_OSC1},
    {ParamId::IN_FM2_OSC1, 1, ParamId::AMOUNT_FM2_OSC1},
    {ParamId::IN_FM3_OSC1, 2, ParamId::AMOUNT_FM3_OSC1},
    {ParamId::IN_FM4_OSC1, 3, ParamId::AMOUNT_FM4_OSC1},
    {ParamId::IN_PWM_OSC1, 4, ParamId::AMOUNT_PWM_OSC1},
    {ParamId::IN_FM1_OSC2, 6, ParamId::AMOUNT_FM1_OSC2},
    {ParamId::IN_FM2_OSC2, 7, ParamId::AMOUNT_FM2_OSC2},
    {ParamId::IN_FM3_OSC2, 8, ParamId::AMOUNT_FM3_OSC2},
    {ParamId::IN_FM4_OSC2, 9, ParamId::AMOUNT_FM4_OSC2},
    {ParamId::IN_PWM_OSC2, 10, ParamId::AMOUNT_PWM_OSC2},
    {ParamId::IN_FM1_OSC3, 12, ParamId::AMOUNT_FM1_OSC3},
    {ParamId::IN_FM2_OSC3, 13, ParamId::AMOUNT_FM2_OSC3},
    {ParamId::IN_FM3_OSC3, 14, ParamId::AMOUNT_FM3_OSC3},
    {ParamId::IN_FM4_OSC3, 15, ParamId::AMOUNT_FM4_OSC3},
    {ParamId::IN_PWM_OSC3, 16, ParamId::AMOUNT_PWM_OSC3},
    {ParamId::IN_AUDIO1_FILTER, 18, ParamId::AMOUNT_AUDIO1_FILTER},
    {ParamId::IN_AUDIO2_FILTER, 19, ParamId::AMOUNT_AUDIO2_FILTER},
    {ParamId::IN_AUDIO3_FILTER, 20, ParamId::AMOUNT_AUDIO3_FILTER},
    {ParamId::IN_AUDIO4_FILTER, 21, ParamId::AMOUNT_AUDIO4_FILTER},
    {ParamId::IN_AUDIO5_FILTER, 22, ParamId::AMOUNT_AUDIO5_FILTER},
    {ParamId::IN_FM1_FILTER, 23, ParamId::AMOUNT_FM1_FILTER},
    {ParamId::IN_FM2_FILTER, 24, ParamId::AMOUNT_FM2_FILTER},
    {ParamId::IN_FM3_FILTER, 25, ParamId::AMOUNT_FM3_FILTER},
    {ParamId::IN_TRIGG_ENVELOPPE_ADSR, 26, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_ENVELOPPE_ALL, 27, CableTables::kNoLevel},
    {ParamId::IN_AUDIO1_VCA, 28, ParamId::AMOUNT_AUDIO1_VCA},
    {ParamId::IN_AUDIO2_VCA, 29, ParamId::AMOUNT_AUDIO2_VCA},
    {ParamId::IN_AM_LIN_VCA, 30, ParamId::AMOUNT_AM_LIN_VCA},
    {ParamId::IN_AM_EXP_VCA, 31, ParamId::AMOUNT_AM_EXP_VCA},
    {ParamId::IN_AUDIO1_MIXER, 33, ParamId::AMOUNT_AUDIO1_MIXER},
    {ParamId::IN_AUDIO2_MIXER, 34, ParamId::AMOUNT_AUDIO2_MIXER},
    {ParamId::IN_LEFT_MIXER, 35, CableTables::kNoLevel},
    {ParamId::IN_RIGHT_MIXER, 36, CableTables::kNoLevel},
    {ParamId::IN_PAN_MIXER, 32, CableTables::kNoLevel},
    {ParamId::IN_AUDIO_REVERB, 38, CableTables::kNoLevel},
    {ParamId::IN_AUDIO_ENV_FOLLOW, 39, ParamId::AMOUNT_AUDIO_ENV_FOLLOW},
    {ParamId::IN_AUDIO1_RINGMOD, 40, ParamId::AMOUNT_AUDIO1_RINGMOD},
    {ParamId::IN_AUDIO2_RINGMOD, 41, ParamId::AMOUNT_AUDIO2_RINGMOD},
    {ParamId::IN_AUDIO_SAMPLE_HOLD, 42, ParamId::LEVEL_SAMPLE_HOLD},
    {ParamId::IN_CLOCK_SAMPLE_HOLD, 43, CableTables::kNoLevel},
    {ParamId::IN_A_ELECT_SWITCH, 44, CableTables::kNoLevel},
    {ParamId::IN_B_ELECT_SWITCH, 45, CableTables::kNoLevel},
    {ParamId::IN_CLK_ELECT_SWITCH, 46, CableTables::kNoLevel},
    {ParamId::IN_1_VOLTAGE_PROCESSOR, 47, CableTables::kNoLevel},
    {ParamId::IN_2_VOLTAGE_PROCESSOR, 48, CableTables::kNoLevel},
    {ParamId::IN_3_VOLTAGE_PROCESSOR, 49, CableTables::kNoLevel},
    {ParamId::IN_4_VOLTAGE_PROCESSOR, 50, CableTables::kNoLevel},
    {ParamId::IN_5_VOLTAGE_PROCESSOR, 51, CableTables::kNoLevel},
    {ParamId::IN_6_VOLTAGE_PROCESSOR, 52, CableTables::kNoLevel},
    {ParamId::IN_7_VOLTAGE_PROCESSOR, 53, CableTables::kNoLevel},
    {ParamId::IN_8_VOLTAGE_PROCESSOR, 54, CableTables::kNoLevel},
    {ParamId::IN_AM_1_VOLTAGE_PROCESSOR, 71, CableTables::kNoLevel},
    {ParamId::IN_AM_3_VOLTAGE_PROCESSOR, 72, CableTables::kNoLevel},
    {ParamId::IN_AM_5_VOLTAGE_PROCESSOR, 73, CableTables::kNoLevel},
    {ParamId::IN_AM_7_VOLTAGE_PROCESSOR, 74, CableTables::kNoLevel},
    {ParamId::IN_1_TRACKING, 55, CableTables::kNoLevel},
    {ParamId::IN_2_TRACKING, 56, CableTables::kNoLevel},
    {ParamId::IN_3_TRACKING, 57, CableTables::kNoLevel},
    {ParamId::IN_4_TRACKING, 58, CableTables::kNoLevel},
    {ParamId::IN_EXTERNE_VIBRATO, 37, ParamId::DEPTH_VIBRATO},
    {ParamId::IN_AM_LFO, 70, CableTables::kNoLevel},
    {ParamId::IN_KEYBOARD_SEQUENCEUR, 59, CableTables::kNoLevel},
    {ParamId::IN_CLOCK_FM_SEQUENCEUR, 60, CableTables::kNoLevel},
    {ParamId::IN_CLOCK_PWM_SEQUENCEUR, 61, CableTables::kNoLevel},
    {ParamId::IN_A_SEQUENCEUR, 62, CableTables::kNoLevel},
    {ParamId::IN_B_SEQUENCEUR, 63, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_ON_SEQUENCEUR, 64, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_OFF_SEQUENCEUR, 65, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_ON_OFF_SEQUENCEUR, 66, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_STEP_SEQUENCEUR, 67, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_RESET_SEQUENCEUR, 68, CableTables::kNoLevel},
    {ParamId::IN_TRIGG_PORTAMENTO, 75, CableTables::kNoLevel},
    {ParamId::IN_LATCH_KEYBOARD, 76, CableTables::kNoLevel},
}};

// Indexed by engine input; the entry is the output connected by default, or -1 for none. Entry 28,
// the first VCA audio input, holds 15, the filter output, and entry 37, the external vibrato
// input, holds 39, the LFO sine. The sync inputs 5, 11 and 17 all hold -1, so no oscillator is
// synchronised by default.
constexpr std::array<int64_t, CableTables::kInputCount> kConnectionsDefaut{
    54, 29, 16, 5, -1, -1, 54, 29, 16, 3, 27, -1, 54, 27, 16, 5,
    5, -1, 26, 3, 8, 11, 27, 55, 16, 5, 57, 57, 15, 26, 17, 16,
    -1, 15, 18, -1, -1, 39, -1, 24, 1, 5, 27, -1, -1, -1, 28, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 54, 44, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
};

}  // namespace

const char* CableTables::outputName(int64_t output) {
  // The range is checked before the cast to size_t, where a negative id would become a huge index.
  // Ids out of range and the nameless sync outputs both give kNoName, so a caller cannot tell them
  // apart by the result.
  if (output < 0 || output >= kOutputCount) return kNoName;
  const char* name = kOutputNames[static_cast<size_t>(output)];
  return name != nullptr ? name : kNoName;
}

int64_t CableTables::outputByName(std::string_view text) {
  for (int64_t output = 0; output < kOutputCount; ++output) {
    const char* name = kOutputNames[static_cast<size_t>(output)];
    // The null test has to come first: comparing a string_view with a null pointer is undefined,
    // and the list has null places.
    if (name != nullptr && text == name) return output;
  }
  // Two shorter spellings are accepted on reading as well. outputName gives the long form back, so
  // OUTPUT_KEYB_GATE becomes 57 and then OUTPUT_KEYBOARD_GATE.
  if (text == "OUTPUT_KEYB_GATE") return kKeyboardGate;
  if (text == "OUTPUT_KEYB_TRIGG") return kKeyboardTrigger;
  return kNone;
}

bool CableTables::isSyncOutput(int64_t output) {
  for (int64_t sync : kSyncOutputs) {
    if (output == sync) return true;
  }
  return false;
}

bool CableTables::isSyncInput(int64_t input) {
  for (int64_t sync : kSyncInputs) {
    if (input == sync) return true;
  }
  return false;
}

// Returns a copy of the row. An id that is not a cable parameter gives nullopt, so test the result
// before using it.
std::optional<CableInfo> CableTables::cable(int id) {
  for (const CableInfo& row : kCables) {
    if (row.cableId == id) return row;
  }
  return std::nullopt;
}

// The reference is to a constant with static storage, so it stays valid for the life of the
// program.
const std::array<CableInfo, CableTables::kCableCount>& CableTables::cables() { return kCables; }

// Index the result with an engine input number, not with a cable parameter id; cable() gives the
// one for the other.
const std::array<int64_t, CableTables::kInputCount>& CableTables::connectionsDefaut() {
  return kConnectionsDefaut;
}
