#pragma once
// A named popup window for the toolkit's tests and scenes: a coloured, black-framed rectangle that
// can or cannot auto-hide, and logs its opening.

#include <string>
#include <vector>

#include "gui/toolkit/AWindow.h"
#include "platform/gui/CColor.h"

class TestWindow : public AWindow {
 public:
  TestWindow(std::string name, const CRect& rect, CColor color, bool autoHides);

  const std::string& name() const { return name_; }
  void setLog(std::vector<std::string>* log) { log_ = log; }

  void paint(CDrawContext* context, int x, int y) override;
  using APanel::paint;
  bool canAutoHide() override { return autoHides_; }
  void windowOpening() override;

 private:
  std::string name_;
  CColor color_;
  bool autoHides_;
  std::vector<std::string>* log_ = nullptr;
};
