/*
 * Stores a slider's geometry and picture pointers and passes the cursor and the overlay through
 * keyGreen; the background is stored without that call.
 */
#include "gui/toolkit/ASliderStyle.h"

#include "gui/toolkit/WidgetHelpers.h"

ASliderStyle::ASliderStyle(CBitmap* back, CBitmap* cursorPicture, int sliderWidth, int sliderHeight, int x1, int y1,
                           int x2, int y2, int travelPixels, int stepCount, CBitmap* shadow)
    : background(back),
      cursor(cursorPicture),
      overlay(shadow),
      steps(stepCount),
      width(sliderWidth),
      height(sliderHeight),
      cursorX1(x1),
      cursorY1(y1),
      cursorX2(x2),
      cursorY2(y2),
      travel(travelPixels) {
  keyGreen(cursor);
  keyGreen(overlay);
}
