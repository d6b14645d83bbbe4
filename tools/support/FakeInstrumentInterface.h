#pragma once
// The instrument interface of the toolkit over any plug-in (usually FakeVstInstrument), with the
// learn operations the editor's facade adds reduced to their idle answers: never learning, no
// control assigned, no learn window.

#include "gui/toolkit/InstrumentInterface.h"

class FakeInstrumentInterface : public InstrumentInterface {
 public:
  using InstrumentInterface::InstrumentInterface;

  void assignControl(Type type, int controlId, int parameter) override {}
  void clearControl(int parameter) override {}
  Type getControlType(int parameter) override { return Type::none; }
  int getControlId(int parameter) override { return -1; }
  void setControlMin(float value) override {}
  void setControlMax(float value) override {}
  float getControlMin(Type type, int controlId, int parameter) override { return 0.0f; }
  float getControlMax(Type type, int controlId, int parameter) override { return 1.0f; }
  bool isLearningControl() override { return false; }
  void startLearningControl(int parameter) override {}
  void stopLearningControl(int parameter) override {}
  void openLearnWindow(AAssignableComponent* component, int parameter) override {}
  void openLearnWindow(APanel* panel, CPoint point, int parameter) override {}
  void closeLearnWindow() override {}
};
