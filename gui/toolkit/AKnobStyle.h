#pragma once
// The look and behaviour of a knob: a vertical film strip of equal frames, an optional overlay
// drawn as a half-transparent shadow under it, the travel of its circular drag and what a click
// does. A plain record held by value in the GUI interface's knob table, whose filler changes
// fields after construction; knobs point to it. The pictures belong to the bitmap cache.

class CBitmap;

class AKnobStyle {
 public:
  // A circular drag covers the turn from `startAngle` to `endAngle`, measured clockwise from
  // straight below the centre. Both rest on 3.14, not π: a pointer straight above the centre reads
  // a hair above 0.5.
  static constexpr float kStartAngle = 3.14f / 6.0f;
  static constexpr float kEndAngle = 11.0f * 3.14f / 6.0f;

  // With `transparent`, the strip's pure green is not drawn; an overlay always has the green key.
  AKnobStyle(CBitmap* filmStrip, int frameWidth, int frameHeight, int frameCount, bool transparent, CBitmap* overlay);

  CBitmap* filmStrip;
  CBitmap* overlay;
  int frameWidth;   // also the knob's width
  int frameHeight;  // also the knob's height
  int frameCount;
  bool transparent;
  bool endless = false;  // no jump guard between the ends of the circular travel
  float startAngle = kStartAngle;
  float endAngle = kEndAngle;
  int centerX;  // from the knob's left edge
  int centerY;  // from the knob's top edge
  bool circularAllowed = true;  // false: the knob always drags linearly
  bool reverseFrames = false;   // frame k is drawn from strip row frameCount − 1 − k
  bool stepOnClick = false;     // a click without drag advances the value by one frame
  float defaultValue = 0.5f;    // set by a double click
  int doubleClickTime = 0;      // milliseconds; 0: no double-click reset
  bool springBack = false;      // after a release the value glides back to 0.5
};
