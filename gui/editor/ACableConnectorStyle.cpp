/*
 * Both constructors end in the same keying of the picture; the short one passes 0 frames, which
 * AModulationInput::getFrameIndex clamps to a last frame of 0.
 */
#include "gui/editor/ACableConnectorStyle.h"

#include "gui/toolkit/WidgetHelpers.h"

ACableConnectorStyle::ACableConnectorStyle(CBitmap* picture, int frameWidth, int frameHeight, bool keyed)
    : ACableConnectorStyle(picture, frameWidth, frameHeight, keyed, 0) {}

ACableConnectorStyle::ACableConnectorStyle(CBitmap* picture, int frameWidth, int frameHeight, bool keyed, int frames)
    : bitmap(picture), width(frameWidth), height(frameHeight), transparent(keyed), frameCount(frames) {
  keyGreen(bitmap);
}
