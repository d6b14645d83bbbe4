#include "gui/toolkit/AKickButton.h"

#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/WidgetHelpers.h"

AKickButton::AKickButton(ASwitchStyle* style, InstrumentInterface* instrument, int parameterId)
    : ASwitch(style, instrument, parameterId, true) {}

void AKickButton::paint(CDrawContext* context, int x, int y) {
  const int held = held_ ? 1 : 0;
  paintFrame(context, x, y, style_->reverse ? held : 1 - held);
}

bool AKickButton::mousePressed(int x, int y, int buttons) {
  if (learnPress(*this, *instrument_, parameterId_)) return true;
  held_ = true;
  setValue(1.0f);
  return true;
}

bool AKickButton::mouseReleased(int x, int y) {
  // Only a press that held the button lets it go: the press that opened the set-up window wrote
  // nothing, and its release writes nothing either.
  if (held_) {
    held_ = false;
    setValue(0.0f);
  }
  return true;
}
