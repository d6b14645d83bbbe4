#pragma once
// The value popup of a control (a knob, a slider, a modulation jack) and its hover timer.
//
// The popup shows beside the control once the pointer has rested on it for more than a second
// (when the instrument interface wants hover popups), or at once when a drag starts (when it
// wants drag popups); it hides when the pointer leaves or the drag ends. It goes right of and
// below the control, or left of it when the control's absolute x is above 500 and above it when
// its absolute y is above 400; the root panel keeps it inside the view. A value popup gives way to
// any other window and never displaces one that cannot auto-hide.

#include <cstdint>
#include <memory>
#include <optional>

#include "gui/toolkit/AControlPopup.h"

class AComponent;

class AControlPopupHolder {
 public:
  static constexpr int64_t kHoverDelayMs = 1000;
  static constexpr int kRightLimit = 500;
  static constexpr int kBelowLimit = 400;

  AControlPopupHolder(InstrumentInterface* instrument, int parameterId);

  AControlPopup& popup() { return *popup_; }
  // Starts the hover timer unless it runs already.
  void startHover();
  void stopHover() { hoverStart_.reset(); }
  // True once the timer has run for more than the hover delay; the timer then stops.
  bool hoverElapsed();

  // Places the popup beside `control` and shows it through the control's panel; nothing for a
  // control in no panel.
  void show(AComponent& control);
  // Stops the hover timer and hides the popup when it is shown.
  void hide(AComponent& control);

 private:
  std::unique_ptr<AControlPopup> popup_;
  std::optional<int64_t> hoverStart_;
};
