#pragma once
// The target side of one binding: which parameter a control moves, and between which bounds.

#include <cstdint>

#include "controlmaps/ControlLinearTransform.h"

class ControlMapEntry {
 public:
  static constexpr float kDefaultMinValue = 0.0f;
  static constexpr float kDefaultMaxValue = 1.0f;

  explicit ControlMapEntry(int32_t parameter) : parameter_(parameter) {}

  int32_t getParameter() const { return parameter_; }
  float getMin() const { return min_; }
  float getMax() const { return max_; }
  void setMin(float value) { min_ = value; }
  void setMax(float value) { max_ = value; }
  float processTargetValue(float value) const { return ControlLinearTransform::process(value, min_, max_); }

 private:
  int32_t parameter_;
  float min_ = kDefaultMinValue;
  float max_ = kDefaultMaxValue;
};
