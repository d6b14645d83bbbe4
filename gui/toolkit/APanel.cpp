/*
 * Draws a tree of nested panels and widgets and passes input down it. Paint and mouse positions
 * are shifted at each step down to a child, and shifted back when a background or a window climbs
 * to the parent. Removing a child or hiding a window only marks a dirty rectangle, which a later
 * update draws. Handlers may change the child list or the open window during a walk, so the paint,
 * idle and mouse walks use indexes or copies, and pressed_, hovered_ and window_ are cleared when
 * their target leaves.
 */
#include "gui/toolkit/APanel.h"

#include <vector>

#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/AWindow.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CDrawContext.h"

namespace {

// Windows are kept this far above the bottom of the visible view.
constexpr int kWindowBottomMargin = 30;

CRect rectOf(const AComponent& component, int x, int y) {
  return CRect(x + component.getX(), y + component.getY(), x + component.getX() + component.getWidth(),
               y + component.getY() + component.getHeight());
}

// Whether two rectangles overlap; rectangles that merely touch count as overlapping.
bool meetsOrTouches(const CRect& a, const CRect& b) {
  return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

}  // namespace

APanel::APanel(InstrumentInterface* instrument, GuiInterface* gui)
    : gui_(gui), instrument_(instrument), dirty_(kEmptyRect) {}

APanel::~APanel() {
  // A window still open here outlives the panel: it must not come back to it.
  if (window_ != nullptr) window_->setContainer(nullptr);
  window_ = nullptr;
  removeDeleteAllComponents();
}

AFrame* APanel::getFrame() const {
  const APanel* parent = getParentPanel();
  // Only the root's frame_ counts; nested panels climb to it.
  return parent != nullptr ? parent->getFrame() : frame_;
}

int APanel::getAbsolutePosX(bool inWindow) const {
  const APanel* parent = getParentPanel();
  // Nested offsets add up: a panel at 20 inside one at 100 on the root gives 120. The root
  // contributes the frame's offset, and only for window coordinates.
  if (parent != nullptr) return parent->getAbsolutePosX(inWindow) + x_;
  return inWindow && frame_ != nullptr ? frame_->getOffsetX() : 0;
}

int APanel::getAbsolutePosY(bool inWindow) const {
  const APanel* parent = getParentPanel();
  if (parent != nullptr) return parent->getAbsolutePosY(inWindow) + y_;
  // Scrolling down moves the content up in the window, hence the subtraction.
  return inWindow && frame_ != nullptr ? frame_->getOffsetY() - frame_->getScrollOffset() : 0;
}

void APanel::paint(CDrawContext* context, int x, int y) {
  // Stops a paint that reaches this panel again from within its own children.
  if (painting_) return;
  painting_ = true;
  CRect area = rectAt(x, y);
  paintBack(context, area, CPoint(0, 0), kOpaque);
  for (size_t i = 0; i < components_.size(); ++i) {
    AComponent* child = components_[i];
    context->setClipRect(rectOf(*child, x, y));
    child->paint(context, x + child->getX(), y + child->getY());
    context->setClipRect(area);
  }
  paintForeground(context, area, CPoint(0, 0), kOpaque);
  painting_ = false;
}

void APanel::paint(CDrawContext* context, int x, int y, CRect& clip) {
  if (painting_) return;
  painting_ = true;
  context->setClipRect(clip);
  // The panel point at clip's corner: a clip starting at (30, 40) in a panel drawn at (10, 10)
  // gives (20, 30).
  const CPoint offset(clip.left - x, clip.top - y);
  paintBack(context, clip, offset, kOpaque);
  for (size_t i = 0; i < components_.size(); ++i) {
    AComponent* child = components_[i];
    CRect part = clip & rectOf(*child, x, y);
    if (part.isEmpty()) continue;
    context->setClipRect(part);
    child->paint(context, x + child->getX(), y + child->getY(), part);
  }
  context->setClipRect(clip);
  paintForeground(context, clip, offset, kOpaque);
  painting_ = false;
}

void APanel::update(CDrawContext* context, int x, int y, CRect& painted) {
  if (updating_ || painting_) return;
  updating_ = true;
  if (!upToDate_) {
    // Set before painting, so that a change reported during the paint is kept for the next update.
    upToDate_ = true;
    paint(context, x, y);
    painted = rectAt(x, y);
  } else if (!dirty_.isEmpty()) {
    // dirty_ is in panel coordinates, and offset works in place, so a copy is moved. dirty_ is
    // emptied before painting to keep what is added meanwhile.
    CRect area = CRect(dirty_).offset(x, y);
    dirty_ = kEmptyRect;
    paint(context, x, y, area);
    painted = area;
  } else {
    // What the previous child drew; a later child that overlaps anything drawn before it is drawn
    // again whole, so that it stays on top.
    CRect drawn(0, 0, 0, 0);
    for (size_t i = 0; i < components_.size(); ++i) {
      AComponent* child = components_[i];
      const CRect childRect = rectOf(*child, x, y);
      context->setClipRect(childRect);
      // If A at (0, 0, 10, 10) was drawn, B at (5, 5, 20, 20) after it is painted whole even when
      // B itself is up to date.
      if (painted.isEmpty() || !meetsOrTouches(painted, childRect)) {
        child->update(context, x + child->getX(), y + child->getY(), drawn);
      } else {
        child->paint(context, x + child->getX(), y + child->getY());
        drawn = childRect;
      }
      context->setClipRect(rectAt(x, y));
      if (!drawn.isEmpty()) unionRect(painted, drawn);
    }
    paintForeground(context, painted, CPoint(painted.left - x, painted.top - y), kOpaque);
  }
  updating_ = false;
}

void APanel::paintWindow(CDrawContext* context, int x, int y, CRect& painted) {
  if (window_ == nullptr) return;
  window_->paint(context, x + window_->getX(), y + window_->getY());
  unionRect(painted, rectOf(*window_, x, y));
}

bool APanel::isUpToDate() const {
  // A waiting dirty rectangle counts too: without it a removed child or a hidden window would stay
  // on screen until something else changed.
  if (!upToDate_ || !dirty_.isEmpty()) return false;
  for (const AComponent* child : components_) {
    if (!child->isUpToDate()) return false;
  }
  return window_ == nullptr || window_->isUpToDate();
}

void APanel::idle() {
  if (idling_) return;
  idling_ = true;
  if (window_ != nullptr) window_->idle();
  listChanged_ = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->idle();
    // A child's idle added or removed children: the rest waits for the next pass.
    if (listChanged_) break;
  }
  idling_ = false;
}

void APanel::press(AComponent* component) {
  if (component == pressed_) return;
  // The new child gains the focus before the old one loses it, and pressed_ names the old one
  // during both calls.
  component->focusGained();
  if (pressed_ != nullptr) pressed_->focusLost();
  pressed_ = component;
}

bool APanel::mousePressed(int x, int y, int buttons) {
  if (window_ != nullptr && window_->contains(x, y)) {
    // Kept locally, because a handler may hide the window and clear window_.
    AWindow* window = window_;
    press(window);
    window->mousePressed(x - window->getX(), y - window->getY(), buttons);
    return true;
  }
  // A handler may add or remove children: walk a copy and skip those that left meanwhile.
  const std::vector<AComponent*> candidates(components_.rbegin(), components_.rend());
  // Reverse order, since the last child is painted on top.
  for (AComponent* child : candidates) {
    // Membership is tested first: a child that has left may be deleted and must not be called.
    if (!containsComponent(child) || !child->isVisible() || !child->contains(x, y)) continue;
    // The focus comes before the answer; a child that declines loses it to the next one tried.
    press(child);
    if (child->mousePressed(x - child->getX(), y - child->getY(), buttons)) return true;
  }
  // With no taker, the whole panel is marked for repainting and the focus is dropped.
  upToDate_ = false;
  if (pressed_ != nullptr) pressed_->focusLost();
  pressed_ = nullptr;
  return false;
}

bool APanel::mouseDragged(int x, int y) {
  if (pressed_ == nullptr) return false;
  return pressed_->mouseDragged(x - pressed_->getX(), y - pressed_->getY());
}

bool APanel::mouseReleased(int x, int y) {
  if (pressed_ == nullptr) return false;
  pressed_->mouseReleased(x - pressed_->getX(), y - pressed_->getY());
  return true;
}

bool APanel::mouseMoved(int x, int y) {
  if (window_ != nullptr && window_->contains(x, y)) {
    AWindow* window = window_;
    press(window);
    return window->mouseMoved(x - window->getX(), y - window->getY());
  }
  const std::vector<AComponent*> candidates(components_.rbegin(), components_.rend());
  for (AComponent* child : candidates) {
    if (!containsComponent(child) || !child->contains(x, y)) continue;
    if (!child->mouseMoved(x - child->getX(), y - child->getY())) continue;
    if (child != hovered_) {
      if (hovered_ != nullptr) hovered_->mouseExited();
      hovered_ = child;
    }
    return true;
  }
  if (hovered_ != nullptr) {
    AComponent* left = hovered_;
    // Cleared before the call, so that a handler coming back here does not find the child still
    // hovered.
    hovered_ = nullptr;
    left->mouseExited();
  }
  return false;
}

bool APanel::mouseExited() {
  if (hovered_ != nullptr) {
    AComponent* left = hovered_;
    hovered_ = nullptr;
    left->mouseExited();
  }
  return true;
}

void APanel::focusLost() {
  if (pressed_ == nullptr) return;
  AComponent* previous = pressed_;
  pressed_ = nullptr;
  previous->focusLost();
}

bool APanel::onKeyDown(VstKeyCode& key) {
  // Keys go in list order, without regard to focus, until a child takes one.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i]->onKeyDown(key)) return true;
  }
  return false;
}

bool APanel::onKeyUp(VstKeyCode& key) {
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i]->onKeyUp(key)) return true;
  }
  return false;
}

AComponent* APanel::getComponentAt(int x, int y) {
  for (AComponent* child : components_) {
    // The first match in list order wins; nested panels carry the search on, and a spot without a
    // child yields the panel itself.
    if (child->contains(x, y)) return child->getComponentAt(x - child->getX(), y - child->getY());
  }
  return this;
}

void APanel::currentPositionChanged(int x, int y) {
  // The position is passed on unshifted, unlike mouse events.
  for (AComponent* child : components_) child->currentPositionChanged(x, y);
}

void APanel::setVisible(bool visible) {
  for (AComponent* child : components_) child->setVisible(visible);
}

void APanel::removeComponent(AComponent* component) {
  if (!containsComponent(component)) return;
  unionRect(dirty_, component->getRect());
  AContainer::removeComponent(component);
}

void APanel::componentLeaving(AComponent* component) {
  // Later drags, releases and hover exits would otherwise go to a child that may be deleted.
  if (pressed_ == component) pressed_ = nullptr;
  if (hovered_ == component) hovered_ = nullptr;
}

void APanel::paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) {
  if (APanel* parent = getParentPanel()) {
    // The offset is moved into the parent's coordinates: with the panel at (30, 40), (5, 5)
    // becomes (35, 45). A panel that overrides this ends the climb unless it calls the base.
    parent->paintBack(context, area, CPoint(offset).offset(x_, y_), alpha);
  }
}

void APanel::paintForeground(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) {}

void APanel::repaintComponent(AComponent* component) { component->repaint(); }

bool APanel::showWindow(AWindow* window) {
  if (APanel* parent = getParentPanel()) {
    // Each level adds its own position, so the window arrives in root coordinates.
    window->setLocation(window->getX() + x_, window->getY() + y_);
    return parent->showWindow(window);
  }
  if (window_ != nullptr) {
    if (window_ == window) return true;
    if (!window_->canAutoHide() && window->canAutoHide()) return false;
    hideWindow(nullptr);
  }
  if (frame_ != nullptr) {
    CRect view;
    frame_->getViewRect(view);
    view.bottom -= kWindowBottomMargin;
    int x = window->getX();
    int y = window->getY();
    // Right and bottom are corrected before left and top, so a window larger than the view keeps
    // its top-left corner visible. In a view from 0 to 400, a window 100 wide at 350 moves to 300.
    if (x + window->getWidth() > view.right) x = view.right - window->getWidth();
    if (x < view.left) x = view.left;
    if (y + window->getHeight() > view.bottom) y = view.bottom - window->getHeight();
    if (y < view.top) y = view.top;
    window->setLocation(x, y);
  }
  window->windowOpening();
  // The window reaches the panel's frame and interfaces like a child, though it is not in the list.
  window->setContainer(this);
  window_ = window;
  return true;
}

void APanel::hideWindow(AWindow* window) {
  if (APanel* parent = getParentPanel()) {
    parent->hideWindow(window);
    return;
  }
  // A null argument means whichever window is open.
  if (window_ == nullptr || (window != nullptr && window != window_)) return;
  if (pressed_ == window_) pressed_ = nullptr;
  if (frame_ != nullptr) frame_->setDirty(true);
  // The window is not in the child list, so its former place is marked here, as removeComponent
  // does for a child.
  unionRect(dirty_, window_->getRect());
  AWindow* hidden = window_;
  window_ = nullptr;
  hidden->setContainer(nullptr);
}

AWindow* APanel::getWindow() {
  if (window_ != nullptr) return window_;
  APanel* parent = getParentPanel();
  return parent != nullptr ? parent->getWindow() : nullptr;
}

void APanel::setAutoScroll(bool on) {
  if (APanel* parent = getParentPanel()) {
    parent->setAutoScroll(on);
  } else if (frame_ != nullptr) {
    frame_->setAutoScroll(on);
  }
}

// Returns the concrete widget type, so the factories need no cast. The widget joins the list and
// is deleted with the panel unless it is taken out first.
template <class Widget>
Widget* APanel::place(Widget* widget, int x, int y) {
  widget->setLocation(x, y);
  addComponent(widget);
  return widget;
}

AKnob* APanel::CreateKnob(int style, int param, int x, int y) {
  // The style tables are reached through gui_, so a panel that makes widgets needs a non-null one.
  return place(new AKnob(gui_->GetKnobStyle(style), instrument_, param, true), x, y);
}

ASlider* APanel::CreateSlider(int style, int param, int x, int y) {
  return place(new ASlider(gui_->GetSliderStyle(style), instrument_, param, true), x, y);
}

ASwitch* APanel::CreateSwitch(int style, int param, int x, int y) {
  return place(new ASwitch(gui_->GetSwitchStyle(style), instrument_, param, true), x, y);
}

AKickButton* APanel::CreateKickButton(int style, int param, int x, int y) {
  // Takes no assignable flag, because kick buttons are always assignable.
  return place(new AKickButton(gui_->GetSwitchStyle(style), instrument_, param), x, y);
}

ALamp* APanel::CreateLamp(int style, int led, int x, int y) {
  return place(new ALamp(gui_->GetSwitchStyle(style), instrument_, led), x, y);
}

AButton* APanel::CreateButton(int style, int x, int y) {
  return place(new AButton(gui_->GetButtonStyle(style), instrument_), x, y);
}
