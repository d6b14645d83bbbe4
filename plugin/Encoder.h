#pragma once
// The value scrambler of the patch text: a float's four bytes written as four integers, each
// byte position with a multiplier and an addend of its own, so that a few parameters of a preset
// file do not read as plain numbers. Stateless; one process-wide instance.

#include <array>
#include <cstdint>

class Encoder {
 public:
  static constexpr int kByteCount = 4;

  static Encoder& getInstance();

  void encodeFloat(float value, int& a, int& b, int& c, int& d) const;
  // Any four integers give a float; a decoded byte beyond 0..255 is combined as it is.
  void decodeFloat(int a, int b, int c, int d, float& value) const;

 private:
  struct Position {
    int32_t multiplier;
    int32_t addend;
  };
  // Changing a pair makes every file written with the old one read back wrong.
  static constexpr std::array<Position, kByteCount> kPositions{{{37, 1021}, {53, 2011}, {41, 3001}, {29, 4007}}};

  Encoder() = default;
};
