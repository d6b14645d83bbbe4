/*
 * Scales the value within its range to an image number and draws that part of the strip.
 */
#include "platform/gui/CMovieBitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/CBitmap.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int imageCount,
                           int heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      imageCount_(std::max(imageCount, 1)),
      heightOfOneImage_(heightOfOneImage),
      offset_(offset) {
  setMouseEnabled(false);
}

int CMovieBitmap::getImageIndex() const {
  const float span = getMax() - getMin();
  // An empty range would divide by zero, so it selects the first image.
  const float position = span != 0.0f ? (getValue() - getMin()) / span : 0.0f;
  // With five images and a range of 0 to 1, 0.6 gives 2.4 and so image 2, while 0.7 gives 2.8 and
  // so image 3.
  const int index = static_cast<int>(std::lround(position * static_cast<float>(imageCount_ - 1)));
  return std::clamp(index, 0, imageCount_ - 1);
}

void CMovieBitmap::draw(CDrawContext* context) {
  CBitmap* picture = getBackground();
  if (picture == nullptr) return;
  const CPoint from(offset_.x, offset_.y + getImageIndex() * heightOfOneImage_);
  if (getTransparency()) {
    picture->drawTransparent(context, size_, from);
  } else {
    picture->draw(context, size_, from);
  }
}
