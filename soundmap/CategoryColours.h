#pragma once
// The colour of each instrument type, shared by the map's background blobs and its markers.

#include <array>
#include <cstddef>
#include <cstdint>

#include "soundmap/InstrumentType.h"

struct CategoryColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

inline constexpr std::array<CategoryColour, kInstrumentTypeCount> kCategoryColours = {{
    {50, 50, 50},     // Other
    {9, 88, 9},       // Pad
    {23, 23, 106},    // Bass
    {122, 21, 21},    // Lead
    {25, 126, 126},   // EFX
    {46, 122, 84},    // FM
    {45, 84, 122},    // Brass
    {144, 144, 46},   // Percussive
    {156, 95, 34},    // Sequence
    {120, 160, 80},   // Strings
    {72, 66, 132},    // Guitar
    {143, 54, 121},   // Keyboard
}};

// A type outside the table counts as Other.
inline const CategoryColour& categoryColour(int type) {
  return kCategoryColours[type >= 0 && type < kInstrumentTypeCount ? static_cast<size_t>(type) : 0];
}
