#pragma once
// The mini-map of a viewport: a small picture of the whole viewed component with a red rectangle
// over the part the viewport shows, which can be dragged to scroll. The picture is taken 500 ms
// after the viewed component or the navigator's size changed (at once when the viewed component
// is resized), at the navigator's own resolution.

#include <juce_gui_basics/juce_gui_basics.h>

#include "soundmap/ListenedViewport.h"

class ViewportNavigator : public juce::Component,
                          public ViewportListener,
                          public juce::ComponentListener,
                          public juce::Timer {
 public:
  static constexpr int kSnapshotDelayMs = 500;

  explicit ViewportNavigator(ListenedViewport* viewport);
  ~ViewportNavigator() override;

  // Stops following the old viewport and follows the new one (none when null).
  void setViewedViewport(ListenedViewport* viewport);
  ListenedViewport* getViewedViewport() const { return viewport_; }

  void resized() override;
  void timerCallback() override;
  void paint(juce::Graphics& g) override;

  void viewedComponentChanged(juce::Viewport* viewport, juce::Component* component) override;
  void visibleAreaChanged(juce::Viewport* viewport, int x, int y, int width, int height) override;
  void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;

  // The visible part as fractions of the viewed component's size (left, top, width, height).
  void updateViewPosition();
  void updateSnapshot();
  juce::Rectangle<float> viewArea() const { return {left_, top_, width_, height_}; }
  const juce::Image& snapshot() const { return snapshot_; }
  // Inside the red rectangle, its edges included, in the navigator's pixels.
  bool isPointInsideCurrentViewArea(int x, int y) const;

  void mouseDown(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;
  void mouseMove(const juce::MouseEvent& event) override;

 private:
  void followViewedComponent(juce::Component* component);

  ListenedViewport* viewport_ = nullptr;
  juce::Component::SafePointer<juce::Component> viewed_;
  float left_ = 0.0f;
  float top_ = 0.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  juce::Image snapshot_;
  float dragLeft_ = -1.0f;
  float dragTop_ = -1.0f;
};
