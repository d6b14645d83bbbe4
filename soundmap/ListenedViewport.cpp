/*
 * Passes the viewport's two change callbacks on to the registered listeners, in the order they
 * were added. The list holds plain pointers it does not own, so a listener has to remove itself
 * before it is destroyed.
 */
#include "soundmap/ListenedViewport.h"

#include <algorithm>

ListenedViewport::~ListenedViewport() = default;

void ListenedViewport::addViewportListener(ViewportListener* listener) {
  // Adding a listener twice keeps one entry, so it is told once per change.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void ListenedViewport::removeViewportListener(ViewportListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// A listener may leave while it is told: each is told from a copy, if it is still listening.
void ListenedViewport::visibleAreaChanged(const juce::Rectangle<int>& area) {
  const std::vector<ViewportListener*> listening = listeners_;
  for (ViewportListener* listener : listening) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    listener->visibleAreaChanged(this, area.getX(), area.getY(), area.getWidth(), area.getHeight());
  }
}

void ListenedViewport::viewedComponentChanged(juce::Component* component) {
  // Looping over listeners_ itself would break here, because a callback that adds or removes a
  // listener can invalidate the iterators.
  const std::vector<ViewportListener*> listening = listeners_;
  for (ViewportListener* listener : listening) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    listener->viewedComponentChanged(this, component);
  }
}
