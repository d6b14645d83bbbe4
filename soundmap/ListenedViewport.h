#pragma once
// A viewport that tells its listeners when it shows another component or another part of it:
// JUCE's viewport reports both only to itself.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "soundmap/ViewportListener.h"

class ListenedViewport : public juce::Viewport {
 public:
  using juce::Viewport::Viewport;
  ~ListenedViewport() override;

  void addViewportListener(ViewportListener* listener);
  void removeViewportListener(ViewportListener* listener);

  void visibleAreaChanged(const juce::Rectangle<int>& area) override;
  void viewedComponentChanged(juce::Component* component) override;

 private:
  std::vector<ViewportListener*> listeners_;
};
