#pragma once
// The number at the start of a token of a stored file, read as C's atof and atoi read it in the
// "C" locale: an optional sign ('+' too), then the longest number the text begins with; what
// follows is ignored. A text that begins with no number reads as 0.

#include <optional>
#include <string_view>

class LeadingNumber {
 public:
  // NaN when the number lies beyond a float's range: no value a caller could take for one the
  // file holds, so each fits it as it fits any unusable value (a real 0 would pass unnoticed).
  static float Float(std::string_view text);
  // None when the text begins with no integer or with one beyond int's range.
  static std::optional<int> Int(std::string_view text);
};
