#pragma once
// A configuration name that cannot safely become a file name in the control folder.

#include <stdexcept>

class ControlMapInvalidName : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
