#include "plugin/Encoder.h"

#include <bit>
#include <cstddef>

namespace {

constexpr int kBitsPerByte = 8;
constexpr uint32_t kByteMask = 0xFF;

}  // namespace

Encoder& Encoder::getInstance() {
  // Static storage: nothing to free when the plug-in is unloaded, and with no state and nothing
  // to destroy it stays usable from other static destructors.
  static constinit Encoder instance;
  return instance;
}

void Encoder::encodeFloat(float value, int& a, int& b, int& c, int& d) const {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  std::array<int, kByteCount> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<int32_t>((bits >> (kBitsPerByte * i)) & kByteMask);
    out[i] = byte * kPositions[i].multiplier + kPositions[i].addend;
  }
  a = out[0];
  b = out[1];
  c = out[2];
  d = out[3];
}

void Encoder::decodeFloat(int a, int b, int c, int d, float& value) const {
  const std::array<int, kByteCount> in{a, b, c, d};
  uint32_t bits = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Position& position = kPositions[i];
    const int64_t byte = in[i] / position.multiplier - position.addend / position.multiplier;
    bits |= static_cast<uint32_t>(byte) << (kBitsPerByte * i);
  }
  value = std::bit_cast<float>(bits);
}
