#pragma once
// The editor's connector styles as the layout rows give them, and jacks built from the layout
// rows the way the instrument's panels build theirs: the row's style, id, name, category and
// flavour, registered with the connection manager, at the row's place in its panel.

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/GuiInterface.h"

class ACable;
class ACableConnectorStyle;
class APanel;
class InstrumentInterface;

// The layout's connector styles, their pictures from the bitmap cache (the plug picture keyed
// green), added to a GUI interface's connector table.
void addLayoutConnectorStyles(StyleTable<ACableConnectorStyle>& table);

// A GUI interface whose connector table holds the layout's styles.
class LayoutConnectorStyles : public GuiInterface {
 public:
  void CreateConnectorStyles() override { addLayoutConnectorStyles(connectorStyles()); }
};

// The jack of an input, modulation-input or output row, registered and placed for `panel`; the
// panel's GUI interface gives the style and the instrument interface the connection manager. Null
// for a row of another kind.
ACable* makeLayoutJack(APanel& panel, const EditorLayout::WidgetRow& row);
// The same jack, added to `panel`.
ACable* addLayoutJack(APanel& panel, const EditorLayout::WidgetRow& row);
