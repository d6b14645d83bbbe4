#pragma once
// An invisible rectangle that reports presses with its zone number; its panel sizes and places
// it. It takes every press, also while disabled.

#include "gui/toolkit/AComponent.h"

class AHitZoneListener;

class AHitZone : public AComponent {
 public:
  AHitZone(int zone, AHitZoneListener* listener) : zone_(zone), listener_(listener) {}

  void paint(CDrawContext* context, int x, int y) override {}
  using AComponent::paint;
  bool mousePressed(int x, int y, int buttons) override;

  int getZone() const { return zone_; }

 private:
  int zone_;
  AHitZoneListener* listener_;
};
