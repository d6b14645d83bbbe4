#pragma once
// Told when a viewport shows another component or another part of it (ListenedViewport).

namespace juce {
class Component;
class Viewport;
}  // namespace juce

class ViewportListener {
 public:
  virtual void viewedComponentChanged(juce::Viewport* viewport, juce::Component* component) = 0;
  virtual void visibleAreaChanged(juce::Viewport* viewport, int x, int y, int width, int height) = 0;

 protected:
  ~ViewportListener() = default;
};
