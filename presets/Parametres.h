#pragma once
// The parameter set of the instrument: ids 0..264, each a 32-bit float stored in one word of the
// programme record (the curve ids keep their 255 points in the record instead), with its name in
// the patch text, its kind and its value in the default programme. Ids from 265 up are settings of
// the editor that are never stored.

#include <cstdint>
#include <optional>
#include <string_view>

#include "presets/ParamIds.h"

enum class ParameterKind : uint8_t {
  Knob,      // 0..1
  Switch,    // 0..1, on from 0.5
  ThreeWay,  // 0..1, split at 1/3 and 2/3
  FiveWay,   // 0..1, split at 0.2, 0.4, 0.6 and 0.8
  Cable,     // output id, -1 (default source) or -2 (default bypassed)
  Voices,    // voice count minus 1
  Selector,  // fraction of a count
  Curve,     // no value: the tracking curve is the stored data
  Channel,   // MIDI receive channel 0..16
};

// Where a switch turns on, and where a three-way switch's positions meet.
inline constexpr float kSwitchOn = 0.5f;
inline constexpr float kLowerThird = 1.0f / 3.0f;
inline constexpr float kUpperThird = 2.0f / 3.0f;

struct ParameterInfo {
  const char* name;  // nullptr for the few parameters without a patch-text name
  int16_t word;      // 32-bit word of the programme record; kNoWord for the curves
  ParameterKind kind;
  bool hasDefault;   // false: the default programme leaves the word as it was
  float defaultValue;

  static constexpr int16_t kNoWord = -1;
};

class Parametres {
 public:
  static constexpr int kCount = ParamId::MIDI_CHANNEL + 1;          // stored ids 0..264
  static constexpr int kLastHostVisible = ParamId::TUNE_GENERAL;   // the host's automatable parameters
  static constexpr int kFirstCable = ParamId::IN_FM1_OSC1;
  static constexpr int kLastCable = ParamId::IN_LATCH_KEYBOARD;
  static constexpr int kFirstCurve = ParamId::COURBE1_TRACKING;
  static constexpr int kCurveCount = 4;

  // A cable's value when it names no output: the input's default source, or none at all.
  static constexpr int kCableDefaultSource = -1;
  static constexpr int kCableBypass = -2;

  // The MIDI receive channel: every channel, or one of 1..16.
  static constexpr int kMidiChannelAll = 0;
  static constexpr int kMidiChannelLast = 16;

  static bool isValidId(int id) { return id >= 0 && id < kCount; }
  // What a write of `value` to `id` may store: none for a value that is no finite number (the
  // parameter keeps the value it has); otherwise the value inside the id's own range: 0..1 for the
  // fractions, -2..62 for a cable, 0..31 for the voice count minus one, and a MIDI channel outside
  // 0..16 is every channel. The curves and the ids past 264 take any finite value.
  static std::optional<float> legalValue(int id, float value);
  // The table row of a valid id.
  static const ParameterInfo& info(int id);
  // The id whose patch-text name is `name`, if any.
  static std::optional<int> findByName(std::string_view name);
  static bool isCable(int id) { return isValidId(id) && info(id).kind == ParameterKind::Cable; }
  // Whether a MIDI controller may be assigned: the knobs and switches, none of the cables after them.
  static bool TestParametreMidi(int id) { return id < kFirstCable; }
};
