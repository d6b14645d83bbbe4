#pragma once
// The "MIDI Control Setup" window: the set-up panel (AMidiLearnPanel) for one parameter under a
// title, with a close button. The instrument interface opens it next to the widget that was
// pressed while learning and frees it after closing it. It never gives way to another window
// (it cannot auto-hide), and the value popups of the widgets under it do not displace it.

#include <memory>

#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AWindow.h"
#include "platform/gui/CPoint.h"

class AAssignableComponent;
class AButtonStyle;
class AMidiLearnPanel;
class CBitmap;

class AMidiLearnWindow : public AWindow, public AButtonListener {
 public:
  // Beside the widget: right of it, or left when its absolute x is above 500; below it, or above
  // when its absolute y is above 160.
  static constexpr int kRightLimit = 500;
  static constexpr int kBelowLimit = 160;

  // A window for `parameter` (its range on the pseudo-parameters minParameter and maxParameter)
  // placed beside `component` and shown through the component's panel, which keeps it inside the
  // view. The component is marked dragged, so that the release of the press that opened the window
  // is no click. The caller owns the window.
  static AMidiLearnWindow* open(InstrumentInterface* instrument, AAssignableComponent* component, int parameter,
                                int minParameter, int maxParameter);
  // The same, at `point` of `panel`.
  static AMidiLearnWindow* open(InstrumentInterface* instrument, APanel* panel, CPoint point, int parameter,
                                int minParameter, int maxParameter);

  AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter);
  ~AMidiLearnWindow() override;

  void paint(CDrawContext* context, int x, int y) override;
  using APanel::paint;
  bool canAutoHide() override { return false; }
  // The close button.
  void buttonPressed(AButton* button, int buttons) override;
  void buttonReleased(AButton* button) override {}

  // Hides the window and closes the panel; the opener frees the window afterwards.
  void close();

  AMidiLearnPanel& getPanel() const { return *panel_; }
  AButton& getCloseButton() const { return *closeButton_; }

 private:
  CBitmap* background_;
  std::unique_ptr<AButtonStyle> closeStyle_;
  // Children of the window, deleted with it.
  AMidiLearnPanel* panel_;
  AButton* closeButton_;
};
