#pragma once
// The jacks of the instrument's panels, made from their layout rows: an output, an input or a
// modulation input with the row's connector style, id, name and (for an output) flavour,
// registered with the connection manager under the row's category and placed at the row's place
// in its panel. All of them carry audio.
//
// The style comes from the panel's GUI interface and the connection manager from its instrument
// interface, which must have one.

#include "gui/editor/layout/EditorLayout.h"

class AComponent;
class APanel;

class KorvanaJackFactory {
 public:
  virtual ~KorvanaJackFactory() = default;

  // The jack of an Input, ModulationInput or Output row; the caller adds it to `panel`. Null for
  // a row of another kind.
  virtual AComponent* makeJack(APanel& panel, const EditorLayout::WidgetRow& row);
};
