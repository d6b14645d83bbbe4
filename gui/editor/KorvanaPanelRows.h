#pragma once
// The instrument panels are built from the layout's rows (EditorLayout): addRowChild makes the
// child of one row with the panel's factories and adds it. The panels make the children of their
// own kinds (keyboard, hit zones, doors, curve view) themselves.
//
// Jacks are made by a KorvanaJackFactory (they register with the connection manager); without
// one, jack rows add nothing.

#include "gui/editor/KorvanaJackFactory.h"
#include "gui/editor/layout/EditorLayout.h"

class AComponent;
class APanel;

// The child of `row`, added to `panel`; null for a kind the caller makes itself and for a jack
// without a factory.
AComponent* addRowChild(APanel& panel, const EditorLayout::WidgetRow& row, KorvanaJackFactory* jacks);
