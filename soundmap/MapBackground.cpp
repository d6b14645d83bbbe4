/*
 * Draws the map's background in two passes. field() sums one coloured blob per preset into a grid
 * of floats, where overlapping blobs may grow past any byte range. picture() then finds the
 * extremes of the finished sum and stretches it to bytes, so it can run only once all blobs are
 * in.
 */
#include "soundmap/MapBackground.h"

#include <algorithm>
#include <cmath>

#include "soundmap/CategoryColours.h"

namespace {

constexpr MapBackground::Rgb kGround = {0.1f, 0.2f, 0.1f};
constexpr double kBlobPeak = 40.0;
// The exponent is a single-precision number; the strength is worked out in double precision.
constexpr float kBlobExponent = 0.33f;
// The lowest byte and the range add up to 255, the largest value a colour byte can hold.
constexpr float kLowestByte = 40.0f;
constexpr float kByteRange = 215.0f;
constexpr float kLargestStart = 0.0f;
// The search for the minimum starts far above the sums expected in a field, so that the first
// element replaces it.
constexpr float kSmallestStart = 10000000.0f;

// The columns (or rows) a blob centred at `centre` can reach, within the picture.
void reach(float centre, int& first, int& last) {
  // A centre outside the picture is moved to its edge, which can only widen the range kept. For a
  // centre of 100.5 the range runs from 0 (100 - 270, cut off) to 371 (101 + 270).
  const float clamped = std::clamp(centre, 0.0f, static_cast<float>(MapBackground::kSize - 1));
  first = std::max(0, static_cast<int>(std::floor(clamped)) - MapBackground::kBlobReach);
  last = std::min(MapBackground::kSize - 1, static_cast<int>(std::ceil(clamped)) + MapBackground::kBlobReach);
}

uint8_t toByte(float value, float smallest, float scale) {
  return static_cast<uint8_t>(static_cast<int>((value - smallest) * scale + kLowestByte));
}

}  // namespace

float MapBackground::blobStrength(float squaredDistance) {
  // The root-like curve falls steeply near the centre and slowly further out: at 100 units the
  // squared distance is 10000, its power about 20.9 and the strength about 19.1.
  const float strength = static_cast<float>(
      kBlobPeak - std::pow(static_cast<double>(squaredDistance), static_cast<double>(kBlobExponent)));
  return strength < 0.0f ? 0.0f : strength;
}

MapBackground::Field MapBackground::field(const std::vector<CPresetCacheEntry>& entries) {
  Field result(static_cast<size_t>(kSize) * kSize, kGround);
  // Float sums depend on their order, so the same entries in another order may give slightly
  // different bits.
  for (const CPresetCacheEntry& entry : entries) {
    const CategoryColour& byteColour = categoryColour(entry.instrument);
    const Rgb colour = {byteColour.red / 255.0f, byteColour.green / 255.0f, byteColour.blue / 255.0f};
    // Outside the blob's box every strength is 0 and would add nothing: skipping it changes no bit.
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    reach(entry.x, firstColumn, lastColumn);
    reach(entry.y, firstRow, lastRow);
    for (int j = firstRow; j <= lastRow; ++j) {
      const float dy = entry.y - static_cast<float>(j);
      for (int i = firstColumn; i <= lastColumn; ++i) {
        const float dx = entry.x - static_cast<float>(i);
        const float strength = blobStrength(dx * dx + dy * dy);
        Rgb& element = result[static_cast<size_t>(j) * kSize + static_cast<size_t>(i)];
        element.red += colour.red * strength;
        element.green += colour.green * strength;
        element.blue += colour.blue * strength;
      }
    }
  }
  return result;
}

juce::Image MapBackground::picture(const Field& field) {
  float largest = kLargestStart;
  float smallest = kSmallestStart;
  for (const Rgb& element : field) {
    largest = std::max({largest, element.red, element.green, element.blue});
    smallest = std::min({smallest, element.red, element.green, element.blue});
  }
  // One scale serves all three components, which keeps their order of brightness. With no entries
  // the ground alone spans 0.1 to 0.2, so the divisor is still not 0 and the scale is about 2150.
  const float scale = kByteRange / (largest - smallest);
  // The image is not cleared, since the loops below write every pixel.
  juce::Image image(juce::Image::RGB, kSize, kSize, false);
  juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
  for (int j = 0; j < kSize; ++j) {
    for (int i = 0; i < kSize; ++i) {
      const Rgb& element = field[static_cast<size_t>(j) * kSize + static_cast<size_t>(i)];
      pixels.setPixelColour(i, j,
                            juce::Colour(toByte(element.red, smallest, scale), toByte(element.green, smallest, scale),
                                         toByte(element.blue, smallest, scale)));
    }
  }
  return image;
}
