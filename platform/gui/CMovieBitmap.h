#pragma once
// A picture that shows one image of a strip according to its value: image round(value ×
// (count − 1)), limited to the strip. It takes no mouse events.

#include "platform/gui/CControl.h"

class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int imageCount, int heightOfOneImage,
               CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  int getImageIndex() const;

 protected:
  ~CMovieBitmap() override = default;

 private:
  int imageCount_;
  int heightOfOneImage_;
  CPoint offset_;
};
