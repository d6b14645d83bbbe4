#pragma once
// The mouse for JUCE components that are on no desktop (the browser drawn offscreen): each press,
// drag and release goes to the component under the pointer, with positions in its own pixels, as
// a window would deliver them. A button is clicked through its own click path (JUCE's buttons
// only take a press from a pointer their window tracks), with the modifier keys held while its
// listeners run. On the message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentPointer {
 public:
  explicit ComponentPointer(juce::Component& root) : root_(root) {}

  // Points are in the root's pixels.
  void press(juce::Point<int> at, juce::ModifierKeys modifiers);
  void drag(juce::Point<int> at);
  void release(juce::Point<int> at);
  void move(juce::Point<int> at);
  void wheel(juce::Point<int> at, float distance);

  // The button's click, its listeners told with `keys` held (Shift for a snapshot's save).
  static void click(juce::Button& button, juce::ModifierKeys keys);

 private:
  juce::Component* targetAt(juce::Point<int> at) const;
  juce::MouseEvent eventFor(juce::Component& target, juce::Point<int> at, juce::ModifierKeys modifiers) const;

  juce::Component& root_;
  juce::Component::SafePointer<juce::Component> target_;
  juce::Component::SafePointer<juce::Button> button_;
  juce::ModifierKeys modifiers_;
  juce::Point<int> downAt_;
  juce::Time downTime_;
};
