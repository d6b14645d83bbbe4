#pragma once
// One smoothing step towards a target: fast while far away, slow for the last stretch, so that
// a jump glides without zipper noise and small moves do not overshoot the listener's ear. The
// coefficients are per processing piece, not per sample, and so do not follow the sample rate.

#include <cmath>

struct ControlSmoothing {
  static inline const float sSmoothingCoeffFast = static_cast<float>(1.0 - std::exp(-1.0 / 44.1));
  static inline const float sSmoothingCoeffSlow = static_cast<float>(1.0 - std::exp(-1.0 / 352.8));
  static constexpr float kSmoothingCoeffThreshold = 0.05f;

  static float process(float target, float current) {
    const float distance = target - current;
    const float coeff = std::fabs(distance) > kSmoothingCoeffThreshold ? sSmoothingCoeffFast : sSmoothingCoeffSlow;
    return current + distance * coeff;
  }
};
