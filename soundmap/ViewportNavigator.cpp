/*
 * Draws a reduced picture of a viewport's content and keeps the visible part as fractions of the
 * content's size. Scrolling refreshes just the fractions, while a new viewport, new content or a
 * new size of the navigator restarts a one-shot timer that also renews the picture. Dragging goes
 * the other way: it sends a position to the viewport and leaves the fractions to the visible-area
 * callback. setViewedViewport attaches and detaches the listeners, also for the destructor.
 */
#include "soundmap/ViewportNavigator.h"

#include <algorithm>

namespace {
const juce::Colour kViewOutline = juce::Colours::red.withAlpha(0.55f);
constexpr float kViewOutlineThickness = 2.0f;
// Marks that no drag began inside the view rectangle; mouseDrag ignores movement while dragLeft_
// is negative.
constexpr float kNoDrag = -1.0f;
}  // namespace

ViewportNavigator::ViewportNavigator(ListenedViewport* viewport) {
  setOpaque(true);
  setWantsKeyboardFocus(false);
  setViewedViewport(viewport);
}

ViewportNavigator::~ViewportNavigator() {
  stopTimer();
  setViewedViewport(nullptr);
}

void ViewportNavigator::followViewedComponent(juce::Component* component) {
  // viewed_ is a SafePointer, so content deleted in the meantime reads as null here.
  if (viewed_ != nullptr) viewed_->removeComponentListener(this);
  viewed_ = component;
  if (viewed_ != nullptr) viewed_->addComponentListener(this);
}

void ViewportNavigator::setViewedViewport(ListenedViewport* viewport) {
  // viewport_ is a plain pointer: a viewport must outlive the navigator or be replaced here before
  // it is deleted.
  if (viewport_ != nullptr) {
    viewport_->removeComponentListener(this);
    viewport_->removeViewportListener(this);
  }
  followViewedComponent(nullptr);
  viewport_ = viewport;
  if (viewport_ != nullptr) {
    followViewedComponent(viewport_->getViewedComponent());
    viewport_->addViewportListener(this);
    viewport_->addComponentListener(this);
  }
  resized();
}

// Each call restarts the countdown, so a run of quick resizes ends in a single snapshot after the
// last one.
void ViewportNavigator::resized() { startTimer(kSnapshotDelayMs); }

void ViewportNavigator::timerCallback() {
  // A juce timer repeats until stopped; one snapshot is enough.
  stopTimer();
  updateSnapshot();
  updateViewPosition();
  repaint();
}

void ViewportNavigator::viewedComponentChanged(juce::Viewport*, juce::Component* component) {
  followViewedComponent(component);
  resized();
}

void ViewportNavigator::visibleAreaChanged(juce::Viewport*, int, int, int, int) {
  updateViewPosition();
  repaint();
}

void ViewportNavigator::componentMovedOrResized(juce::Component& component, bool, bool wasResized) {
  // Scrolling moves the content without resizing it, and visibleAreaChanged already covers that.
  if (!wasResized) return;
  if (&component == viewport_) {
    updateViewPosition();
    repaint();
  } else if (&component == viewed_.getComponent()) {
    updateSnapshot();
    updateViewPosition();
    repaint();
  }
}

void ViewportNavigator::updateViewPosition() {
  if (viewport_ == nullptr) return;
  const juce::Component* content = viewport_->getViewedComponent();
  // Empty content would mean dividing by zero, so the last fractions stay.
  if (content == nullptr || content->getWidth() <= 0 || content->getHeight() <= 0) return;
  const auto contentWidth = static_cast<float>(content->getWidth());
  const auto contentHeight = static_cast<float>(content->getHeight());
  // Content 1000 pixels wide, shown from 250 through a view 400 wide, gives left_ 0.25 and width_
  // 0.4.
  left_ = static_cast<float>(viewport_->getViewPositionX()) / contentWidth;
  top_ = static_cast<float>(viewport_->getViewPositionY()) / contentHeight;
  width_ = static_cast<float>(viewport_->getViewWidth()) / contentWidth;
  height_ = static_cast<float>(viewport_->getViewHeight()) / contentHeight;
}

void ViewportNavigator::updateSnapshot() {
  if (viewport_ == nullptr || getWidth() <= 0 || getHeight() <= 0) return;
  juce::Component* content = viewport_->getViewedComponent();
  if (content == nullptr || content->getWidth() <= 0 || content->getHeight() <= 0) return;
  // The whole component, drawn at the size it is shown: a full-size picture of a zoomed map would
  // take hundreds of megabytes for a 128-pixel view.
  const float scale = std::max(static_cast<float>(getWidth()) / static_cast<float>(content->getWidth()),
                               static_cast<float>(getHeight()) / static_cast<float>(content->getHeight()));
  // The larger ratio keeps the picture at least as big as the navigator both ways. For 1000 x 500
  // content in a 128 x 128 navigator the scale is max(0.128, 0.256), a 256 x 128 picture that
  // paint squeezes to fit.
  snapshot_ = content->createComponentSnapshot(content->getLocalBounds(), true, scale);
}

bool ViewportNavigator::isPointInsideCurrentViewArea(int x, int y) const {
  const auto w = static_cast<float>(getWidth());
  const auto h = static_cast<float>(getHeight());
  const auto px = static_cast<float>(x);
  const auto py = static_cast<float>(y);
  return px >= w * left_ && px <= w * (left_ + width_) && py >= h * top_ && py <= h * (top_ + height_);
}

void ViewportNavigator::paint(juce::Graphics& g) {
  if (snapshot_.isValid()) {
    g.drawImage(snapshot_, getLocalBounds().toFloat());
  } else {
    // The component is declared opaque, so it must cover its whole area even before the first
    // snapshot.
    g.fillAll(juce::Colours::black);
  }
  if (viewport_ == nullptr) return;
  const auto w = static_cast<float>(getWidth());
  const auto h = static_cast<float>(getHeight());
  g.setColour(kViewOutline);
  g.drawRect(juce::Rectangle<float>(w * left_, h * top_, w * width_, h * height_), kViewOutlineThickness);
}

void ViewportNavigator::mouseDown(const juce::MouseEvent& event) {
  if (!event.mods.isLeftButtonDown()) return;
  if (isPointInsideCurrentViewArea(event.x, event.y)) {
    dragLeft_ = left_;
    dragTop_ = top_;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
  }
}

void ViewportNavigator::mouseDrag(const juce::MouseEvent& event) {
  if (!event.mods.isLeftButtonDown() || dragLeft_ < 0.0f || viewport_ == nullptr) return;
  const juce::Component* content = viewport_->getViewedComponent();
  if (content == nullptr || getWidth() <= 0 || getHeight() <= 0) return;
  // The distance is the total since the press, so it is added to the fraction stored by mouseDown,
  // not to left_. From 0.25, a 64-pixel drag in a 128-pixel navigator gives 0.75, cut to 0.6 when
  // width_ is 0.4. Applying the max last makes 0 win when the view is wider than the content and 1
  // - width_ is negative.
  const float newLeft = std::max(
      std::min(dragLeft_ + static_cast<float>(event.getDistanceFromDragStartX()) / static_cast<float>(getWidth()),
               1.0f - width_),
      0.0f);
  const float newTop = std::max(
      std::min(dragTop_ + static_cast<float>(event.getDistanceFromDragStartY()) / static_cast<float>(getHeight()),
               1.0f - height_),
      0.0f);
  viewport_->setViewPosition(static_cast<int>(newLeft * static_cast<float>(content->getWidth())),
                             static_cast<int>(newTop * static_cast<float>(content->getHeight())));
}

void ViewportNavigator::mouseUp(const juce::MouseEvent& event) {
  dragLeft_ = kNoDrag;
  dragTop_ = kNoDrag;
  setMouseCursor(isPointInsideCurrentViewArea(event.x, event.y) ? juce::MouseCursor::DraggingHandCursor
                                                                : juce::MouseCursor::NormalCursor);
}

void ViewportNavigator::mouseMove(const juce::MouseEvent& event) {
  setMouseCursor(isPointInsideCurrentViewArea(event.x, event.y) ? juce::MouseCursor::DraggingHandCursor
                                                                : juce::MouseCursor::NormalCursor);
}
