#pragma once
// The synthesizer section of the editor: its knobs, sliders, switches, lamps, buttons and jacks,
// built from the layout's rows. Every child follows and sets its parameter itself.
//
// The rows of the kinds the panel makes itself (the small curve view, the door hit zones and the
// two trap doors) are not built yet: they add nothing.

#include "gui/toolkit/APanel.h"

class KorvanaGuiInterface;
class KorvanaJackFactory;

class KorvanaSynthPanel : public APanel {
 public:
  // `jacks` may be null (no jacks).
  KorvanaSynthPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui, KorvanaJackFactory* jacks);
};
