#pragma once
// The panel under which the patch cables are drawn: the editor's root panel is one. The cables
// cross the borders of the synthesizer, sequencer and keyboard panels, its children, so they
// belong to none of them.
//
// - Drawing. The children live in an offscreen buffer of the panel's size; the cables are drawn
//   over a copy of it. A cable frame therefore never repaints a child: it copies the area the
//   moving cables covered and go to (the change range) from the buffer, which erases them, and
//   draws every cable again within that area only, so that nothing outside it changes, in the
//   drawing order. When ten changed frames take more than a second, the cables drop
//   their thin highlight line until a later measurement finds the drawing fast again.
// - Mouse and keys. Cables take a press first: a press on a cable selects it and reaches nothing
//   under it, unless it lands on a jack; any other press deselects the cables and goes to the
//   children. Backspace or Delete
//   pulls the selected cable out of its input. The pointer is the simulation's finger, which
//   pushes cables aside.
// - Idle. The connection manager rebuilds the cables from the connection parameters (every
//   500 ms) and the cables take their simulation steps.
// - When the view moves (scrolling, or the window moving), the cables swing against the movement.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "gui/toolkit/APanel.h"

class CableConnectionManager;
class CableSetView;
class COffscreenContext;

class ACablePanel : public APanel {
 public:
  static constexpr int kPerspectiveX = 500;
  static constexpr int kPerspectiveY = 300;
  static constexpr double kPerspective = 0.001;
  // The rendering-quality measurement: this many changed frames within this time keep the
  // highlight line on.
  static constexpr int kMeasuredFrames = 10;
  static constexpr int64_t kFastFramesMillis = 1000;
  // The swing of the cables is a quarter of the view's movement, at most this much downward.
  static constexpr int kSwingDivisor = 4;
  static constexpr int kMaxSwing = 4;

  ACablePanel(InstrumentInterface* instrument, GuiInterface* gui, CableConnectionManager* manager);
  ~ACablePanel() override;

  void paint(CDrawContext* context, int x, int y) override;
  void paint(CDrawContext* context, int x, int y, CRect& clip) override;
  void update(CDrawContext* context, int x, int y, CRect& painted) override;
  bool isUpToDate() const override;
  void idle() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool onKeyDown(VstKeyCode& key) override;
  void currentPositionChanged(int x, int y) override;

  // The finger on or off (the cable-animation setting).
  void setFingerActive(bool active);
  CableSetView& getCableSet() { return *cables_; }

 private:
  COffscreenContext& buffer();
  // Whether an enabled jack lies under (x, y).
  bool pressesJack(int x, int y);
  // Counts changed frames and sets the drawing quality after every ten in a row.
  void measureQuality();
  void drawCables(CDrawContext* context, const CRect& area);

  std::unique_ptr<CableSetView> cables_;
  CableConnectionManager* manager_;
  std::unique_ptr<COffscreenContext> buffer_;
  int lastViewX_ = -1;
  int lastViewY_ = -1;
  int perspectiveX_ = kPerspectiveX;
  int perspectiveY_ = kPerspectiveY;
  double perspective_ = kPerspective;
  int qualityCounter_ = -1;  // changed frames of the running measurement; −1 none running
  int64_t measurementStart_ = 0;
};
