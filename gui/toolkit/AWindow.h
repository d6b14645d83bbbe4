#pragma once
// A panel shown as a popup over the root panel: value popups, name popups, the curve editor
// window, the MIDI control set-up window. Its position is in root-panel coordinates. It paints its
// own background (the parent's does not show through) and takes every press, drag, release and
// hover move that reaches it, so that none falls through to what lies under it. Whoever opens a
// window owns it.

#include "gui/toolkit/APanel.h"

class AWindow : public APanel {
 public:
  AWindow() : APanel(nullptr, nullptr) {}
  AWindow(InstrumentInterface* instrument, GuiInterface* gui) : APanel(instrument, gui) {}
  // A window deleted while it is open is hidden first, so that the root panel never paints a
  // deleted window.
  ~AWindow() override;

  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {}
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;

  // True: the window gives way to any other window.
  virtual bool canAutoHide() { return true; }
  // Called by showWindow just before the window becomes the open window.
  virtual void windowOpening() {}
};
