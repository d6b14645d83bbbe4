/*
 * Checks that a float split into four integers by the encoder comes back with the same bits, that
 * those integers are positive and don't expose the raw bytes, and that decoding accepts extreme
 * integers.
 */
#include "plugin/Encoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace encoder_test {

// Takes and returns raw bits because a NaN never compares equal to itself as a float.
uint32_t roundTrip(uint32_t bits) {
  int a = 0, b = 0, c = 0, d = 0;
  Encoder::getInstance().encodeFloat(std::bit_cast<float>(bits), a, b, c, d);
  float back = 0.0f;
  Encoder::getInstance().decodeFloat(a, b, c, d, back);
  return std::bit_cast<uint32_t>(back);
}

TEST(EncoderTest, EveryBytePatternComesBackBitForBit) {
  // All values of each byte position, and random patterns (NaN payloads and denormals included).
  for (uint32_t byte = 0; byte < 256; ++byte) {
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t bits = (byte << shift) | 0x5A5A5A5Au;
      EXPECT_EQ(roundTrip(bits), bits);
    }
  }
  // The fixed seed repeats the same sequence on every run, so a failing pattern can be reproduced.
  std::mt19937 random(1234);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t bits = random();
    ASSERT_EQ(roundTrip(bits), bits);
  }
  EXPECT_EQ(roundTrip(std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN())),
            std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()));
}

TEST(EncoderTest, WrittenIntegersArePositiveAndDoNotShowTheBytes) {
  int a = 0, b = 0, c = 0, d = 0;
  Encoder::getInstance().encodeFloat(0.0f, a, b, c, d);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_GT(c, 0);
  EXPECT_GT(d, 0);
  int a2 = 0, b2 = 0, c2 = 0, d2 = 0;
  Encoder::getInstance().encodeFloat(0.5f, a2, b2, c2, d2);  // 0x3F000000
  // 0.0f and 0.5f differ only in their top byte, 0x00 against 0x3F: the first integer must not
  // change, the last must grow.
  EXPECT_EQ(a2, a);
  EXPECT_NE(d2, 0x3F);
  EXPECT_GT(d2, d);
}

TEST(EncoderTest, AnyIntegersDecodeWithoutFault) {
  const int extremes[] = {std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max()};
  for (int a : extremes) {
    for (int d : extremes) {
      float value = 1.0f;
      // Only returning matters here; the decoded value is left unchecked.
      Encoder::getInstance().decodeFloat(a, 7, d, 9, value);
      (void)value;
    }
  }
  EXPECT_EQ(&Encoder::getInstance(), &Encoder::getInstance());
}

}  // namespace encoder_test
