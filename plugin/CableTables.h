#pragma once
// The vocabulary of patching: the engine's outputs with their patch-text names, the engine input
// behind every cable parameter with the knob that gates it, and the default (normalled) source of
// every engine input.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

struct CableInfo {
  int16_t cableId;      // parameter id 178..252 (207 and 208 excepted)
  int16_t engineInput;  // engine input id 0..76
  int16_t levelId;      // knob whose value 0.0 keeps the input unconnected; kNoLevel when none
};

class CableTables {
 public:
  static constexpr int64_t kOutputCount = 63;
  static constexpr int64_t kInputCount = 77;
  static constexpr int kCableCount = 73;
  static constexpr int16_t kNoLevel = -1;
  static constexpr int64_t kNone = -1;
  static constexpr const char* kNoName = "None";

  // Patch-text name of an output; "None" for the sync outputs and ids outside 0..62.
  static const char* outputName(int64_t output);
  // The output named `text` (also the short keyboard gate and trigger names); -1 when unknown.
  static int64_t outputByName(std::string_view text);
  // The oscillators' sync signals feed only the sync inputs, never an ordinary one.
  static bool isSyncOutput(int64_t output);
  static bool isSyncInput(int64_t input);

  // The cable row of a cable parameter, none for any other id.
  static std::optional<CableInfo> cable(int id);
  // Engine input of a cable parameter; -1 for every other id.
  static int64_t engineInput(int id) {
    const auto row = cable(id);
    return row ? row->engineInput : kNone;
  }
  static const std::array<CableInfo, kCableCount>& cables();

  // connectionsDefaut: the output feeding each engine input while its cable parameter holds -1.
  static const std::array<int64_t, kInputCount>& connectionsDefaut();
  static int64_t defaultSource(int64_t input) {
    return input >= 0 && input < kInputCount ? connectionsDefaut()[static_cast<size_t>(input)] : kNone;
  }
};
