#pragma once
// The controls of the MIDI control set-up window for one parameter: which control of the current
// map drives it (a controller, or an NRPN by its MSB and LSB), a button that clears the binding,
// and two sliders for the range the control covers.
//
// It reaches the plug-in only through the instrument interface's learn operations and the two
// pseudo-parameters of the learn range (the minimum and the maximum, which the interface maps to
// the range of the parameter being learnt). Every idle pass reads the binding again, so that a
// control learnt from incoming MIDI shows without any action. A controller choice and an MSB
// choice share one place; the kind of the control decides which one shows.
//
// Control ids: a controller's number (0 to 119 offered), or 128 + MSB × 128 + LSB for an NRPN.
// GUI thread only.

#include <array>
#include <memory>

#include "controlmaps/ControlKey.h"
#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AChoiceListener.h"
#include "gui/toolkit/APanel.h"

class AButton;
class AButtonStyle;
class AChoice;
class AChoiceStyle;
class ADisplay;
class ADisplayStyle;
class ASlider;
class ASliderStyle;

class AMidiLearnPanel : public APanel, public AChoiceListener, public AButtonListener {
 public:
  static constexpr int kControllerCount = 120;
  static constexpr int kNrpnPartCount = 128;  // MSB and LSB values
  static constexpr size_t kMaxNameLength = 63;
  enum State { kUnassigned = 1, kAssigned = 2 };

  AMidiLearnPanel(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter);
  ~AMidiLearnPanel() override;

  void paint(CDrawContext* context, int x, int y) override;
  using APanel::paint;
  // Reads the binding again and shows it, then idles the controls.
  void idle() override;
  void choiceChanged(AChoice* choice, int index) override;
  void buttonPressed(AButton* button, int buttons) override;
  void buttonReleased(AButton* button) override;

  // The window closes: learning, when on, goes on without a parameter.
  void close();

  int getParameter() const { return parameter_; }
  State getState() const { return state_; }
  Type getKind() const { return kind_; }
  int getControlId() const { return controlId_; }
  float getMin() const { return min_; }
  float getMax() const { return max_; }
  AChoice& controllerChoice() const { return *controllerChoice_; }
  AChoice& msbChoice() const { return *msbChoice_; }
  AChoice& lsbChoice() const { return *lsbChoice_; }
  ADisplay& stateDisplay() const { return *stateDisplay_; }
  AButton& clearButton() const { return *clearButton_; }
  AButton& nrpnButton() const { return *nrpnButton_; }
  ASlider& minSlider() const { return *minSlider_; }
  ASlider& maxSlider() const { return *maxSlider_; }

 private:
  void readState();
  void showState();

  int parameter_;
  std::array<char, kMaxNameLength + 1> name_{};
  State state_ = kUnassigned;
  Type kind_ = Type::cc;
  int controlId_ = -1;
  float min_ = 0.0f;
  float max_ = 1.0f;

  std::unique_ptr<ADisplayStyle> assignedStyle_;
  std::unique_ptr<ADisplayStyle> unassignedStyle_;
  std::unique_ptr<AButtonStyle> clearStyle_;
  std::unique_ptr<AButtonStyle> nrpnStyle_;
  std::unique_ptr<ASliderStyle> rangeStyle_;
  std::unique_ptr<AChoiceStyle> controllerStyle_;
  std::unique_ptr<AChoiceStyle> msbStyle_;
  std::unique_ptr<AChoiceStyle> lsbStyle_;

  // Children of the panel, deleted with it.
  AChoice* controllerChoice_;
  ADisplay* stateDisplay_;
  AButton* clearButton_;
  ASlider* minSlider_;
  ASlider* maxSlider_;
  AButton* nrpnButton_;
  AChoice* msbChoice_;
  AChoice* lsbChoice_;
};
