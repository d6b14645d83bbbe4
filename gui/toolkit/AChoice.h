#pragma once
// A field that shows one label of a fixed list (AChoiceStyle) and lets the user pick another from
// a pop-up menu that the frame shows at the field. A pick tells the listener; a value set by the
// program (setValue, or a parameter echo when the owner registers the choice as a receptor) does
// not. Its owner sizes it. GUI thread only.

#include "gui/toolkit/AComponent.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "platform/gui/CControl.h"

class AChoiceListener;
class AChoiceStyle;
class COptionMenu;

class AChoice : public AComponent, public CControlListener, public AParameterReceptor {
 public:
  static constexpr int kEntriesPerColumn = 24;

  AChoice(AChoiceStyle* style, AChoiceListener* listener);
  ~AChoice() override;

  // Both paint through the clipped form.
  void paint(CDrawContext* context, int x, int y) override;
  void paint(CDrawContext* context, int x, int y, CRect& clip) override;
  // Pops the menu up at the field; a disabled choice swallows the press.
  bool mousePressed(int x, int y, int buttons) override;
  // The menu's pick.
  void valueChanged(CControl* menu) override;
  // Shows entry trunc(value).
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}

  // Shows entry `index`, limited to the list; the listener is not told.
  void setValue(int index);
  int getValue() const { return index_; }
  const char* getStringValue() const;
  COptionMenu* getMenu() const { return menu_; }

 private:
  AChoiceStyle* style_;
  AChoiceListener* listener_;
  int index_ = 0;
  COptionMenu* menu_;
};
