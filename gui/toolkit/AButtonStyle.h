#pragma once
// The look of a button: a vertical strip with one row per status, an optional overlay shadow and
// an optional picture shown while the button is disabled. A plain record held by value in the GUI
// interface's button table; buttons point to it. The pictures belong to the bitmap cache.

class CBitmap;

class AButtonStyle {
 public:
  // The strip and the overlay get the green key. A negative width takes the strip's width, a
  // negative height half the strip's height (a strip of two rows).
  AButtonStyle(CBitmap* bitmap, int width, int height, CBitmap* overlay, CBitmap* disabledBitmap);

  CBitmap* bitmap;  // may be null; row s starts at s × height
  CBitmap* overlay;
  CBitmap* disabledBitmap;
  int width;
  int height;  // of one row
};
