#pragma once
// The synthesizer section of the editor: its knobs, sliders, switches, lamps, buttons and jacks,
// built from the layout's rows, the small curve view of the tracking curves, two animated trap
// doors and the curve editor window.
//
// Trap doors. Each door has a frame from 0 (closed) to 8 (open) and a direction (+1 opening, -1
// closing, 0 still); idle moves both by one frame per 100 ms of the kit's clock, and
// paintForeground draws the door's picture of that frame over the controls beneath (frame 8 draws
// nothing). The controls under a door are disabled while it is not meant to be open.
// - The left door (chorus and delay) follows parameter 263, so it is stored with the preset; a
//   click on its zone (0) toggles the parameter.
// - The tracking door is the editor's own: it starts closed on every construction, opens on a
//   click on its zone (1), and opens by itself when a tracking jack is in use; a click closes it
//   only while every tracking jack is free.
//
// Skin (parameter 266): the lamps and the four voltage-processor switches take the skin's styles.
// Curve window: the tracking buttons ask for it through parameters 268 to 271 (267 opens it as it
// was); their echo creates it once and shows it on that curve.
//
// Receptors are called on the GUI thread only (echoes of other threads wait in the editor's pending
// echoes), so the panel keeps plain fields.

#include <cstdint>
#include <vector>

#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AHitZoneListener.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "presets/ParamIds.h"

class ALamp;
class ASwitch;
class KorCurveEditWindow;
class KorvanaGuiInterface;
class KorvanaJackFactory;

class KorvanaSynthPanel : public APanel,
                          public AButtonListener,
                          public AHitZoneListener,
                          public AParameterReceptor {
 public:
  static constexpr int kLeftDoorId = ParamId::TRAPPE_EFFETS;
  static constexpr int kSkinId = 266;
  // 267 opens the curve window as it was; 268 + n opens it on curve n.
  static constexpr int kCurveWindowId = 267;
  static constexpr int kFirstCurveRequestId = 268;
  static constexpr int kLastCurveRequestId = 271;
  static constexpr int kOpenFrame = 8;
  static constexpr int64_t kFrameMillis = 100;
  // Where the curve window opens, in the panel.
  static constexpr int kCurveWindowX = 150;
  static constexpr int kCurveWindowY = 150;

  // `jacks` may be null (no jacks). The instrument interface's connection manager tells whether a
  // tracking jack is in use; without one, none is. The instrument interface must answer the curve
  // interface (KorvanaCurveInterface) for the curve view and the curve window.
  KorvanaSynthPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui, KorvanaJackFactory* jacks);
  // Leaves the receptor registry, deletes the children, then the curve window.
  ~KorvanaSynthPanel() override;

  // Moves the doors, opens the tracking door when a tracking jack is in use, then idles the
  // children.
  void idle() override;
  // The doors' pictures over the children.
  void paintForeground(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override;

  // A tracking button: parameter 268 + its user id becomes 1.
  void buttonPressed(AButton* button, int buttons) override;
  void buttonReleased(AButton* button) override {}
  // Zone 0 toggles the left door's parameter; zone 1 opens the tracking door, or closes it when no
  // tracking jack is in use.
  void ClicInZone(int zone) override;

  // 263 the left door, 266 the skin, 267 to 271 the curve window; other ids change nothing.
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}

  // n > 0 opens the tracking door and enables its controls; otherwise closes it and disables them.
  void OpenTrapTracking(int n);
  // False while a tracking input (235 to 238) has a cable or a tracking output (35 to 38) feeds an
  // input.
  bool canCloseTracking();
  // Shows the curve window, created at the first call, at (150, 150) of the panel; on curve n when
  // n >= 0.
  void editCurve(int n);

  int getLeftDoorFrame() const { return leftDoorFrame_; }
  int getTrackingDoorFrame() const { return trackingDoorFrame_; }
  bool isTrackingDoorOpen() const { return trackingDoorOpen_; }
  int getSkin() const { return skin_; }
  KorCurveEditWindow* getCurveWindow() const { return curveWindow_; }

 private:
  // One animation step of a door by `steps` frames; true when its frame changed.
  bool stepDoor(int& frame, int& direction, int64_t steps, int64_t now);
  // The door picture of `bitmapId` over the door rectangle `door` (the panel's coordinates).
  void paintDoor(CDrawContext* context, const CRect& area, const CPoint& origin, const CRect& door, int bitmapId);

  KorCurveEditWindow* curveWindow_ = nullptr;
  int leftDoorFrame_ = 0;
  int trackingDoorFrame_ = 0;
  int leftDoorDirection_ = 0;
  int trackingDoorDirection_ = 0;
  int skin_ = 0;
  int64_t lastStepTime_ = -1;
  // Children of the panel, listed for the skin and the doors; they own nothing.
  std::vector<ALamp*> lamps_;
  std::vector<AComponent*> leftDoorControls_;
  std::vector<AComponent*> trackingDoorControls_;
  std::vector<ASwitch*> skinnedSwitches_;
  // The connection manager's audio inputs, by id (canCloseTracking).
  std::vector<int> audioInputs_;
  bool trackingDoorOpen_ = false;
  // The doors' rectangles in the panel.
  CRect leftDoorRect_;
  CRect trackingDoorRect_;
};
