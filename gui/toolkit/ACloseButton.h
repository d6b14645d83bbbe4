#pragma once
// A small close box drawn by the toolkit: a white 12 × 12 square framed in black with a black
// cross. With the drawn flag cleared it is an invisible click area over a window's own picture.

#include "gui/toolkit/AButton.h"

class ACloseButton : public AButton {
 public:
  static constexpr int kSize = 12;

  ACloseButton();

  void paint(CDrawContext* context, int x, int y) override;
  using AButton::paint;
  void setDrawn(bool drawn) { drawn_ = drawn; }
  bool isDrawn() const { return drawn_; }

 private:
  bool drawn_ = true;
};
