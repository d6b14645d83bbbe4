#pragma once
// A configuration that was asked for by name is not listed.

#include <stdexcept>

class ControlMapNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
