// The numbers of stored files: what a token that starts with a number, with none, or with one out
// of range reads as.
#include "presets/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace leading_number_test {

TEST(LeadingNumber, FloatsReadTheLongestLeadingNumberAndOverflowToNaN) {
  struct Case {
    std::string text;
    float value;  // NaN: out of range
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"5.000000e-01", 0.5f},   {"+2.5e-1", 0.25f},      {"-3", -3.0f},          {"1.5junk", 1.5f},
      {"12,5", 12.0f},          {"junk", 0.0f},          {"", 0.0f},             {".", 0.0f},
      {"3.402823e+38", 3.402823e38f},                     {"1e-50", 0.0f},        {"1e39", nan},
      {"-1e39", nan},           {"1e999", nan},          {"nan", nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const float value = LeadingNumber::Float(c.text);
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(value)) << value;
    else EXPECT_EQ(value, c.value);
  }
}

TEST(LeadingNumber, IntegersReadTheLeadingDigitsOrNone) {
  struct Case {
    std::string text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"42", 42}, {"+7", 7}, {"-3x", -3}, {"12.9", 12}, {"x1", std::nullopt}, {"", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber::Int(c.text), c.value) << c.text;
}

}  // namespace leading_number_test
