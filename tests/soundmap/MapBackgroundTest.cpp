/*
 * Checks the map's background in its two steps: field() adds a coloured blob for each preset to a
 * fixed ground, and picture() stretches the resulting field into pixels. The field is held against
 * a plain sum over the whole map and against values worked out by hand, the picture against
 * expected pixels. Two tests compare fields with memcmp, so the order of the additions and the
 * rounding of the strength formula are part of what they pin down.
 */
#include "soundmap/MapBackground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "soundmap/CPresetCache.h"
#include "soundmap/CategoryColours.h"

namespace map_background_test {

constexpr int kSize = MapBackground::kSize;

CPresetCacheEntry at(float x, float y, int type) {
  CPresetCacheEntry entry;
  entry.x = x;
  entry.y = y;
  entry.instrument = type;
  return entry;
}

// The field is stored row by row, i being the column and j the row: element (500, 400) is at index
// 400 * kSize + 500.
const MapBackground::Rgb& element(const MapBackground::Field& field, int i, int j) {
  return field[static_cast<size_t>(j) * kSize + static_cast<size_t>(i)];
}

// Every preset against every element of the map, as the picture is defined.
MapBackground::Field everyElement(const std::vector<CPresetCacheEntry>& entries) {
  MapBackground::Field field(static_cast<size_t>(kSize) * kSize, {0.1f, 0.2f, 0.1f});
  for (const CPresetCacheEntry& entry : entries) {
    const CategoryColour& c = categoryColour(entry.instrument);
    const float r = c.red / 255.0f, g = c.green / 255.0f, b = c.blue / 255.0f;
    for (int i = 0; i < kSize; ++i) {
      for (int j = 0; j < kSize; ++j) {
        const float s = (entry.x - static_cast<float>(i)) * (entry.x - static_cast<float>(i)) +
                        (entry.y - static_cast<float>(j)) * (entry.y - static_cast<float>(j));
        // Rounds to float once, after a power taken in double; a float pow could differ in the
        // last bit and fail the memcmp. At a distance of 100, s is 10000, its power about 20.9 and
        // the strength about 19.1.
        float f = static_cast<float>(40.0 - std::pow(static_cast<double>(s), static_cast<double>(0.33f)));
        // The strength crosses zero at a distance of about 267.5. Beyond it an element gains
        // exactly 0, which leaves its bits as they were, so a computation that skips those
        // elements can still match.
        if (f < 0.0f) f = 0.0f;
        MapBackground::Rgb& e = field[static_cast<size_t>(j) * kSize + static_cast<size_t>(i)];
        e.red += r * f;
        e.green += g * f;
        e.blue += b * f;
      }
    }
  }
  return field;
}

TEST(MapBackgroundTest, ComputingInsideEachBlobsBoxGivesTheSameBitsAsTheWholeMap) {
  // Corner and edge positions have blobs cut off by the map's border, the two presets of type 11
  // overlap so that the order of adding shows, and 268 puts a blob's end just inside the left and
  // top edges.
  const std::vector<CPresetCacheEntry> entries = {at(0.0f, 0.0f, 3),      at(1023.0f, 511.5f, 2),
                                                  at(300.25f, 700.75f, 11), at(310.0f, 690.0f, 11),
                                                  at(511.5f, 1023.0f, 40), at(268.0f, 268.0f, 5)};
  const MapBackground::Field fast = MapBackground::field(entries);
  const MapBackground::Field reference = everyElement(entries);
  ASSERT_EQ(fast.size(), reference.size());
  EXPECT_EQ(std::memcmp(fast.data(), reference.data(), fast.size() * sizeof(MapBackground::Rgb)), 0);
}

TEST(MapBackgroundTest, ABlobEndsBeforeItsReach) {
  const float reach = static_cast<float>(MapBackground::kBlobReach);
  EXPECT_EQ(MapBackground::blobStrength(reach * reach), 0.0f);
  EXPECT_EQ(MapBackground::blobStrength(0.0f), 40.0f);
  // 267 squared is 71289, whose power is about 39.95, so some 0.05 of strength is left; a reach of
  // 267 would cut the blob off too early.
  EXPECT_GT(MapBackground::blobStrength(267.0f * 267.0f), 0.0f);
}

TEST(MapBackgroundTest, APresetInTheCornerColoursTheCornerOnly) {
  const juce::Image picture = MapBackground::picture(MapBackground::field({at(0.0f, 0.0f, 3)}));
  ASSERT_EQ(picture.getWidth(), kSize);
  ASSERT_EQ(picture.getHeight(), kSize);
  const juce::Colour corner = picture.getPixelAt(0, 0);
  const juce::Colour outside = picture.getPixelAt(300, 0);
  // Lead is red: the corner is the brightest component of the whole picture.
  EXPECT_EQ(corner.getRed(), 255);
  EXPECT_GT(corner.getRed(), corner.getGreen());
  // The ground: (0.1, 0.2, 0.1) stretched with the picture's extremes.
  EXPECT_EQ(outside.getRed(), 40);
  EXPECT_EQ(outside.getBlue(), 40);
  EXPECT_EQ(outside, picture.getPixelAt(1023, 1023));
}

TEST(MapBackgroundTest, WithoutPresetsTheGroundIsStretchedToItsTwoValues) {
  const juce::Image picture = MapBackground::picture(MapBackground::field({}));
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{511, 700}, std::pair{1023, 1023}}) {
    // The smallest value of the field, 0.1, becomes 40 and the largest, 0.2, becomes 255, with one
    // pair of extremes shared by the three components.
    EXPECT_EQ(picture.getPixelAt(i, j), juce::Colour(40, 255, 40)) << i << "," << j;
  }
}

TEST(MapBackgroundTest, TwoPresetsAtOnePlaceMakeABlobTwiceAsStrong) {
  const MapBackground::Field one = MapBackground::field({at(500.0f, 400.0f, 1)});
  const MapBackground::Field two = MapBackground::field({at(500.0f, 400.0f, 1), at(500.0f, 400.0f, 1)});
  const float ground = 0.2f;
  const float single = element(one, 500, 400).green - ground;
  EXPECT_NEAR(element(two, 500, 400).green - ground, 2.0f * single, 1e-4f);
  // The green of type 1 is 88, so one preset adds about 13.8 at its own place and two add about
  // 27.6.
  EXPECT_NEAR(single, 88.0f / 255.0f * 40.0f, 1e-4f);
  const juce::Image picture = MapBackground::picture(two);
  EXPECT_EQ(picture.getPixelAt(500, 400).getGreen(), 255);
}

TEST(MapBackgroundTest, ATypeOutsideTheTableIsColouredAsOther) {
  const MapBackground::Field unknown = MapBackground::field({at(100.0f, 100.0f, -3), at(900.0f, 900.0f, 12)});
  const MapBackground::Field other = MapBackground::field({at(100.0f, 100.0f, 0), at(900.0f, 900.0f, 0)});
  EXPECT_EQ(std::memcmp(unknown.data(), other.data(), unknown.size() * sizeof(MapBackground::Rgb)), 0);
}

}  // namespace map_background_test
