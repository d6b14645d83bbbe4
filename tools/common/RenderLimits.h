#pragma once
// Limits shared by the tools that render audio: a render never lasts more than an hour, whatever
// sets its length (an option, the last note, MIDI event or script line), and runs at a sample rate
// the engine renders at: every rate the plug-in accepts.

#include <cstdint>

#include "engine/CKorvana.h"

struct RenderLimits {
  static constexpr double kMaxSeconds = 3600.0;
  static constexpr auto kMinRate = static_cast<int64_t>(CKorvana::kFreqEchMin);
  static constexpr auto kMaxRate = static_cast<int64_t>(CKorvana::kFreqEchMax);
};
