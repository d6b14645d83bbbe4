/*
 * Keeps a control's value and its counted reference to a background picture, marking the view
 * dirty when either really changes. Storing a value does not tell the listener; that takes a
 * separate call of valueChanged.
 */
#include "platform/gui/CControl.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
  // During construction this runs CControl's own version, not a subclass's override.
  setBackground(background);
}

CControl::~CControl() {
  if (background_ != nullptr) background_->forget();
}

void CControl::setValue(float value) {
  if (value == value_) return;
  value_ = value;
  setDirty();
}

// Ordering the limits keeps std::clamp valid when min is set above max, as in a range from 1 down
// to 0.
void CControl::bounceValue() { setValue(std::clamp(value_, std::min(min_, max_), std::max(min_, max_))); }

void CControl::valueChanged() {
  if (listener_ != nullptr) listener_->valueChanged(this);
}

void CControl::setBackground(CBitmap* background) {
  if (background == background_) return;
  if (background != nullptr) background->remember();
  if (background_ != nullptr) background_->forget();
  background_ = background;
  setDirty();
}
