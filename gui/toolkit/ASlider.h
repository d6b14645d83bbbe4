#pragma once
// A straight fader bound to one plug-in parameter (ASliderStyle): a cursor picture moves along a
// vertical travel (value 1 at the top) or a horizontal one (value 1 at the right end),
// continuously or in steps. It follows the parameter as a receptor and behaves like the knob in
// learn mode, hover and drag popups and automated edits:
//
// - a drag changes the value by the distance moved over 128 pixels (2000 in fine mode: right
//   button or shift at the press) for a continuous slider, over the slider's height for a stepped
//   one; the press itself changes nothing;
// - a click without drag on a click-step style moves one step: up, or down on a vertical slider
//   of more than two steps clicked below its cursor, wrapping at the ends;
// - the value popup shows only for a parameter with a name.
//
// GUI thread only.

#include <cstdint>

#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/AControlPopupHolder.h"
#include "gui/toolkit/AParameterReceptor.h"

class ASliderStyle;
class GuiInterface;
class InstrumentInterface;

class ASlider : public AAssignableComponent, public AParameterReceptor {
 public:
  static constexpr float kNormalDragRange = 128.0f;
  static constexpr float kFineDragRange = 2000.0f;

  // Sized by the style, showing the parameter's value, registered as its receptor.
  ASlider(ASliderStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable);
  // Leaves the receptor registry.
  ~ASlider() override;

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  void idle() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override;

  void setParameter(int id, float value) override;
  void setHighlight(float value) override;
  virtual void refresh();
  virtual void showControlPopup();
  virtual void hideControlPopup();

  float getValue();
  // Writes the value to the plug-in, only when it differs from the plug-in's, and shows it.
  void setValue(float value);
  int getParameterId() const { return parameterId_; }
  // Pixels from the top of a vertical travel, or from the right end of a horizontal one.
  int getCursorPosition() const { return cursorPosition_; }
  int getHighlight() const { return highlight_; }
  AControlPopup& getControlPopup() { return popup_.popup(); }
  // The cursor position that shows `value` with `style`.
  static int cursorPositionOf(const ASliderStyle& style, float value);

 private:
  void showValue(float value);
  // The cursor's rectangle in the context, the slider's top-left corner at (x, y).
  CRect cursorRect(int x, int y) const;

  ASliderStyle* style_;
  InstrumentInterface* instrument_;
  GuiInterface* gui_;
  int parameterId_;
  int cursorPosition_ = 0;
  float normalRange_;
  float fineRange_;
  float dragRange_;
  bool pressed_ = false;
  int dragStart_ = 0;
  float dragStartValue_ = 0.0f;
  AControlPopupHolder popup_;
  int highlight_ = -1;
};
