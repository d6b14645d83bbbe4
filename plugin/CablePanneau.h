#pragma once
// The panel lamps the editor polls: the external-input activity, the voltage processors' link
// switches, the sequencer's sixteen step lamps and its clock.

#include "plugin/EngineAccess.h"
#include "plugin/ProgrammeVivant.h"

class CablePanneau {
 public:
  static constexpr int kLampExternalInput = 0;
  static constexpr int kFirstLinkLamp = 1;
  static constexpr int kLastLinkLamp = 3;
  static constexpr int kFirstStepLamp = 4;
  static constexpr int kLastStepLamp = 19;
  static constexpr int kLampSequencerClock = 20;

  CablePanneau(EngineAccess& engine, const ProgrammeVivant& programme) : engine_(engine), programme_(programme) {}

  // 0 or 1; the external-input and clock lamps clear their flag when read; unknown lamps give 0.
  int GetEtatLed(int lamp);

 private:
  EngineAccess& engine_;
  const ProgrammeVivant& programme_;
};
