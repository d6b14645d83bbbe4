#pragma once
// A configuration whose file could not be read: its file stays as it is, so nothing may be
// written to it until the user removes or repairs it.

#include <stdexcept>

class ControlMapUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
