#include "gui/toolkit/AFrame.h"

#include <utility>

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/COptionMenu.h"

namespace {

constexpr long kDragButtons = kLButton | kRButton;
constexpr int kWheelPixels = 30;
constexpr int kAutoScrollEdge = 19;
constexpr int kAutoScrollStep = 10;

}  // namespace

AFrame::AFrame(const CRect& size, CControlListener* listener, int tag, CBitmap* background, const CPoint& origin,
               CFrame* frame, InstrumentInterface* instrument, GuiInterface* gui)
    : CControl(size, listener, tag, nullptr),
      editorFrame_(frame),
      origin_(origin),
      gui_(gui),
      instrument_(instrument) {}

AFrame::~AFrame() = default;

void AFrame::setContentPanel(APanel* panel) {
  panel_.reset(panel);
  if (panel != nullptr) panel->setFrame(this);
}

void AFrame::enableScroll(bool enabled) { scrollEnabled_ = enabled; }

void AFrame::setHeight(int height) { size_.bottom = size_.top + height; }

bool AFrame::setSize(int width, int height) {
  if (editorFrame_ != nullptr) editorFrame_->setSize(width, height);
  setMouseableArea(CRect(size_.getTopLeft(), width, height));
  if (scrollEnabled_) setScrollOffset(scrollOffset_);
  return true;
}

void AFrame::setScrollOffset(int offset) {
  if (panel_ == nullptr) return;
  if (offset < 0) offset = 0;
  const int lowest = panel_->getHeight() - size_.getHeight();
  if (offset > lowest) offset = lowest;
  scrollOffset_ = offset;
  setDirty(true);
}

void AFrame::getViewRect(CRect& rect) const {
  rect = CRect(size_.left, size_.top + scrollOffset_, size_.right, size_.bottom + scrollOffset_);
}

void AFrame::setCurrentPosition(int x, int y) {
  if (panel_ != nullptr) panel_->currentPositionChanged(x, y - scrollOffset_);
}

CMouseEventResult AFrame::onMouseDown(CPoint& where, const long& buttons) {
  if (panel_ == nullptr) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  const CPoint point = panelPoint(where);
  pressHandled_ = panel_->mousePressed(point.x, point.y, static_cast<int>(buttons));
  buttonDown_ = true;
  pressButtons_ = buttons;
  lastDragPoint_ = where;
  if ((buttons & kDragButtons) != 0) {
    scrollAtPress_ = scrollOffset_;
    yAtPress_ = where.y;
  }
  // The frame keeps the mouse even when the panel did not take the press: dragging the
  // background scrolls.
  return onMouseMoved(where, buttons);
}

CMouseEventResult AFrame::onMouseMoved(CPoint& where, const long& buttons) {
  // Hover moves come from idle.
  if ((buttons & kDragButtons) == 0 || panel_ == nullptr) return kMouseEventHandled;
  // A drag goes on only while the buttons and keys held at the press are held.
  if (!(where == lastDragPoint_) && buttons == pressButtons_) {
    lastDragPoint_ = where;
    const CPoint point = panelPoint(where);
    if (!panel_->mouseDragged(point.x, point.y) && !pressHandled_ && scrollEnabled_) {
      setScrollOffset(scrollAtPress_ + yAtPress_ - where.y);
    }
  }
  if (autoScroll_ && scrollEnabled_) {
    if (where.y <= kAutoScrollEdge) {
      setScrollOffset(scrollOffset_ - kAutoScrollStep);
    } else if (size_.bottom - where.y <= kAutoScrollEdge) {
      setScrollOffset(scrollOffset_ + kAutoScrollStep);
    }
  }
  return kMouseEventHandled;
}

CMouseEventResult AFrame::onMouseUp(CPoint& where, const long& buttons) {
  if (panel_ != nullptr) {
    const CPoint point = panelPoint(where);
    panel_->mouseReleased(point.x, point.y);
  }
  buttonDown_ = false;
  return kMouseEventHandled;
}

bool AFrame::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  return onWheel(nullptr, where, distance);
}

bool AFrame::onWheel(CDrawContext* context, const CPoint& where, float distance) {
  if (panel_ == nullptr) return false;
  if (scrollEnabled_) setScrollOffset(scrollOffset_ - static_cast<int>(distance * kWheelPixels));
  return true;
}

bool AFrame::keyDown(VstKeyCode& key) { return panel_ != nullptr && panel_->onKeyDown(key); }

bool AFrame::keyUp(VstKeyCode& key) { return panel_ != nullptr && panel_->onKeyUp(key); }

void AFrame::idle(int x, int y) {
  if (panel_ == nullptr) return;
  // The mouse hovers the panel point under it, and nothing when it is off the visible band (over
  // the strip above, or out of the window): a popup never stays after the mouse has gone. A scroll
  // (a page change) moves the panel under a mouse at rest, so the point is followed, not the mouse.
  const CPoint mouse(x, y);
  std::optional<CPoint> hovered;
  if (size_.pointInside(mouse)) hovered = panelPoint(mouse);
  if (hovered != lastTracked_ && !buttonDown_) {
    if (hovered) {
      panel_->mouseMoved(hovered->x, hovered->y);
    } else {
      panel_->mouseExited();
    }
  }
  lastTracked_ = hovered;
  prepared_ = false;
  panel_->idle();
  noticePanelChanges();
}

void AFrame::noticePanelChanges() {
  // Only the part that changes will be copied (prepareRedraw).
  if (panel_ != nullptr && !panel_->isUpToDate()) CControl::setDirty(true);
}

void AFrame::setDirty(bool dirty) {
  if (dirty) wholeBand_ = true;
  CControl::setDirty(dirty);
}

bool AFrame::isOpaque() const {
  return panel_ != nullptr && panel_->getWidth() >= size_.getWidth() && panel_->getHeight() >= size_.getHeight();
}

CRect AFrame::updateOffscreen() {
  if (offscreen_ == nullptr) {
    offscreen_ = std::make_unique<COffscreenContext>(panel_->getWidth(), panel_->getHeight(), kBlackCColor);
    panel_->setUpToDate(false);
    wholeBand_ = true;
  }
  CRect painted = kEmptyRect;
  panel_->update(offscreen_.get(), 0, 0, painted);
  panel_->paintWindow(offscreen_.get(), 0, 0, painted);
  offscreen_->resetClipRect();
  return painted;
}

CRect AFrame::prepareRedraw() {
  if (panel_ == nullptr) return size_;
  CRect changed = updateOffscreen();
  if (std::exchange(wholeBand_, false)) {
    changed = size_;
  } else if (!changed.isEmpty()) {
    // From the panel to where the band shows it in the editor frame.
    const CRect band = bandInFrame();
    changed.offset(band.left, band.top - scrollOffset_).bound(size_);
  }
  prepared_ = !changed.isEmpty();  // else no draw follows
  return changed;
}

void AFrame::draw(CDrawContext* context) {
  if (panel_ == nullptr) return;
  // A draw that no preparation came just before (the whole editor frame drawn again) paints first.
  if (offscreen_ == nullptr || !prepared_) updateOffscreen();
  prepared_ = false;
  // The kit copies only what lies in both pictures and in the context's clip.
  offscreen_->copyFrom(context, bandInFrame(), CPoint(0, scrollOffset_));
  offscreen_->resetClipRect();
}

void AFrame::removeOpenMenu(bool release) {
  if (openMenu_ == nullptr) return;
  COptionMenu* menu = openMenu_;
  openMenu_ = nullptr;
  if (editorFrame_ != nullptr) editorFrame_->removeView(menu, release);
}

void AFrame::showMenu(COptionMenu* menu) {
  removeOpenMenu(false);
  if (menu == nullptr) return;
  openMenu_ = menu;
  // From root-panel coordinates to the editor frame's: the control's top, less what is scrolled
  // away above the view.
  CRect place = menu->getViewSize();
  place.offset(0, getOffsetY() - scrollOffset_);
  menu->setViewSize(place);
  if (editorFrame_ != nullptr) {
    editorFrame_->addView(menu);
    editorFrame_->setFocusView(menu);
  }
}

void AFrame::hideMenu(bool release) { removeOpenMenu(release); }

void AFrame::close() {
  removeOpenMenu(false);
  if (panel_ != nullptr) panel_->setVisible(false);
  offscreen_.reset();
  prepared_ = false;
}
