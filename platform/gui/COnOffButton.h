#pragma once
// A switch: every click toggles the value between 0 and 1 and tells the listener. Its picture is a
// strip of two images as high as the button: off, then on.

#include "platform/gui/CControl.h"

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

 protected:
  ~COnOffButton() override = default;
};
