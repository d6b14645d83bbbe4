/*
 * Turns a lamp number into 0 or 1 from engine flags, sequencer steps or programme words.
 */
#include "plugin/CablePanneau.h"

#include "presets/Parametres.h"

int CablePanneau::GetEtatLed(int lamp) {
  if (lamp == kLampExternalInput) return engine_.takeExternalInputFlag() ? 1 : 0;
  if (lamp >= kFirstLinkLamp && lamp <= kLastLinkLamp) {
    // Needs three consecutive link ids: lamp 3 reads LINK_3_4_VOLTAGE_PROCESSOR + 2.
    const int id = ParamId::LINK_3_4_VOLTAGE_PROCESSOR + (lamp - kFirstLinkLamp);
    return programme_.word(Parametres::info(id).word) >= kSwitchOn ? 1 : 0;
  }
  if (lamp >= kFirstStepLamp && lamp <= kLastStepLamp) return engine_.sequencerStepLit(lamp - kFirstStepLamp) ? 1 : 0;
  if (lamp == kLampSequencerClock) return engine_.takeSequencerClockFlag() ? 1 : 0;
  return 0;
}
