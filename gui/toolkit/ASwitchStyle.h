#pragma once
// The look of a switch, a kick button or a lamp: a vertical film strip with one frame per position
// (or lamp state), an optional overlay shadow, and what a click on a switch does. A plain record
// held by value in the GUI interface's switch table, whose filler sets `reverse` on some styles
// after construction; widgets point to it. The pictures belong to the bitmap cache.

class CBitmap;

class ASwitchStyle {
 public:
  enum ClickMode { kClickSteps = 0, kClickPicksHeight = 1 };

  // The strip and the overlay get the green key; a strip taller than positions × height holds a
  // disabled frame after the last position.
  ASwitchStyle(CBitmap* filmStrip, int width, int height, int positions, bool transparent, CBitmap* overlay);

  CBitmap* filmStrip;
  CBitmap* overlay;  // may be null
  int width;         // the widget's size; `height` is also the height of one frame
  int height;
  int positions;
  bool transparent;      // draw the strip without its green
  bool reverse = false;  // position p is drawn from frame positions − 1 − p
  // kClickSteps: a click steps to the next position; kClickPicksHeight: a click picks the value
  // from its height in the widget; any other value: clicks change nothing.
  int clickMode = kClickSteps;
  bool hasDisabledFrame;
};
