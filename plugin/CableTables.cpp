#include "plugin/CableTables.h"

#include "engine/CKorvana.h"

// A cable parameter's legal values end at the engine's last output.
static_assert(CableTables::kOutputCount == CKorvana::kNbSorties);

namespace {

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

constexpr int64_t kKeyboardTrigger = 56;
constexpr int64_t kKeyboardGate = 57;
constexpr std::array<int64_t, 3> kSyncOutputs{4, 9, 14};
constexpr std::array<int64_t, 3> kSyncInputs{5, 11, 17};

constexpr std::array<CableInfo, CableTables::kCableCount> kCables{{
    {178, 0, 3},
    {179, 1, 4},
    {180, 2, 5},
    {181, 3, 6},
    {182, 4, 7},
    {183, 6, 11},
    {184, 7, 12},
    {185, 8, 13},
    {186, 9, 14},
    {187, 10, 15},
    {188, 12, 19},
    {189, 13, 20},
    {190, 14, 21},
    {191, 15, 22},
    {192, 16, 23},
    {193, 18, 28},
    {194, 19, 29},
    {195, 20, 30},
    {196, 21, 31},
    {197, 22, 32},
    {198, 23, 33},
    {199, 24, 34},
    {200, 25, 35},
    {201, 26, CableTables::kNoLevel},
    {202, 27, CableTables::kNoLevel},
    {203, 28, 42},
    {204, 29, 43},
    {205, 30, 44},
    {206, 31, 45},
    {209, 33, 46},
    {210, 34, 47},
    {211, 35, CableTables::kNoLevel},
    {212, 36, CableTables::kNoLevel},
    {213, 32, CableTables::kNoLevel},
    {214, 38, CableTables::kNoLevel},
    {215, 39, 51},
    {216, 40, 52},
    {217, 41, 53},
    {218, 42, 56},
    {219, 43, CableTables::kNoLevel},
    {220, 44, CableTables::kNoLevel},
    {221, 45, CableTables::kNoLevel},
    {222, 46, CableTables::kNoLevel},
    {223, 47, CableTables::kNoLevel},
    {224, 48, CableTables::kNoLevel},
    {225, 49, CableTables::kNoLevel},
    {226, 50, CableTables::kNoLevel},
    {227, 51, CableTables::kNoLevel},
    {228, 52, CableTables::kNoLevel},
    {229, 53, CableTables::kNoLevel},
    {230, 54, CableTables::kNoLevel},
    {231, 71, CableTables::kNoLevel},
    {232, 72, CableTables::kNoLevel},
    {233, 73, CableTables::kNoLevel},
    {234, 74, CableTables::kNoLevel},
    {235, 55, CableTables::kNoLevel},
    {236, 56, CableTables::kNoLevel},
    {237, 57, CableTables::kNoLevel},
    {238, 58, CableTables::kNoLevel},
    {239, 37, 83},
    {240, 70, CableTables::kNoLevel},
    {241, 59, CableTables::kNoLevel},
    {242, 60, CableTables::kNoLevel},
    {243, 61, CableTables::kNoLevel},
    {244, 62, CableTables::kNoLevel},
    {245, 63, CableTables::kNoLevel},
    {246, 64, CableTables::kNoLevel},
    {247, 65, CableTables::kNoLevel},
    {248, 66, CableTables::kNoLevel},
    {249, 67, CableTables::kNoLevel},
    {250, 68, CableTables::kNoLevel},
    {251, 75, CableTables::kNoLevel},
    {252, 76, CableTables::kNoLevel},
}};

constexpr std::array<int64_t, CableTables::kInputCount> kConnectionsDefaut{
    54, 29, 16, 5, -1, -1, 54, 29, 16, 3, 27, -1, 54, 27, 16, 5,
    5, -1, 26, 3, 8, 11, 27, 55, 16, 5, 57, 57, 15, 26, 17, 16,
    -1, 15, 18, -1, -1, 39, -1, 24, 1, 5, 27, -1, -1, -1, 28, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 54, 44, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
};

}  // namespace

const char* CableTables::outputName(int64_t output) {
  if (output < 0 || output >= kOutputCount) return kNoName;
  const char* name = kOutputNames[static_cast<size_t>(output)];
  return name != nullptr ? name : kNoName;
}

int64_t CableTables::outputByName(std::string_view text) {
  for (int64_t output = 0; output < kOutputCount; ++output) {
    const char* name = kOutputNames[static_cast<size_t>(output)];
    if (name != nullptr && text == name) return output;
  }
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

std::optional<CableInfo> CableTables::cable(int id) {
  for (const CableInfo& row : kCables) {
    if (row.cableId == id) return row;
  }
  return std::nullopt;
}

const std::array<CableInfo, CableTables::kCableCount>& CableTables::cables() { return kCables; }

const std::array<int64_t, CableTables::kInputCount>& CableTables::connectionsDefaut() {
  return kConnectionsDefaut;
}
