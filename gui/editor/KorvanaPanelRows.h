#pragma once
// The instrument panels are built from the layout's rows (EditorLayout): addRowChild makes the
// child of one row with the panel's factories and adds it. The panels make the children of their
// own kinds (keyboard, hit zones, doors, curve view) themselves.
//
// Jacks are made by the cable layer (its jacks register with the connection manager), reached
// through KorvanaJackFactory; without one, jack rows add nothing.

#include "gui/editor/layout/EditorLayout.h"

class AComponent;
class APanel;

class KorvanaJackFactory {
 public:
  // The jack of an Input, ModulationInput or Output row, placed, named, registered with the
  // connection manager under the row's category; the caller adds it to `panel`.
  virtual AComponent* makeJack(APanel& panel, const EditorLayout::WidgetRow& row) = 0;

 protected:
  ~KorvanaJackFactory() = default;
};

// The child of `row`, added to `panel`; null for a kind the caller makes itself and for a jack
// without a factory.
AComponent* addRowChild(APanel& panel, const EditorLayout::WidgetRow& row, KorvanaJackFactory* jacks);
