#pragma once
// An input jack with an amount ring: a second parameter, the modulation amount, set by dragging
// the jack's rim up (raising it) or down while a cable is plugged. The ring's film strip shows the
// amount, or frame 31 while no cable is plugged.
//
// A press outside the centre square on a jack with a cable starts an amount drag (128 pixels of
// vertical movement cover the whole range, 2000 with the right button or shift) and shows the
// amount's value popup beside the jack until the release; any other press acts as on a plain
// input: a cable drag or the connection menu. While MIDI learn is on, a press opens the set-up
// window for the amount. A learn highlight from 0 to 3 strokes a coloured frame around the jack.

#include <memory>

#include "gui/editor/ACableInput.h"

class AControlPopup;

class AModulationInput : public ACableInput {
 public:
  static constexpr int kNoCableFrame = 31;
  // The square around the jack's centre, in jack coordinates, that starts a cable drag.
  static constexpr int kCentreFirst = 6;
  static constexpr int kCentreLast = 13;
  static constexpr double kNormalDragRange = 128.0;
  static constexpr double kFineDragRange = 2000.0;
  static constexpr int kPopupRightLimit = 500;
  static constexpr int kPopupBelowLimit = 400;

  // Registered as receptor of both parameters.
  AModulationInput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id, int amountId,
                   const std::string& name, int family);
  ~AModulationInput() override;

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseDragged(int x, int y) override;
  bool mouseReleased(int x, int y) override;
  void setParameter(int id, float value) override;
  void setHighlight(float value) override;

  // Writes the amount and shows it.
  void setAmountValue(float value);
  int getAmountId() const { return amountId_; }
  // The frame of the ring's strip that the jack shows now.
  int getFrameIndex();
  int getLearnHighlight() const { return learnHighlight_; }
  AControlPopup* getValuePopup() const { return popup_.get(); }

 private:
  enum DragMode { kNoDrag = 0, kCableDrag = 1, kAmountDrag = 2 };

  void startAmountDrag(int y, int buttons);

  int amountId_;
  DragMode dragMode_ = kNoDrag;
  int pressY_ = 0;
  double amountAtPress_ = 0.0;
  std::unique_ptr<AControlPopup> popup_;  // only during an amount drag
  double dragRange_ = kNormalDragRange;
  int learnHighlight_ = -1;
};
