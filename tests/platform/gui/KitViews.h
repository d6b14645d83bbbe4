/*
 * Gives tests a view that paints itself one solid colour and turns input and focus calls into
 * short texts such as "down 20,20", kept in call order so that a test can compare whole sequences.
 * The test chooses the answers to a press and to the wheel; releases, moves and keys are always
 * reported as handled.
 */
#pragma once
// Small views for the kit's tests: they fill their rectangle and log what reached them.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CView.h"

class ProbeView : public CView {
 public:
  ProbeView(const CRect& size, CMouseEventResult pressAnswer, CColor fill = kRedCColor)
      : CView(size), answer(pressAnswer), colour(fill) {}

  void draw(CDrawContext* context) override {
    ++draws;
    context->setFillColor(colour);
    context->fillRect(size_);
  }
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override {
    log.push_back("down " + at(where));
    // Runs after the press is logged, so that events arriving while the hook sits in a modal loop
    // follow it in the log.
    if (onDown) onDown();
    return answer;
  }
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override {
    log.push_back("up " + at(where));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override {
    log.push_back((buttons != 0 ? "drag " : "hover ") + at(where));
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override {
    log.push_back("wheel " + at(where));
    return takesWheel;
  }
  bool onKeyDown(VstKeyCode& key) override {
    log.push_back("key " + std::string(1, static_cast<char>(key.character)));
    return true;
  }
  void takeFocus() override { log.push_back("focus"); }
  void looseFocus() override { log.push_back("unfocus"); }

  static std::string at(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  CMouseEventResult answer;
  CColor colour;
  bool takesWheel = true;
  int draws = 0;
  std::vector<std::string> log;
  std::function<void()> onDown;

 protected:
  // Protected, so that code outside the class cannot delete a view directly or put one on the
  // stack.
  ~ProbeView() override = default;
};
