#pragma once
// A configuration of that name is listed already.

#include <stdexcept>

class ControlMapAlreadyExists : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
