/*
 * Keeps an ordered list of child views that painting walks forwards and input walks backwards, so
 * what is painted last is asked first. Each level shifts coordinates by the top-left corner of
 * size_: drawing through the context's offset, input by subtracting it from the point,
 * collectDirty by adding it to an origin. children_ stands for one reference per view and
 * mouseDownView_ for one more during a press, so a view that its own handler removes outlives the
 * call.
 */
#include "platform/gui/CViewContainer.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size), frame_(frame) {
  setBackground(background);
}

CViewContainer::~CViewContainer() {
  releaseMouseView();
  // removed() comes before forget(), which may delete the child.
  for (CView* child : children_) {
    child->removed(this);
    child->forget();
  }
  if (background_ != nullptr) background_->forget();
}

void CViewContainer::addView(CView* view) {
  // A view is listed once at most, so the single erase in removeView takes it out completely.
  if (view == nullptr || isChild(view)) return;
  children_.push_back(view);
  view->attached(this);
  view->setDirty();
}

void CViewContainer::removeView(CView* view, bool withForget) {
  const auto found = std::find(children_.begin(), children_.end(), view);
  if (found == children_.end()) return;
  CFrame* frame = getFrame();
  // Erased before removed() runs, so isChild() already answers false to whatever that call sets
  // off.
  children_.erase(found);
  if (mouseDownView_ == view) releaseMouseView();
  view->removed(this);
  if (frame != nullptr) frame->viewRemoved(view);
  setDirty();
  // Last, because removed() and viewRemoved() still use the view, and this may delete it.
  if (withForget) view->forget();
}

// Looks up the last child afresh each round instead of holding an iterator, which the erase in
// removeView would invalidate.
void CViewContainer::removeAll(bool withForget) {
  while (!children_.empty()) removeView(children_.back(), withForget);
}

bool CViewContainer::isChild(const CView* view) const {
  return std::find(children_.begin(), children_.end(), view) != children_.end();
}

CView* CViewContainer::getView(int index) const {
  return index >= 0 && index < getNbViews() ? children_[static_cast<size_t>(index)] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if ((*it)->isVisible() && (*it)->getMouseableArea().pointInside(where)) return *it;
  }
  return nullptr;
}

void CViewContainer::setBackground(CBitmap* background) {
  if (background == background_) return;
  if (background != nullptr) background->remember();
  if (background_ != nullptr) background_->forget();
  background_ = background;
  setDirty();
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, size_); }

void CViewContainer::drawBackground(CDrawContext* context) {
  if (backgroundColor_ != kTransparentCColor) {
    context->setFillColor(backgroundColor_);
    context->fillRect(size_);
  }
  if (background_ == nullptr) return;
  if (getTransparency()) {
    background_->drawTransparent(context, size_);
  } else {
    background_->draw(context, size_);
  }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  CRect savedClip;
  context->getClipRect(savedClip);
  // With size_ from (10, 20) to (110, 70) and an update from (0, 0) to (50, 40), area runs from
  // (10, 20) to (50, 40) and local below from (0, 0) to (40, 20).
  const CRect area = CRect(updateRect).bound(size_).bound(savedClip);
  if (area.isEmpty()) return;
  context->setClipRect(area);
  const CRect local = CRect(area).offset(-size_.left, -size_.top);
  // Under a child that covers the whole area the background would only be drawn over.
  const bool covered = std::any_of(children_.begin(), children_.end(), [&](const CView* child) {
    // One child must cover all of local by itself; two that cover half each still get the
    // background drawn.
    return child->isVisible() && child->isOpaque() && CRect(local).bound(child->getViewSize()) == local;
  });
  if (!covered) drawBackground(context);
  const CPoint savedOffset = context->getOffset();
  context->setOffset({savedOffset.x + size_.left, savedOffset.y + size_.top});
  for (CView* child : children_) {
    if (!child->isVisible() || !child->getViewSize().rectOverlap(local)) continue;
    const CRect childArea = CRect(local).bound(child->getViewSize());
    // Clips are given in the coordinates of the current offset, hence local ones here. For the
    // same reason the offset is restored before savedClip at the end.
    context->setClipRect(childArea);
    child->drawRect(context, childArea);
  }
  context->setOffset(savedOffset);
  context->setClipRect(savedClip);
}

// Setting marks this container alone, while clearing goes down the whole tree.
void CViewContainer::setDirty(bool dirty) {
  CView::setDirty(dirty);
  if (!dirty) {
    for (CView* child : children_) child->setDirty(false);
  }
}

bool CViewContainer::isDirty() const {
  return CView::isDirty() ||
         std::any_of(children_.begin(), children_.end(), [](const CView* child) { return child->isDirty(); });
}

void CViewContainer::collectDirty(const CPoint& origin, std::vector<CView*>& views, std::vector<CRect>& rects) const {
  for (CView* child : children_) {
    if (!child->isVisible()) continue;
    const auto* container = dynamic_cast<const CViewContainer*>(child);
    // Asks for the container's own flag, since its isDirty() is also true for a dirty descendant.
    // A container that is clean itself is descended into, so only the changed views below it are
    // listed.
    if (container != nullptr && !container->CView::isDirty()) {
      const CRect& size = container->getViewSize();
      // With origin (100, 50) and a container at (10, 20), its children's rectangles are shifted
      // by (110, 70).
      container->collectDirty(CPoint(origin).offset(size.left, size.top), views, rects);
    } else if (child->isDirty()) {
      views.push_back(child);
      const CRect changed = child->prepareRedraw();
      if (!changed.isEmpty()) rects.push_back(CRect(changed).offset(origin.x, origin.y));
    }
  }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons) {
  releaseMouseView();
  const CPoint local(where.x - size_.left, where.y - size_.top);
  // A handler may add or remove views: walk a copy and skip views that left meanwhile.
  const std::vector<CView*> candidates(children_.rbegin(), children_.rend());
  for (CView* view : candidates) {
    if (!isChild(view) || !view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons)) continue;
    view->remember();
    // A fresh copy for each candidate, as the handler gets it by reference and may change it.
    CPoint point = local;
    const CMouseEventResult result = view->onMouseDown(point, buttons);
    // A view that handled the press but was removed by its handler gets no moves or release; its
    // reference is dropped below and the walk still ends.
    if (result == kMouseEventHandled && isChild(view)) {
      mouseDownView_ = view;  // keeps the reference taken above until the release
      return result;
    }
    view->forget();
    if (result != kMouseEventNotHandled) return result;
  }
  return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons) {
  CView* view = mouseDownView_;
  if (view == nullptr) return kMouseEventNotHandled;
  // Cleared before the call, so that a handler which removes the view or starts another press does
  // not drop the reference that is given up below.
  mouseDownView_ = nullptr;
  CPoint point(where.x - size_.left, where.y - size_.top);
  const CMouseEventResult result = view->onMouseUp(point, buttons);
  view->forget();
  return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons) {
  CPoint point(where.x - size_.left, where.y - size_.top);
  if (mouseDownView_ != nullptr) {
    CView* view = mouseDownView_;
    // The press's own reference is not enough here: removing the view in its handler releases that
    // one.
    view->remember();
    const CMouseEventResult result = view->onMouseMoved(point, buttons);
    view->forget();
    return result;
  }
  // Moves with a button held belong to the view that took the press, if it wanted them.
  if ((buttons & (kLButton | kMButton | kRButton)) != 0) return kMouseEventNotHandled;
  CView* view = getViewAt(point);
  // Only the topmost view under the pointer is asked; if it has the mouse disabled, the move does
  // not pass to views beneath, unlike a press or the wheel.
  if (view == nullptr || !view->getMouseEnabled()) return kMouseEventNotHandled;
  view->remember();
  const CMouseEventResult result = view->onMouseMoved(point, buttons);
  view->forget();
  return result;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  const CPoint local(where.x - size_.left, where.y - size_.top);
  const std::vector<CView*> candidates(children_.rbegin(), children_.rend());
  for (CView* view : candidates) {
    if (!isChild(view) || !view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons)) continue;
    view->remember();
    const bool used = view->onWheel(local, distance, buttons);
    view->forget();
    if (used) return true;
  }
  return false;
}

CFrame* CViewContainer::getFrame() const {
  // The question climbs from parent to parent, so frame_ counts only for a container without one.
  if (getParentView() != nullptr) return getParentView()->getFrame();
  return frame_;
}

void CViewContainer::releaseMouseView() {
  if (mouseDownView_ == nullptr) return;
  CView* view = mouseDownView_;
  mouseDownView_ = nullptr;
  view->forget();
}
