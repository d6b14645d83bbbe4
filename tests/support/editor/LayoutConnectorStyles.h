#pragma once
// The editor's connector styles as the layout rows give them, and jacks built from the layout
// rows the way the instrument's panels build theirs: the row's style, id, name, category and
// flavour, registered with the connection manager, at the row's place in its panel.

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/GuiInterface.h"

class ACable;
class APanel;
class InstrumentInterface;

// A GUI interface whose connector table holds the layout's styles, their pictures from the bitmap
// cache (the plug picture keyed green).
class LayoutConnectorStyles : public GuiInterface {
 public:
  void CreateConnectorStyles() override;
};

// The jack of an input, modulation-input or output row, added to `panel`; the panel's GUI
// interface gives the style and the instrument interface the connection manager. Null for a row
// of another kind.
ACable* addLayoutJack(APanel& panel, const EditorLayout::WidgetRow& row);
