#pragma once
// What the audio thread may ask of a map besides applying values: to remember a learn request.

#include "controlmaps/ControlKey.h"

class ControlMapInterface {
 public:
  virtual void requestForAssignment(Type type, int id, int parameter, float value) = 0;

 protected:
  ~ControlMapInterface() = default;
};
