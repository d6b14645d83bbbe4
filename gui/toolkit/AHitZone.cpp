/*
 * Takes each press, with or without a listener to tell.
 */
#include "gui/toolkit/AHitZone.h"

#include "gui/toolkit/AHitZoneListener.h"

bool AHitZone::mousePressed(int x, int y, int buttons) {
  if (listener_ != nullptr) listener_->ClicInZone(zone_);
  return true;
}
