#pragma once
// How a jack looks: its picture (a film strip of `frames` frames for a modulation input, or none
// when the socket is printed on the panel's background), the plug picture laid over an input whose
// default connection is bypassed, and the size of one frame. An input whose style has a plug
// picture can be bypassed. The pictures belong to the bitmap cache; a style is held by value in
// the GUI interface's connector table.

class CBitmap;

class ACableConnectorStyle {
 public:
  // A picture that is given gets pure green as its transparent colour.
  ACableConnectorStyle(CBitmap* bitmap, int width, int height, bool transparent);
  ACableConnectorStyle(CBitmap* bitmap, int width, int height, bool transparent, int frames);

  CBitmap* bitmap;
  CBitmap* plugBitmap = nullptr;
  int width;
  int height;
  bool transparent;
  int frameCount;  // 0 when not given
};
