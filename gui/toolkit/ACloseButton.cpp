/*
 * Takes a fixed 12 × 12 size at construction and paints itself from kit primitives; clearing the
 * drawn flag stops only the painting and leaves the bounds, which contains() tests, as they were.
 */
#include "gui/toolkit/ACloseButton.h"

#include "platform/gui/CDrawContext.h"

ACloseButton::ACloseButton() : AButton(nullptr, nullptr) { setBounds(0, 0, kSize, kSize); }

void ACloseButton::paint(CDrawContext* context, int x, int y) {
  if (!drawn_) return;
  // The outline runs through the corners, so the box covers 12 × 12 pixels.
  constexpr int kLast = kSize - 1;
  context->setFillColor(kWhiteCColor);
  context->setFrameColor(kBlackCColor);
  context->drawRect(CRect(x, y, x + kLast, y + kLast), kDrawFilledAndStroked);
  context->drawLine(CPoint(x, y), CPoint(x + kLast, y + kLast));
  context->drawLine(CPoint(x + kLast, y), CPoint(x, y + kLast));
}
