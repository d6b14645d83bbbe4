#pragma once
// A colour of the drawing kit: red, green, blue and alpha, one byte each.
//
// Pen, fill and font colours are drawn opaque whatever their alpha (the editor draws visible
// curves with colours of alpha 0); the one exception is kTransparentCColor, which draws nothing
// and, as a panel background, means "let the parent show through". Alpha only counts elsewhere
// as a bitmap's transparent colour and in CBitmap::drawAlphaBlend.

#include <cstdint>

struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  bool operator==(const CColor&) const = default;
  // Same red, green and blue; alpha not compared.
  bool sameRgb(const CColor& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

inline constexpr CColor MakeCColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return CColor{red, green, blue, alpha};
}

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{128, 128, 128, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
