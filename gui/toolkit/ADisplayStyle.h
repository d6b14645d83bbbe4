#pragma once
// The look of a text display: an optional background picture, the display's size, and the size,
// style, alignment and colour of its text. Displays point to it.

#include "platform/gui/CColor.h"

class CBitmap;

class ADisplayStyle {
 public:
  ADisplayStyle(CBitmap* bitmap, int width, int height, int fontSize, CColor colour, int alignment, int fontStyle);
  virtual ~ADisplayStyle() = default;

  CBitmap* bitmap;  // may be null
  int width;
  int height;
  int fontSize;
  int alignment;  // CHoriTxtAlign: 0 left, 1 centred, 2 right
  int fontStyle;  // CTxtFace bits
  CColor colour;
};
