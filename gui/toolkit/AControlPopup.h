#pragma once
// The small floating label beside a knob, a slider or a modulation jack: the name and the value
// text of one parameter, read again at every paint so that it always shows the value of the
// moment. Its owner places it beside itself (AControlPopupHolder) and shows it as the popup window
// of the root panel; the owner keeps it between showings and deletes it.

#include <array>

#include "gui/toolkit/AWindow.h"

class AControlPopup : public AWindow {
 public:
  static constexpr int kWidth = 192;
  static constexpr int kHeight = 30;

  AControlPopup(InstrumentInterface* instrument, int parameterId);

  void paint(CDrawContext* context, int x, int y) override;
  using APanel::paint;

  // The parameter's value changed: the popup is painted again.
  void valueChanged() { repaint(); }
  int getParameterId() const { return parameterId_; }
  void setParameterId(int id);

 private:
  int parameterId_;
  // The plug-in answers the name and the value text in one shared buffer: the name is copied here
  // before the value text is asked for.
  std::array<char, 512> text_{};
};
