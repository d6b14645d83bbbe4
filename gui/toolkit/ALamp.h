#pragma once
// A light showing one of the plug-in's LED states (ASwitchStyle: one frame per state). It polls
// the state on every idle pass and stays lit at least 100 ms after the last poll that saw its LED
// on, so that short pulses (the plug-in clears some states when they are read) stay visible. It
// paints no background and no overlay; it follows no parameter and is not assignable.

#include <cstdint>

#include "gui/toolkit/AComponent.h"

class ASwitchStyle;
class InstrumentInterface;

class ALamp : public AComponent {
 public:
  static constexpr int64_t kHoldMs = 100;

  ALamp(ASwitchStyle* style, InstrumentInterface* instrument, int ledNumber);

  // Drawn also while hidden.
  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  void idle() override;

  // Takes the new style and repaints.
  void setStyle(ASwitchStyle* style);
  ASwitchStyle* getStyle() const { return style_; }
  // Shows a polled state: a lit state at once, a dark one once the hold time has passed.
  void setValue(int state);
  int getState() const { return state_; }
  int getLedNumber() const { return ledNumber_; }

 private:
  ASwitchStyle* style_;
  InstrumentInterface* instrument_;
  int ledNumber_;
  int state_ = 0;
  int64_t holdUntil_ = 0;
};
