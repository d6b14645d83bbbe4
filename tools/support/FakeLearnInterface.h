#pragma once
// The toolkit's instrument interface with learn operations over a small map kept in memory, served
// as the editor's facade serves them from the control-map client: each parameter bound to at most
// one control with its range, the parameter being learnt and the control it has, the learning
// flag, the range a parameter without control shows, the pseudo-parameters of the learn range
// (279 and 280, never echoed) and the set-up window opened beside a pressed widget. It records
// the calls that change the map, one line each ("assignControl nrpn 521 0", "clearControl 0",
// "setControlMin 0.25", "setControlMax 0.75"). The knob mode is the host's, as set.

#include <map>
#include <string>
#include <vector>

#include "tools/support/FakeInstrumentInterface.h"

class AMidiLearnWindow;

class FakeLearnInterface : public FakeInstrumentInterface {
 public:
  static constexpr int kMinParameter = 279;
  static constexpr int kMaxParameter = 280;

  using FakeInstrumentInterface::FakeInstrumentInterface;
  // Frees a set-up window still open.
  ~FakeLearnInterface() override;

  void setParameter(int id, float value) override;
  float getParameter(int id) override;
  void assignControl(Type type, int controlId, int parameter) override;
  void clearControl(int parameter) override;
  Type getControlType(int parameter) override;
  int getControlId(int parameter) override;
  void setControlMin(float value) override;
  void setControlMax(float value) override;
  float getControlMin(Type type, int controlId, int parameter) override;
  float getControlMax(Type type, int controlId, int parameter) override;
  bool isLearningControl() override { return learning_; }
  void startLearningControl(int parameter) override;
  void stopLearningControl(int parameter) override { learning_ = false; }
  void openLearnWindow(AAssignableComponent* component, int parameter) override;
  void openLearnWindow(APanel* panel, CPoint point, int parameter) override;
  void closeLearnWindow() override;
  int getKnobMode() override { return knobMode_; }

  void setKnobMode(int mode) { knobMode_ = mode; }
  void setLearning(bool on) { learning_ = on; }
  // What a control learnt from MIDI leaves: the parameter bound to it (the range kept when it had
  // this control already, else 0 to 1), and the learnt control when it is the parameter being
  // learnt. Type none unbinds the parameter.
  void learnt(int parameter, Type type, int controlId);
  // The map's calls since the last take.
  std::vector<std::string> takeCalls();
  AMidiLearnWindow* window() const { return window_; }
  int learntParameter() const { return learntParameter_; }

 private:
  struct Binding {
    Type type;
    int id;
    float min = 0.0f;
    float max = 1.0f;
  };
  // The binding of the parameter to exactly this control, or null.
  Binding* bindingOf(Type type, int controlId, int parameter);
  void bind(Type type, int controlId, int parameter);
  void setBound(bool minimum, float value);
  float bound(bool minimum, Type type, int controlId, int parameter);
  void record(std::string call) { calls_.push_back(std::move(call)); }

  std::map<int, Binding> bindings_;
  int learntParameter_ = -1;
  Type learntType_ = Type::none;
  int learntId_ = -1;
  float defaultMin_ = 0.0f;
  float defaultMax_ = 1.0f;
  bool learning_ = false;
  int knobMode_ = 2;
  AMidiLearnWindow* window_ = nullptr;
  std::vector<std::string> calls_;
};
