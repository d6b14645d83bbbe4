/*
 * Keeps a view's geometry and flags and ties it to its window through the chain of parents.
 * getFrame asks parent after parent, and the point conversions add up the containers' offsets
 * along the same chain. Changes of look only mark a view dirty.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/CViewContainer.h"

CView::CView(const CRect& size) : size_(size), mouseableArea_(size) {}

bool CView::hitTest(const CPoint& where, const long& buttons) const { return mouseableArea_.pointInside(where); }

// Resets the mouseable area too, so a special one must be set again after each resize.
void CView::setViewSize(const CRect& size, bool invalidate) {
  size_ = size;
  mouseableArea_ = size;
  if (invalidate) setDirty();
}

void CView::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // The area must be drawn again: by the view when it appears, by its parent when it goes.
  if (visible_ || parent_ == nullptr) {
    setDirty();
  } else {
    parent_->setDirty();
  }
}

void CView::setTransparency(bool transparent) {
  if (transparent_ == transparent) return;
  transparent_ = transparent;
  setDirty();
}

CFrame* CView::getFrame() const { return parent_ != nullptr ? parent_->getFrame() : nullptr; }

// In a container at (10, 20) directly inside the frame, (5, 5) becomes (15, 25).
CPoint& CView::localToFrame(CPoint& point) const {
  for (const CViewContainer* container = parent_; container != nullptr; container = container->getParentView()) {
    if (container->getParentView() == nullptr) break;  // the frame's own origin is (0, 0)
    point.offset(container->getViewSize().left, container->getViewSize().top);
  }
  return point;
}

// Converting (0, 0) to the frame gives the total offset, which is then subtracted.
CPoint& CView::frameToLocal(CPoint& point) const {
  CPoint origin;
  localToFrame(origin);
  return point.offset(-origin.x, -origin.y);
}
