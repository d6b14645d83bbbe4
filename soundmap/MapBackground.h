#pragma once
// The sound map's background picture: on a dark green ground, one round blob per preset in the
// colour of its instrument type, strongest (40) at the preset's place and gone at about 267.5
// map units from it; the sum is then stretched so that the brightest component is 255 and the
// darkest 40.

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "soundmap/CPresetCacheEntry.h"

class MapBackground {
 public:
  static constexpr int kSize = 1024;

  struct Rgb {
    float red;
    float green;
    float blue;
  };
  // Element (i, j) is column i and row j, at j * kSize + i.
  using Field = std::vector<Rgb>;

  // The ground colour with every entry's blob added, entry after entry.
  static Field field(const std::vector<CPresetCacheEntry>& entries);
  // The field stretched to bytes 40 to 255, as an RGB picture of kSize x kSize pixels.
  static juce::Image picture(const Field& field);

  // A blob's strength at a squared distance from its centre (never below 0).
  static float blobStrength(float squaredDistance);
  // Beyond this many map units along either axis a blob adds nothing.
  static constexpr int kBlobReach = 270;
};
