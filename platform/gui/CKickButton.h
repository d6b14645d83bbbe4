#pragma once
// A push button: 1 while pressed, 0 again on the release, the listener told at both. Its picture
// is a strip of two images of `heightOfOneImage` rows: the first shows the button up, the second
// pressed.

#include "platform/gui/CControl.h"

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, long tag, int heightOfOneImage, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;

 protected:
  ~CKickButton() override = default;

 private:
  int heightOfOneImage_;
  CPoint offset_;
};
