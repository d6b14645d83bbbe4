/*
 * Draws a bitmap button from a vertical strip and turns mouse presses into listener calls. The
 * status picks the strip row, and changing it triggers a repaint. A momentary button shows row 1
 * before the listener hears of the press, and returns to row 0 after it hears of the release.
 */
#include "gui/toolkit/AButton.h"

#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"

AButton::AButton(AButtonStyle* style, InstrumentInterface* instrument) : style_(style), instrument_(instrument) {
  if (style_ != nullptr) setBounds(0, 0, style_->width, style_->height);
}

void AButton::setStatus(int status) {
  if (status == status_) return;
  status_ = status;
  repaint();
}

void AButton::paint(CDrawContext* context, int x, int y) {
  if (!isVisible() || style_ == nullptr) return;
  const CRect rect(x, y, x + width_, y + height_);
  // Row n starts n component heights down the strip: status 1 at height 20 reads from y = 20.
  const CPoint row(0, status_ * height_);
  if (style_->overlay != nullptr && getParentPanel() != nullptr) {
    paintContainerBack(*this, context, x, y, rect, kOpaque);
    paintOverlayShadow(*this, context, x, y, rect, style_->overlay, row);
  }
  if (style_->disabledBitmap != nullptr && !isEnabled()) {
    style_->disabledBitmap->drawTransparent(context, rect);
  } else if (style_->bitmap != nullptr) {
    style_->bitmap->drawTransparent(context, rect, row);
  }
}

bool AButton::mouseMoved(int x, int y) { return isEnabled(); }

bool AButton::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return false;
  if (momentary_) setStatus(1);
  if (listener_ != nullptr) listener_->buttonPressed(this, buttons);
  return true;
}

bool AButton::mouseReleased(int x, int y) {
  if (listener_ != nullptr) listener_->buttonReleased(this);
  if (momentary_) setStatus(0);
  return true;
}
