/*
 * Draws a filled, framed rectangle behind the panel's own painting and logs when the window opens.
 */
#include "tools/support/TestWindow.h"

#include "platform/gui/CDrawContext.h"

TestWindow::TestWindow(std::string name, const CRect& rect, CColor color, bool autoHides)
    : name_(std::move(name)), color_(color), autoHides_(autoHides) {
  setBounds(rect.left, rect.top, rect.getWidth(), rect.getHeight());
}

void TestWindow::paint(CDrawContext* context, int x, int y) {
  context->setFillColor(color_);
  context->setFrameColor(kBlackCColor);
  // The right and bottom edges are one less than the size: a window 100 wide at x 10 gets 109 as
  // its right edge. This comes before the panel's painting, which it would otherwise cover.
  context->drawRect(CRect(x, y, x + width_ - 1, y + height_ - 1), kDrawFilledAndStroked);
  APanel::paint(context, x, y);
}

void TestWindow::windowOpening() {
  if (log_ != nullptr) log_->push_back(name_ + " opening");
}
