#pragma once
// The base of the components that MIDI learn can bind to a controller: knobs, sliders, switches,
// kick buttons, text displays and the cable jacks. A press on an assignable component while
// learning opens the MIDI control set-up window for its parameter.

#include "gui/toolkit/AComponent.h"

class AAssignableComponent : public AComponent {
 public:
  ~AAssignableComponent() override = default;

  bool isAssignable() const { return assignable_; }
  // Cleared by every press and set once the press turns into a drag (and by the set-up window when
  // it opens next to the component), so that the release tells a click from a drag.
  void setDragged(bool dragged) { dragged_ = dragged; }
  bool isDragged() const { return dragged_; }

 protected:
  explicit AAssignableComponent(bool assignable) : assignable_(assignable) {}

  bool assignable_;
  bool dragged_ = false;
};
