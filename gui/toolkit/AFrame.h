#pragma once
// The one kit control that carries the whole component tree: placed in the editor's CFrame below
// the toolbar strip, it hosts the root panel, which is taller than the window.
//
// - It keeps a vertical scroll offset over the root panel: a root-panel point is the control's
//   point plus (0, scroll offset). Dragging the background scrolls like paper, the wheel scrolls
//   30 pixels per unit, and while auto-scroll is on (a cable drag) dragging near the top or bottom
//   edge scrolls 10 pixels per move. A drag that the panel took at the press never scrolls.
// - It paints the root panel into an offscreen image of the panel's size, incrementally, the open
//   popup window last, and copies from it what the window shows. When the panel changed, the frame
//   learns which part (prepareRedraw) and copies and shows only that part of the visible band; the
//   whole band after a scroll, a resize or anything else that marks the control dirty.
// - Its idle (from the editor's idle) tracks the hovering mouse, idles the panels and asks for a
//   draw when the root panel is out of date. A mouse off the visible band, or a scroll under a
//   mouse at rest, takes the hover (and the hover's popup) from the component that had it.
// - It shows the kit's option menus for components. Callers place a menu at its position in
//   root-panel coordinates; the frame moves it by its own top and the scroll offset, so that the
//   menu opens at the control that asked for it.
//
// GUI thread only.

#include <memory>
#include <optional>

#include "platform/gui/CControl.h"

class APanel;
class CFrame;
class COffscreenContext;
class COptionMenu;
class GuiInterface;
class InstrumentInterface;

class AFrame : public CControl, public CControlListener {
 public:
  // `size` is the control's rectangle in the editor frame; `origin` the editor view's position in
  // the window. The background argument is ignored.
  AFrame(const CRect& size, CControlListener* listener, int tag, CBitmap* background, const CPoint& origin,
         CFrame* frame, InstrumentInterface* instrument, GuiInterface* gui);

  // Copies the offscreen image's visible band into the context, as far as its clip reaches.
  void draw(CDrawContext* context) override;
  // Paints what changed of the panel into the offscreen image and names the part of the band it
  // changed (the whole control when it was marked dirty from outside or the band moved).
  CRect prepareRedraw() override;
  // Marked dirty from outside: the whole band is copied again.
  void setDirty(bool dirty = true) override;
  // The offscreen image covers the control whenever the panel is as large as the visible band.
  bool isOpaque() const override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  // Wheel scrolling only; the wheel never reaches the components.
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;

  // The editor's idle hook; (x, y) is the mouse position in editor-window coordinates. A mouse off
  // the visible band hovers nothing.
  virtual void idle(int x, int y);
  // Asks for a draw when the panel is not up to date: the end of every idle, and the editor's way
  // to show what a click changed before the next idle.
  void noticePanelChanges();
  void valueChanged(CControl* control) override {}
  virtual bool keyDown(VstKeyCode& key);
  virtual bool keyUp(VstKeyCode& key);
  // Scrolls by `distance` wheel units (positive scrolls up); true whenever there is a panel.
  virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);

  // Installs the root panel, which the frame owns from now on.
  void setContentPanel(APanel* panel);
  APanel* getContentPanel() const { return panel_.get(); }
  void enableScroll(bool enabled);
  void setAutoScroll(bool on) { autoScroll_ = on; }
  // The height of the visible band; nothing is redrawn or clamped here.
  void setHeight(int height);
  // Resizes the editor frame to the whole window size and the mouse area with it; re-applies
  // (clamps) the scroll offset when scrolling is on.
  bool setSize(int width, int height);
  // Limited to 0 .. panel height − visible height.
  void setScrollOffset(int offset);
  int getScrollOffset() const { return scrollOffset_; }
  // The visible part of the root panel: the control's edges moved down by the scroll offset.
  void getViewRect(CRect& rect) const;
  int getOffsetX() const { return size_.left + origin_.x; }
  int getOffsetY() const { return size_.top + origin_.y; }
  CFrame* getFrame() const override { return editorFrame_; }
  InstrumentInterface* getInstrumentInterface() const { return instrument_; }
  GuiInterface* getGuiInterface() const { return gui_; }
  // Tells the root panel the window's position, in its coordinates.
  void setCurrentPosition(int x, int y);
  // Shows `menu` (taking the caller's reference while it is shown); it pops up when focused.
  void showMenu(COptionMenu* menu);
  // Takes the open menu away; `release` drops the reference the frame took.
  void hideMenu(bool release);
  // The window closes: the open menu goes, the panel is hidden and the offscreen image deleted.
  void close();

 protected:
  ~AFrame() override;

 private:
  CPoint panelPoint(const CPoint& where) const {
    return CPoint(where.x - size_.left, where.y - size_.top + scrollOffset_);
  }
  void removeOpenMenu(bool release);
  // Brings the offscreen image up to date (making it first when there is none); the part of the
  // panel that was painted, in panel coordinates.
  CRect updateOffscreen();
  // Where the visible band lies in the editor frame: the control's rectangle less the view origin.
  CRect bandInFrame() const { return CRect(size_).offset(-origin_.x, -origin_.y); }

  int scrollOffset_ = 0;
  bool autoScroll_ = false;
  bool scrollEnabled_ = false;
  CFrame* editorFrame_;
  COptionMenu* openMenu_ = nullptr;
  std::unique_ptr<APanel> panel_;
  std::unique_ptr<COffscreenContext> offscreen_;
  bool wholeBand_ = true;  // the next redraw copies the whole band
  bool prepared_ = false;  // the offscreen image was just brought up to date for the coming draw
  std::optional<CPoint> lastTracked_;  // the panel point last hovered; none: off the visible band
  bool buttonDown_ = false;
  CPoint origin_;
  GuiInterface* gui_;
  InstrumentInterface* instrument_;
  CPoint lastDragPoint_;
  long pressButtons_ = 0;
  int scrollAtPress_ = 0;
  int yAtPress_ = 0;
  bool pressHandled_ = false;
};
