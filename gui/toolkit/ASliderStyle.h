#pragma once
// The look and geometry of a slider: a cursor picture that moves along a vertical or horizontal
// travel, over an optional background picture and an optional overlay shadow, continuously or in
// a fixed number of steps. A plain record held by value in the GUI interface's slider table, whose
// filler sets `horizontal` and `clickSteps` after construction; sliders point to it. The pictures
// belong to the bitmap cache.

class CBitmap;

class ASliderStyle {
 public:
  // The cursor and the overlay get the green key.
  ASliderStyle(CBitmap* background, CBitmap* cursor, int width, int height, int cursorX1, int cursorY1, int cursorX2,
               int cursorY2, int travel, int steps, CBitmap* overlay);

  CBitmap* background;  // may be null
  CBitmap* cursor;
  CBitmap* overlay;  // may be null
  int steps;         // 0: continuous; else the number of positions, at least 2
  int width;         // the slider's size
  int height;
  // The cursor rectangle relative to the cursor position: on a vertical slider the rectangle
  // between (x1, y1) and (x2, y2), whichever corner is smaller; on a horizontal one x1 wide and y1
  // high.
  int cursorX1;
  int cursorY1;
  int cursorX2;
  int cursorY2;
  int travel;  // pixels that the cursor covers from value 0 to value 1
  bool horizontal = false;
  bool clickSteps = false;  // a click without drag moves one step
};
