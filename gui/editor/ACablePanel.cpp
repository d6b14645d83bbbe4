#include "gui/editor/ACablePanel.h"

#include <algorithm>

#include "gui/editor/ACable.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableConnectionManager.h"
#include "gui/editor/CableSetView.h"
#include "gui/toolkit/AWindow.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/COffscreenContext.h"

ACablePanel::ACablePanel(InstrumentInterface* instrument, GuiInterface* gui, CableConnectionManager* manager)
    : APanel(instrument, gui), cables_(std::make_unique<CableSetView>()), manager_(manager) {}

ACablePanel::~ACablePanel() = default;

void ACablePanel::setFingerActive(bool active) { cables_->setFingerActive(active); }

COffscreenContext& ACablePanel::buffer() {
  if (buffer_ == nullptr) buffer_ = std::make_unique<COffscreenContext>(width_, height_, kBlackCColor);
  return *buffer_;
}

void ACablePanel::drawCables(CDrawContext* context, const CRect& area) {
  cables_->draw(context, perspectiveX_, perspectiveY_, perspective_, area);
}

void ACablePanel::idle() {
  const int64_t now = getTimeMillis();
  if (manager_ != nullptr) manager_->idle(now, cables_.get());
  cables_->idle(now);
  APanel::idle();
}

bool ACablePanel::isUpToDate() const { return !cables_->hasChanged() && APanel::isUpToDate(); }

bool ACablePanel::pressesJack(int x, int y) {
  const AComponent* under = getComponentAt(x, y);
  const int type = under->getComponentType();
  return (type == ACable::kInputType || type == ACable::kOutputType) && under->isEnabled();
}

bool ACablePanel::mousePressed(int x, int y, int buttons) {
  // A press on a jack is the jack's: near a jack a cable's hit test may reach over it (its nodes
  // bunch up there), though it leaves out the segments that touch the jacks.
  Cable* cable = pressesJack(x, y) ? nullptr : cables_->getCableAt(x + x_, y + y_);
  if (cable != nullptr) {
    cables_->setSelectedCable(cable);
    // The child pressed before keeps no drag or release of this press.
    APanel::focusLost();
    return true;
  }
  cables_->setSelectedCable(nullptr);
  return APanel::mousePressed(x, y, buttons);
}

bool ACablePanel::mouseMoved(int x, int y) {
  cables_->setFingerPosition(x, y);
  return APanel::mouseMoved(x, y);
}

bool ACablePanel::mouseDragged(int x, int y) {
  cables_->setFingerPosition(x, y);
  return APanel::mouseDragged(x, y);
}

bool ACablePanel::onKeyDown(VstKeyCode& key) {
  if (key.virt == kVirtBackspace || key.virt == kVirtDelete) {
    cables_->deleteSelectedCable();
    return true;
  }
  return APanel::onKeyDown(key);
}

void ACablePanel::currentPositionChanged(int x, int y) {
  if (x == lastViewX_ && y == lastViewY_) return;
  if (lastViewX_ != -1) {
    // Against the movement: a view that scrolls down swings the cables down, at most by kMaxSwing.
    const int dx = std::min((lastViewX_ - x) / kSwingDivisor, kMaxSwing);
    const int dy = std::min((lastViewY_ - y) / kSwingDivisor, kMaxSwing);
    cables_->moveCables(dx, dy);
  }
  lastViewX_ = x;
  lastViewY_ = y;
  APanel::currentPositionChanged(x, y);
}

// The buffer holds the panel at its own origin; the panel lies at (x, y) of the context.

void ACablePanel::paint(CDrawContext* context, int x, int y) {
  COffscreenContext& children = buffer();
  APanel::paint(&children, 0, 0);
  children.copyFrom(context, CRect(x, y, x + width_, y + height_));
  context->setClipRect(CRect(0, 0, width_, height_));
  drawCables(context, CRect(x, y, x + width_, y + height_));
}

void ACablePanel::paint(CDrawContext* context, int x, int y, CRect& clip) {
  COffscreenContext& children = buffer();
  CRect own = CRect(clip).offset(-x, -y);
  APanel::paint(&children, 0, 0, own);
  children.resetClipRect();
  context->setClipRect(clip);
  children.copyFrom(context, clip, own.getTopLeft());
  context->setClipRect(CRect(x, y, x + width_, y + height_));
  drawCables(context, clip);
  context->setClipRect(CRect(0, 0, width_, height_));
}

void ACablePanel::measureQuality() {
  const int64_t now = getTimeMillis();
  if (qualityCounter_ == -1) {
    qualityCounter_ = 0;
    measurementStart_ = now;
  } else if (!cables_->hasChanged()) {
    qualityCounter_ = -1;
  } else if (++qualityCounter_ >= kMeasuredFrames) {
    cables_->getPhysics().setRenderingQuality(now - measurementStart_ <= kFastFramesMillis);
    qualityCounter_ = -1;
  }
}

void ACablePanel::update(CDrawContext* context, int x, int y, CRect& painted) {
  measureQuality();
  COffscreenContext& children = buffer();
  const CRect panel(x, y, x + width_, y + height_);
  if (!upToDate_ || painting_) {
    upToDate_ = true;
    painting_ = false;
    paint(context, x, y);
    painted = panel;
    return;
  }
  if (!dirty_.isEmpty()) {
    CRect area = CRect(dirty_).offset(x, y);
    dirty_ = kEmptyRect;
    paint(context, x, y, area);
    painted = CRect(area).offset(-x, -y);
  }
  // Children that changed repaint into the buffer; `painted` is in panel coordinates meanwhile.
  APanel::update(&children, 0, 0, painted);
  children.resetClipRect();
  const bool cablesChanged = cables_->hasChanged();
  if (painted.isEmpty() && !cablesChanged) return;
  painted.offset(x, y);

  const CRect whole(0, 0, width_, height_);
  if (cablesChanged) {
    CRect range;
    cables_->getChangeRange(range);
    unionRect(painted, range.isEmpty() ? range : CRect(range).offset(x, y));
  }
  // Cables may reach beyond the panel (a swing has no upper limit): copy and draw only inside it.
  painted.bound(panel);
  context->setClipRect(whole);
  children.copyFrom(context, painted, CPoint(painted.left - x, painted.top - y));
  // The area holds where moving cables were and where they go: what lies outside stays as it is.
  context->setClipRect(painted);
  drawCables(context, painted);
  context->setClipRect(whole);
  if (window_ != nullptr) {
    context->setClipRect(CRect(x + window_->getX(), y + window_->getY(), x + window_->getX() + window_->getWidth(),
                               y + window_->getY() + window_->getHeight()));
  }
}
