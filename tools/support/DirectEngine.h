/*
 * Forwards each EngineAccess call straight to a CKorvana on the caller's thread, with no queue or
 * lock between them. The engine is held by reference, so it must outlive this object. The engine's
 * integer answers become bools here, any nonzero value counting as true.
 */
#pragma once
// The plug-in core's road into the engine taken directly, for single-threaded tests and the
// benchmark: every call reaches the engine at once.

#include "engine/CKorvana.h"
#include "plugin/EngineAccess.h"

class DirectEngine : public EngineAccess {
 public:
  explicit DirectEngine(CKorvana& engine) : engine_(engine) {}
  void sendMessage(const ParamKorvana& message, int64_t code) override {
    // Parametrage takes a non-const pointer, so it gets a local copy and the caller's message
    // stays unchanged.
    ParamKorvana copy = message;
    engine_.Parametrage(&copy, code);
  }
  void connect(int64_t output, int64_t input) override { engine_.ValideConnection(output, input); }
  void disconnect(int64_t input) override { engine_.LibereConnectionEntree(input); }
  int64_t connectedOutput(int64_t input) const override { return engine_.RetourneConnectionEntree(input); }
  void setTrackerCurve(int64_t tracker, const float* points, int64_t count) override {
    engine_.SetCourbeTracking(tracker, points, count);
  }
  void panicRestart() override { engine_.PanicReStart(); }
  bool takeExternalInputFlag() override { return engine_.GetEtatExterne() != 0; }
  bool takeSequencerClockFlag() override { return engine_.GetClkSequenceur() != 0; }
  // Steps count from 0 here and from 1 in the engine: step 0 asks for 1.
  bool sequencerStepLit(int step) const override { return engine_.GetPasSequenceur(step + 1) != 0; }

 private:
  CKorvana& engine_;
};
