#pragma once
// A momentary push button bound to one plug-in parameter: the parameter is 1 while the button is
// held and 0 after (plain writes). Its picture shows only whether it is held (frame 0 while held,
// or frame 1 with a reversed style), never the parameter's value. Always assignable.

#include "gui/toolkit/ASwitch.h"

class AKickButton : public ASwitch {
 public:
  AKickButton(ASwitchStyle* style, InstrumentInterface* instrument, int parameterId);

  // Drawn also while hidden.
  void paint(CDrawContext* context, int x, int y) override;
  using ASwitch::paint;
  // Taken also while disabled.
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;

  bool isHeld() const { return held_; }

 private:
  bool held_ = false;
};
