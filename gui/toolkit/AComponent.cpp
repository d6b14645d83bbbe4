/*
 * Supplies the default behaviour of a component: plain geometry, event handlers that decline
 * everything, and the up-to-date flag. Setters that change the look only clear that flag, and
 * update later paints and sets it again. Frame and absolute position are found by asking the
 * parent panel. Moving or resizing here does not clear the flag, so the caller asks for the
 * repaint.
 */
#include "gui/toolkit/AComponent.h"

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"

void AComponent::setBounds(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
}

void AComponent::setLocation(int x, int y) {
  x_ = x;
  y_ = y;
}

bool AComponent::contains(int px, int py) const {
  // Half-open on both axes, so neighbours that share an edge never both claim a pixel: x 10 with
  // width 5 takes 10 to 14.
  return px >= x_ && px < x_ + width_ && py >= y_ && py < y_ + height_;
}

// The cast answers null both without a container and for a container that is not a panel.
APanel* AComponent::getParentPanel() const { return dynamic_cast<APanel*>(container_); }

AFrame* AComponent::getFrame() const {
  const APanel* panel = getParentPanel();
  return panel != nullptr ? panel->getFrame() : nullptr;
}

int AComponent::getAbsolutePosX(bool inWindow) const {
  const APanel* panel = getParentPanel();
  // Adds the own offset to the panel's absolute position: 5 in a panel at 100 gives 105.
  return panel != nullptr ? panel->getAbsolutePosX(inWindow) + x_ : 0;
}

int AComponent::getAbsolutePosY(bool inWindow) const {
  const APanel* panel = getParentPanel();
  return panel != nullptr ? panel->getAbsolutePosY(inWindow) + y_ : 0;
}

void AComponent::paint(CDrawContext* context, int x, int y, CRect& clip) { paint(context, x, y); }

void AComponent::update(CDrawContext* context, int x, int y, CRect& painted) {
  if (upToDate_) {
    painted = kEmptyRect;
    return;
  }
  // Set before painting, so that a paint which asks for a repaint leaves the component out of date
  // for another pass.
  upToDate_ = true;
  paint(context, x, y);
  painted = CRect(x, y, x + width_, y + height_);
}

bool AComponent::isUpToDate() const { return upToDate_; }

void AComponent::idle() {}

void AComponent::focusGained() { hasFocus_ = true; }

void AComponent::focusLost() { hasFocus_ = false; }

bool AComponent::mouseMoved(int x, int y) { return false; }

bool AComponent::mouseDragged(int x, int y) { return false; }

bool AComponent::mousePressed(int x, int y, int buttons) { return false; }

bool AComponent::mouseReleased(int x, int y) { return false; }

bool AComponent::mouseExited() { return false; }

bool AComponent::onWheel(int x, int y, float distance) { return false; }

bool AComponent::onKeyDown(VstKeyCode& key) { return false; }

bool AComponent::onKeyUp(VstKeyCode& key) { return false; }

// The point is not tested here; a caller that needs a hit checks contains() first.
AComponent* AComponent::getComponentAt(int x, int y) { return this; }

void AComponent::currentPositionChanged(int x, int y) {}

void AComponent::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  upToDate_ = false;
}

long AComponent::controlModifierClicked(CDrawContext* context, CControl* control, long buttons) { return 0; }

bool AComponent::isVisible() const { return visible_; }

void AComponent::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  upToDate_ = false;
}
