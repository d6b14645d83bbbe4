#pragma once
// A place on the sound map, in map units: both coordinates run from 0 to 1023.

struct MapPoint {
  static constexpr float kLast = 1023.0f;
  // Where a preset goes along an axis that tells nothing about it.
  static constexpr float kMiddle = 511.5f;

  float x = 0.0f;
  float y = 0.0f;
};
