#pragma once
// Decoding of the chunk a host hands back: the programme record as the writing machine stored it,
// possibly of the other byte order, possibly shorter than a whole record. Nothing here touches the
// live programme; the caller commits a decoded record only when decoding succeeded.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "presets/ParamProgramme.h"

class ProgrammeChunk {
 public:
  static constexpr size_t kSize = sizeof(ParamProgramme);
  static constexpr size_t kMinimumSize = 256;

  enum class Order { Keep, Swap, Undecided };

  // A marker value is plausible when it is 0.0 exactly or lies in 1e-30..1.0.
  static bool isPlausible(float value);
  // The verdict of one marker word: swap when only its byte-reversed value is plausible.
  static Order shouldSwapChunk(uint32_t markerBits);
  // The first marker (among those inside `coveredBytes`) whose two readings disagree decides.
  static Order decideOrder(const ParamProgramme& chunk, size_t coveredBytes);
  static uint32_t swapFloat(uint32_t word);
  // Reverses the version word, the parameter and curve words and the MIDI channel word, as far as
  // they lie inside `coveredBytes`; the rest came from the defaults and is already in our order.
  static void swapChunk(ParamProgramme& chunk, size_t coveredBytes = kSize);

  // `defaults` with the first min(size, kSize) bytes of `data` over it, in our byte order; none
  // when the chunk is shorter than kMinimumSize or its version is not 1.0.
  static std::optional<ParamProgramme> decode(const void* data, size_t size, const ParamProgramme& defaults);
};
