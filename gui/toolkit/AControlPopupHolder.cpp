/*
 * Times how long the pointer rests on a control and puts the value popup beside it. startHover
 * notes the time, hoverElapsed is polled and answers true once per start, and show and hide go
 * through the control's panel.
 */
#include "gui/toolkit/AControlPopupHolder.h"

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/WidgetHelpers.h"

AControlPopupHolder::AControlPopupHolder(InstrumentInterface* instrument, int parameterId)
    : popup_(std::make_unique<AControlPopup>(instrument, parameterId)) {}

void AControlPopupHolder::startHover() {
  if (!hoverStart_) hoverStart_ = getTimeMillis();
}

bool AControlPopupHolder::hoverElapsed() {
  // The comparison is strict: after 1000 ms it still waits, after 1001 it fires.
  if (!hoverStart_ || getTimeMillis() - *hoverStart_ <= kHoverDelayMs) return false;
  hoverStart_.reset();
  return true;
}

void AControlPopupHolder::show(AComponent& control) {
  APanel* panel = control.getParentPanel();
  if (panel == nullptr) return;
  const CPoint place = popupPlace(control, popup_->getWidth(), popup_->getHeight(), kRightLimit, kBelowLimit);
  popup_->setLocation(place.x, place.y);
  panel->showWindow(popup_.get());
}

void AControlPopupHolder::hide(AComponent& control) {
  hoverStart_.reset();
  if (APanel* panel = control.getParentPanel()) panel->hideWindow(popup_.get());
}
