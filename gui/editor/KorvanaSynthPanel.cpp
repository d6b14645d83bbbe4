#include "gui/editor/KorvanaSynthPanel.h"

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaPanelRows.h"

namespace L = EditorLayout;

KorvanaSynthPanel::KorvanaSynthPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui,
                                     KorvanaJackFactory* jacks)
    : APanel(instrument, gui) {
  for (const L::WidgetRow& row : L::panelRows(L::PanelId::Synthesizer)) addRowChild(*this, row, jacks);
}
