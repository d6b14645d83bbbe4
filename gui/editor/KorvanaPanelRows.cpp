/*
 * Picks the panel factory that matches a layout row's kind and returns the new child, so that the
 * panels share one way of building their common controls. Jacks come from the separate jack
 * factory instead and may be missing, so callers that use the result must expect null.
 */
#include "gui/editor/KorvanaPanelRows.h"

#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASwitch.h"

namespace L = EditorLayout;

AComponent* addRowChild(APanel& panel, const L::WidgetRow& row, KorvanaJackFactory* jacks) {
  const int x = row.bounds.x;
  const int y = row.bounds.y;
  switch (row.kind) {
    case L::Kind::Knob: return panel.CreateKnob(row.style, row.id, x, y);
    case L::Kind::Slider: return panel.CreateSlider(row.style, row.id, x, y);
    case L::Kind::Switch: return panel.CreateSwitch(row.style, row.id, x, y);
    case L::Kind::KickButton: return panel.CreateKickButton(row.style, row.id, x, y);
    case L::Kind::Lamp: return panel.CreateLamp(row.style, row.id, x, y);
    case L::Kind::Button: {
      AButton* button = panel.CreateButton(row.style, x, y);
      // CreateButton takes no id, so the row's id is stored afterwards;
      // KorvanaSynthPanel::buttonPressed reads it back.
      button->setUserId(row.id);
      return button;
    }
    case L::Kind::Input:
    case L::Kind::ModulationInput:
    case L::Kind::Output: {
      if (jacks == nullptr) return nullptr;
      AComponent* jack = jacks->makeJack(panel, row);
      // The factory may return null, and then nothing is added.
      if (jack != nullptr) panel.addComponent(jack);
      return jack;
    }
    default: return nullptr;
  }
}
