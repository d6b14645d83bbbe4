/*
 * Flips the value between its minimum and maximum on a press, tells the listener and draws the
 * matching image.
 */
#include "platform/gui/COnOffButton.h"

#include "platform/gui/CBitmap.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

void COnOffButton::draw(CDrawContext* context) {
  CBitmap* picture = getBackground();
  if (picture == nullptr) return;
  // The button's own height is the step in the strip: at 20 pixels high, the on image starts at
  // row 20.
  const CPoint from(0, getValue() > 0.5f ? getHeight() : 0);
  if (getTransparency()) {
    picture->drawTransparent(context, size_, from);
  } else {
    picture->draw(context, size_, from);
  }
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const long& buttons) {
  setValue(getValue() > 0.5f ? getMin() : getMax());
  valueChanged();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
