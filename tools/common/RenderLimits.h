#pragma once
// Limits shared by the tools that render audio: a render never lasts more than an hour, whatever
// sets its length (an option, the last note, MIDI event or script line), and runs at a sample rate
// the engine and WAV readers handle.

#include <cstdint>

struct RenderLimits {
  static constexpr double kMaxSeconds = 3600.0;
  static constexpr int64_t kMinRate = 8000;
  static constexpr int64_t kMaxRate = 384000;
};
