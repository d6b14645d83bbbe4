/*
 * Turns layout rows into connector styles and into jacks wired to the instrument's connection
 * manager. The styles go into the GUI interface's table first, because makeLayoutJack looks its
 * style up there by the row's style. A jack is then created, registered under the row's category
 * and placed, and addLayoutJack also puts it in the panel.
 */
#include "tests/support/editor/LayoutConnectorStyles.h"

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/AModulationInput.h"
#include "gui/editor/CableConnectionManager.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/InstrumentInterface.h"

namespace L = EditorLayout;

void addLayoutConnectorStyles(StyleTable<ACableConnectorStyle>& table) {
  for (const L::ConnectorStyle& s : L::connectorStyles()) {
    CBitmap* picture = s.bitmap == L::kNoBitmap ? nullptr : BitmapManager::getBitmap(s.bitmap);
    // Without a positive frame count, the count is left to the style's own constructor.
    ACableConnectorStyle& style = s.frames > 0 ? table.emplace(picture, s.width, s.height, true, s.frames)
                                               : table.emplace(picture, s.width, s.height, true);
    // Set after construction, and only when the row names a plug picture.
    if (s.plugBitmap != L::kNoBitmap) style.plugBitmap = BitmapManager::getTransparentBitmap(s.plugBitmap);
  }
}

ACable* makeLayoutJack(APanel& panel, const L::WidgetRow& row) {
  InstrumentInterface* instrument = panel.getInstrumentInterface();
  ACableConnectorStyle* style = panel.getGuiInterface()->GetConnectorStyle(row.style);
  CableConnectionManager& manager = *instrument->getConnectionManager();
  ACable* jack = nullptr;
  switch (row.kind) {
    case L::Kind::Output: {
      auto* output = new ACableOutput(style, instrument, row.id, row.name, ACable::kAudio);
      // Of the three kinds, only outputs take the row's flavour.
      output->setFlavor(row.flavour);
      manager.registerOutputConnector(output, row.category);
      jack = output;
      break;
    }
    case L::Kind::Input: {
      auto* input = new ACableInput(style, instrument, row.id, row.name, ACable::kAudio);
      manager.registerInputConnector(input, row.category);
      jack = input;
      break;
    }
    case L::Kind::ModulationInput: {
      auto* input = new AModulationInput(style, instrument, row.id, row.amount, row.name, ACable::kAudio);
      manager.registerInputConnector(input, row.category);
      jack = input;
      break;
    }
    default:
      // Leaves before anything is created or registered.
      return nullptr;
  }
  jack->setLocation(row.bounds.x, row.bounds.y);
  return jack;
}

// Null passes through for a row that is not a jack, and the panel is then left untouched.
ACable* addLayoutJack(APanel& panel, const L::WidgetRow& row) {
  ACable* jack = makeLayoutJack(panel, row);
  if (jack != nullptr) panel.addComponent(jack);
  return jack;
}
