#pragma once
// The tuning, LFO and sequencer section of the editor: its knobs, sliders, kick buttons, the step
// and clock lamps and its jacks, built from the layout's rows. Every child follows and sets its
// parameter itself; the panel has no behaviour of its own.

#include "gui/toolkit/APanel.h"

class KorvanaGuiInterface;
class KorvanaJackFactory;

class KorvanaSequencerPanel : public APanel {
 public:
  // `jacks` may be null (no jacks).
  KorvanaSequencerPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui, KorvanaJackFactory* jacks);
};
