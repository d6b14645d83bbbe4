#pragma once
// A bitmap button that follows no parameter and reports its presses and releases to a listener.
// Its status is the strip row it shows. A latching button never changes its own status (its owner
// or its group sets it); a momentary one (setAuto) shows 1 exactly between press and release.
// Without an overlay it does not paint its background: its picture must cover its rectangle.

#include "gui/toolkit/AComponent.h"

class AButtonListener;
class AButtonStyle;
class InstrumentInterface;

class AButton : public AComponent {
 public:
  // Sized by the style when one is given.
  AButton(AButtonStyle* style, InstrumentInterface* instrument);

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  void idle() override {}
  // Taken while enabled.
  bool mouseMoved(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  // Taken also while disabled.
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override { return true; }

  void setListener(AButtonListener* listener) { listener_ = listener; }
  AButtonListener* getListener() const { return listener_; }
  void setAuto(bool momentary) { momentary_ = momentary; }
  int getStatus() const { return status_; }
  // Repaints when the status changes.
  void setStatus(int status);

 protected:
  AButtonStyle* style_;
  InstrumentInterface* instrument_;

 private:
  int status_ = 0;
  AButtonListener* listener_ = nullptr;
  bool momentary_ = false;
};
