#pragma once
// A bank file, sub-bank and preset (what a load request asked for, or the preset that plays), kept
// in one atomic word so the audio thread can store and read it without a lock and the three always
// go together.

#include <atomic>
#include <cstdint>

class RequestedSelection {
 public:
  struct Indices {
    int64_t file = 0;
    int64_t subBank = 0;
    int64_t preset = 0;
    bool operator==(const Indices&) const = default;
  };

  void store(const Indices& indices) { word_.store(pack(indices)); }
  Indices load() const { return unpack(word_.load()); }

 private:
  // 21 bits an index: far more entries than a library holds. A negative index (nothing chosen)
  // is kept as it wraps within its field and comes back negative.
  static constexpr int kBits = 21;
  static constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;

  static uint64_t field(int64_t index, int shift) { return (static_cast<uint64_t>(index) & kMask) << shift; }
  static int64_t index(uint64_t word, int shift) {
    const auto bits = static_cast<int64_t>((word >> shift) & kMask);
    return bits >= (int64_t{1} << (kBits - 1)) ? bits - (int64_t{1} << kBits) : bits;
  }
  static uint64_t pack(const Indices& i) { return field(i.file, 0) | field(i.subBank, kBits) | field(i.preset, 2 * kBits); }
  static Indices unpack(uint64_t word) { return {index(word, 0), index(word, kBits), index(word, 2 * kBits)}; }

  std::atomic<uint64_t> word_{0};
};
