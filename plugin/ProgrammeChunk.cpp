/*
 * Turns a saved block of bytes into a programme, reversing its words when their values show the
 * opposite byte order. The bytes are laid over a copy of the defaults, marker words settle the
 * order, and the version is compared last, because it is readable only after any swap.
 */
#include "plugin/ProgrammeChunk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr float kSmallestPlausible = 1e-30f;
constexpr float kLargestPlausible = 1.0f;
constexpr int kLastSwappedParameterWord = 1288;  // the last point of the last curve

// VOLUME_GENERAL, TUNE_GENERAL and the six envelope knobs: values that always lie in 0..1.
constexpr std::array<int, 8> kMarkerWords{265, 266, 75, 76, 77, 78, 79, 80};

// The word must lie wholly inside the copied bytes: word 75 needs 76 * kWordBytes of them.
bool covers(size_t coveredBytes, int word) {
  return static_cast<size_t>(word + 1) * ParamProgramme::kWordBytes <= coveredBytes;
}

}  // namespace

// Negative values and NaN fail both comparisons, so they count as implausible.
bool ProgrammeChunk::isPlausible(float value) {
  return value == 0.0f || (value >= kSmallestPlausible && value <= kLargestPlausible);
}

uint32_t ProgrammeChunk::swapFloat(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

// 0.5f is 0x3F000000; reversed, 0x0000003F is a denormal far below 1e-30, so the verdict is Keep.
// Zero reads the same both ways and stays Undecided.
ProgrammeChunk::Order ProgrammeChunk::shouldSwapChunk(uint32_t markerBits) {
  const bool asStored = isPlausible(std::bit_cast<float>(markerBits));
  const bool reversed = isPlausible(std::bit_cast<float>(swapFloat(markerBits)));
  if (asStored == reversed) return Order::Undecided;
  return reversed ? Order::Swap : Order::Keep;
}

ProgrammeChunk::Order ProgrammeChunk::decideOrder(const ParamProgramme& chunk, size_t coveredBytes) {
  for (int word : kMarkerWords) {
    // An uncovered word still holds a default in native order and would vote Keep whatever the
    // block's order.
    if (!covers(coveredBytes, word)) continue;
    const Order verdict = shouldSwapChunk(chunk.bits(word));
    if (verdict != Order::Undecided) return verdict;
  }
  return Order::Undecided;
}

void ProgrammeChunk::swapChunk(ParamProgramme& chunk, size_t coveredBytes) {
  auto swapWord = [&](int word) {
    // Defaults past the copied bytes are already in native order and must not be reversed.
    if (covers(coveredBytes, word)) chunk.setBits(word, swapFloat(chunk.bits(word)));
  };
  swapWord(ParamProgramme::kVersionWord);
  for (int word = ParamProgramme::kFirstParameterWord; word <= kLastSwappedParameterWord; ++word) swapWord(word);
  swapWord(ParamProgramme::kMidiChannelWord);
}

std::optional<ParamProgramme> ProgrammeChunk::decode(const void* data, size_t size, const ParamProgramme& defaults) {
  if (data == nullptr || size < kMinimumSize) return std::nullopt;
  ParamProgramme chunk = defaults;
  // A longer block is cut at kSize; a shorter one keeps the defaults in its tail.
  const size_t covered = std::min(size, kSize);
  std::memcpy(&chunk, data, covered);
  if (decideOrder(chunk, covered) == Order::Swap) swapChunk(chunk, covered);
  if (chunk.version != ParamProgramme::kVersion) return std::nullopt;
  return chunk;
}
