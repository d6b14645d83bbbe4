/*
 * Builds a connector widget from a layout row in three steps: create the kind the row asks for,
 * register it with the connection manager as an input or output, then place it. The manager is
 * dereferenced before the kind is looked at, so the instrument needs one even for a row that
 * yields null.
 */
#include "gui/editor/KorvanaJackFactory.h"

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/AModulationInput.h"
#include "gui/editor/CableConnectionManager.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"

namespace L = EditorLayout;

AComponent* KorvanaJackFactory::makeJack(APanel& panel, const L::WidgetRow& row) {
  InstrumentInterface* instrument = panel.getInstrumentInterface();
  ACableConnectorStyle* style = panel.getGuiInterface()->GetConnectorStyle(row.style);
  CableConnectionManager& manager = *instrument->getConnectionManager();
  ACable* jack = nullptr;
  switch (row.kind) {
    case L::Kind::Output: {
      auto* output = new ACableOutput(style, instrument, row.id, row.name, ACable::kAudio);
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
    // Leaves before the placement below, so `jack` is set whenever setLocation is reached, and
    // nothing has been created or registered.
    default: return nullptr;
  }
  jack->setLocation(row.bounds.x, row.bounds.y);
  return jack;
}
