#pragma once
// The editor's instrument interface as the curve views see it, over the in-memory plug-in: the
// toolkit's fake interface with the curve interface answered by FakeVstInstrument.

#include <algorithm>

#include "gui/editor/KorvanaCurveInterface.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

class FakeKorvanaInterface : public FakeInstrumentInterface, public KorvanaCurveInterface {
 public:
  explicit FakeKorvanaInterface(FakeVstInstrument* plugin) : FakeInstrumentInterface(plugin), plugin_(plugin) {}

  int GetNbPointPerCurve() override { return plugin_->GetNbPointPerCurve(); }
  Points GetCurve(int k) override {
    Points points{};
    const float* curve = plugin_->GetCurve(k);
    std::copy(curve, curve + kPointCount, points.begin());
    return points;
  }
  void SetCurve(int k, const float* points) override { plugin_->SetCurve(k, points); }
  bool GetTrackingActif(int k) override { return plugin_->GetTrackingActif(k); }
  float GetTrackingPos(int k, long& unused) override { return plugin_->GetTrackingPos(k, unused); }

 private:
  FakeVstInstrument* plugin_;
};
