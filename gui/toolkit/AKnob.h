#pragma once
// A rotary control drawn from a film strip (AKnobStyle) and bound to one plug-in parameter, which
// it reads and writes only through the instrument interface and follows as a receptor.
//
// - Dragging: linearly (up by 128 pixels covers the whole range, 2000 in fine mode: right button
//   or shift at the press) or circularly (the value follows the pointer's angle around the centre,
//   jumping to it at the press), as the instrument's knob mode says; alt inverts the mode, and a
//   style may forbid circular dragging. A circular drag does not jump across the gap between the
//   ends of its travel unless the style is endless.
// - Every edit of the user is bracketed by one begin and one end of an automated edit. A style may
//   reset the value on a double click, step it by one frame on a click without drag, or make it
//   glide back to 0.5 within 200 ms after the release (plain writes, outside the bracket).
// - The value popup shows after a hover of a second or at once while dragging; a highlight level
//   from 0 to 3 strokes a coloured frame around the knob.
// - While MIDI learn is on, a press on an assignable knob opens the set-up window for its
//   parameter and changes nothing.
//
// GUI thread only: parameter echoes reach it through the GUI interface on the GUI thread.

#include <cstdint>
#include <optional>

#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/AControlPopupHolder.h"
#include "gui/toolkit/AParameterReceptor.h"

class AKnobStyle;
class GuiInterface;
class InstrumentInterface;

class AKnob : public AAssignableComponent, public AParameterReceptor {
 public:
  static constexpr double kNormalDragScale = 128.0;
  static constexpr double kFineDragScale = 2000.0;
  static constexpr float kSpringBackTarget = 0.5f;
  static constexpr int64_t kSpringBackMs = 200;
  enum DragMode { kCircular = 0, kLinear = 2 };

  // Sized by the style, showing the parameter's value, registered as its receptor.
  AKnob(AKnobStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable);
  // Leaves the receptor registry.
  ~AKnob() override;

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  void idle() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override;

  // Takes the new style's size and shows the value with it; the drag geometry of the first style
  // stays.
  virtual void setStyle(AKnobStyle* style);
  // Writes the value to the plug-in and shows it; every change the knob makes goes through here.
  virtual void setValue(float value);
  virtual float getValue();
  void setParameter(int id, float value) override;
  void setHighlight(float value) override;
  virtual void changeParameterId(int id);
  // Shows the parameter's value as the plug-in has it now.
  virtual void refresh();
  virtual void showControlPopup();
  virtual void hideControlPopup();

  int getParameterId() const { return parameterId_; }
  int getFrameIndex() const { return frame_; }
  int getHighlight() const { return highlight_; }
  AControlPopup& getControlPopup() { return popup_.popup(); }
  // The value that a pointer at (x, y) of the knob picks in a circular drag, from `current`.
  float getValueFromPosition(int x, int y, float current);

 private:
  // Shows `value` and repaints when the frame changes.
  void showValue(float value);

  AKnobStyle* style_;
  InstrumentInterface* instrument_;
  GuiInterface* gui_;
  int parameterId_;
  int frame_ = 0;
  // The drag geometry, copied from the first style.
  float startAngle_;
  float endAngle_;
  int centerX_;
  int centerY_;
  bool circularAllowed_;
  // Spring back.
  bool springBack_;
  bool springing_ = false;
  int64_t springStart_ = 0;
  float springStartValue_ = 0.0f;
  // The drag.
  double dragScale_ = kNormalDragScale;
  DragMode dragMode_ = kLinear;
  bool pressed_ = false;
  float dragStartValue_ = 0.0f;
  int dragStartY_ = 0;
  std::optional<int64_t> lastPress_;
  AControlPopupHolder popup_;
  int highlight_ = -1;
};
