#pragma once
// Numbers typed by people, on the tools' command lines and in their text files. A number is read
// whole: no sign but '-', no blanks, no trailing text ("48k" and "44.1" are not whole numbers),
// and reals are finite. Ranges are the caller's, who names them in its message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NumberText {
 public:
  // A decimal integer such as "-12" or "44100".
  static std::optional<int64_t> Integer(std::string_view text);
  // A finite decimal real such as "0.25", "-3" or "1e-3".
  static std::optional<double> Real(std::string_view text);
  // A real as Real reads it that is also finite as a float.
  static std::optional<float> Float(std::string_view text);
  // A real for a message, in the shortest form ("%g"): 3600, 0.25, 1e+300.
  static std::string Show(double value);
};
