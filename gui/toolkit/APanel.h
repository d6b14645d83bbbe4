#pragma once
// The container component of the toolkit: it holds an ordered list of children, paints them over
// a background pass and under a foreground pass, repaints only what changed, routes mouse, key and
// idle events to them, and on the root panel shows one popup window over everything.
//
// Painting. paint(ctx, x, y) draws everything; paint(ctx, x, y, clip) draws what lies in clip;
// update(ctx, x, y, painted) draws only what changed since the last update and reports the area
// drawn: the whole panel when its own up-to-date flag was clear, else the dirty rectangle (what
// a removed child or a hidden window left behind), else the children that are not up to date
// and every later child that overlaps what was drawn before it.
//
// Mouse. The top-most visible child under a press gets it and gains the focus; when it answers
// false the press falls through to the children below. The pressed child keeps the drags and the
// release until the next press, wherever the mouse goes. Hover moves go to the top-most child that
// takes them. The open window is offered every press and hover move first, and never lets one
// through to what lies under it.
//
// Windows. Windows always live on the root panel (showWindow and hideWindow climb to it). A window
// that can auto-hide gives way to any other window; one that cannot (the curve editor, the MIDI
// set-up window) is never displaced by one that can (a value popup). The root panel keeps a shown
// window inside the visible part of the editor view. The panel does not own the window.

#include "gui/toolkit/AComponent.h"
#include "gui/toolkit/AContainer.h"
#include "platform/gui/CPoint.h"

class AButton;
class AKickButton;
class AKnob;
class ALamp;
class ASlider;
class ASwitch;
class AWindow;
class GuiInterface;
class InstrumentInterface;

class APanel : public AComponent, public AContainer {
 public:
  APanel(InstrumentInterface* instrument, GuiInterface* gui);
  // Deletes the children that are still in the list.
  ~APanel() override;

  AFrame* getFrame() const override;
  int getAbsolutePosX(bool inWindow) const override;
  int getAbsolutePosY(bool inWindow) const override;
  void paint(CDrawContext* context, int x, int y) override;
  void paint(CDrawContext* context, int x, int y, CRect& clip) override;
  void update(CDrawContext* context, int x, int y, CRect& painted) override;
  // False while the panel, a child or the open window must be repainted, or while a dirty
  // rectangle waits.
  bool isUpToDate() const override;
  void idle() override;
  void focusLost() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  AComponent* getComponentAt(int x, int y) override;
  void currentPositionChanged(int x, int y) override;
  // Passed to every child; the panel's own flag stays.
  void setVisible(bool visible) override;

  // Takes the child out (not deleting it) and marks its former rectangle for repainting.
  void removeComponent(AComponent* component) override;
  // Background of `area` (context coordinates); `offset` is the point of the panel's own
  // coordinates at area's top-left corner. The base shows the parent panel's background.
  virtual void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha);
  virtual void paintForeground(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha);
  // Paints the open window over everything and grows `painted` by its rectangle.
  virtual void paintWindow(CDrawContext* context, int x, int y, CRect& painted);
  virtual void setFrame(AFrame* frame) { frame_ = frame; }
  void repaintComponent(AComponent* component) override;
  // False when the open window cannot auto-hide and `window` can: it is then not shown and the
  // caller keeps it.
  virtual bool showWindow(AWindow* window);
  // Hides the open window, or `window` when it is the open one (nothing for another window).
  virtual void hideWindow(AWindow* window);
  // The open window of this panel or of the nearest panel above it.
  virtual AWindow* getWindow();
  virtual void setAutoScroll(bool on);

  InstrumentInterface* getInstrumentInterface() const { return instrument_; }
  GuiInterface* getGuiInterface() const { return gui_; }

  // Widget factories: each makes the widget with a style of the GUI interface's tables and the
  // panel's instrument interface, places its top-left corner at (x, y) (its size comes from its
  // style), adds it and returns it. Knobs, sliders and switches are assignable.
  AKnob* CreateKnob(int style, int param, int x, int y);
  ASlider* CreateSlider(int style, int param, int x, int y);
  ASwitch* CreateSwitch(int style, int param, int x, int y);
  // With a switch style.
  AKickButton* CreateKickButton(int style, int param, int x, int y);
  // With a switch style; shows the LED state number `led`.
  ALamp* CreateLamp(int style, int led, int x, int y);
  AButton* CreateButton(int style, int x, int y);

 protected:
  void componentLeaving(AComponent* component) override;

  AWindow* window_ = nullptr;
  AComponent* pressed_ = nullptr;
  AFrame* frame_ = nullptr;
  AComponent* hovered_ = nullptr;
  GuiInterface* gui_;
  InstrumentInterface* instrument_;
  bool painting_ = false;
  bool updating_ = false;
  bool idling_ = false;
  CRect dirty_;

 private:
  // Makes `component` the pressed child: it gains the focus, the previous one loses it.
  void press(AComponent* component);
  // Places the widget at (x, y), adds it and returns it.
  template <class Widget>
  Widget* place(Widget* widget, int x, int y);
  // The panel's rectangle at (x, y) of the context.
  CRect rectAt(int x, int y) const { return CRect(x, y, x + width_, y + height_); }
};
