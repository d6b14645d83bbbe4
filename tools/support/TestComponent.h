#pragma once
// A named, coloured rectangle for the toolkit's tests and korvana-snapshot's scenes. What it takes
// (presses, drags, hover moves, keys) is chosen at construction; every event it sees is written
// to an optional log as one line ("knob pressed 3,4 2", "knob dragged 3,-10", "knob released",
// "knob moved 1,1", "knob exited", "knob focus+", "knob focus-", "knob key a", "knob set 12=0.5").
// It may follow parameters as a receptor; the value it last received tints its colour.

#include <functional>
#include <string>
#include <vector>

#include "gui/toolkit/AComponent.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "platform/gui/CColor.h"

class GuiInterface;

class TestComponent : public AComponent, public AParameterReceptor {
 public:
  struct Takes {
    bool presses = false;
    bool drags = false;
    bool hover = false;
    bool keys = false;
  };

  TestComponent(std::string name, const CRect& rect, CColor color, Takes takes);
  TestComponent(std::string name, const CRect& rect, CColor color)
      : TestComponent(std::move(name), rect, color, Takes{}) {}
  // Leaves the registry for every id it follows.
  ~TestComponent() override;

  const std::string& name() const { return name_; }
  // Registers as receptor of `id` until destroyed.
  void follow(GuiInterface& gui, int id);
  float value() const { return value_; }
  int paintCount() const { return paintCount_; }
  void setLog(std::vector<std::string>* log) { log_ = log; }
  // Called at a press, after it is logged (before the answer is given), and at every idle.
  std::function<void(TestComponent&, int x, int y, int buttons)> onPress;
  std::function<void(TestComponent&)> onIdle;

  void paint(CDrawContext* context, int x, int y) override;
  void idle() override;
  void focusGained() override;
  void focusLost() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override;
  bool onKeyDown(VstKeyCode& key) override;
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}

 private:
  void log(const std::string& event);

  std::string name_;
  CColor color_;
  Takes takes_;
  float value_ = 0.0f;
  int paintCount_ = 0;
  std::vector<std::string>* log_ = nullptr;
  GuiInterface* gui_ = nullptr;
  std::vector<int> followed_;
};
