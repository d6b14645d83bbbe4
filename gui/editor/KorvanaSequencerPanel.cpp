/*
 * Builds the sequencer section by passing each of its layout rows to addRowChild, whose returned
 * child pointers are not needed here.
 */
#include "gui/editor/KorvanaSequencerPanel.h"

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaPanelRows.h"

namespace L = EditorLayout;

KorvanaSequencerPanel::KorvanaSequencerPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui,
                                             KorvanaJackFactory* jacks)
    : APanel(instrument, gui) {
  for (const L::WidgetRow& row : L::panelRows(L::PanelId::Sequencer)) addRowChild(*this, row, jacks);
}
