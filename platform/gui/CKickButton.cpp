/*
 * Sets the maximum on a press and the minimum on the release, telling the listener each time, and
 * draws the image that matches the value.
 */
#include "platform/gui/CKickButton.h"

#include "platform/gui/CBitmap.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, int heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

void CKickButton::draw(CDrawContext* context) {
  CBitmap* picture = getBackground();
  if (picture == nullptr) return;
  // With images of 20 rows and an offset of 5, drawing starts at row 5 when up and row 25 when
  // pressed.
  const CPoint from(offset_.x, offset_.y + (getValue() > 0.5f ? heightOfOneImage_ : 0));
  if (getTransparency()) {
    picture->drawTransparent(context, size_, from);
  } else {
    picture->draw(context, size_, from);
  }
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const long& buttons) {
  setValue(getMax());
  valueChanged();
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const long& buttons) {
  setValue(getMin());
  valueChanged();
  return kMouseEventHandled;
}
