#pragma once
// A place on the sound map, in map units: both coordinates run from 0 to 1023.

struct MapPoint {
  float x = 0.0f;
  float y = 0.0f;
};
