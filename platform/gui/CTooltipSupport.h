#pragma once
// Tooltips for a frame's views: once the mouse has rested `delay` milliseconds (KitClock) on a view
// with tooltip text, the text is shown in a small box below the mouse, drawn by the frame over its
// views; a press or a move to another view takes it away. One per frame; the owner deletes it
// before the frame.

#include <string>

#include "platform/gui/CRect.h"

class CDrawContext;
class CFrame;
class CView;

class CTooltipSupport {
 public:
  CTooltipSupport(CFrame* frame, long delay = 1000);
  ~CTooltipSupport();
  CTooltipSupport(const CTooltipSupport&) = delete;
  CTooltipSupport& operator=(const CTooltipSupport&) = delete;

  bool isShowing() const { return showing_; }
  const std::string& getShownText() const { return shownText_; }
  // Where the tooltip is drawn, in frame coordinates (empty when hidden).
  CRect getShownRect() const { return showing_ ? shownRect_ : CRect(); }

 private:
  friend class CFrame;
  // Each returns the frame area to draw again (empty when nothing changed on screen).
  CRect onMouseMoved(CView* view, const CPoint& where);
  CRect onMouseDown();
  CRect viewRemoved(const CView* view);
  // Shows the tip once the mouse has rested long enough.
  CRect idle();
  void draw(CDrawContext* context) const;
  CRect hide();

  CFrame* frame_;
  long delay_;
  CView* hovered_ = nullptr;
  CPoint hoverPoint_;
  long long hoverStart_ = 0;
  bool showing_ = false;
  std::string shownText_;
  CRect shownRect_;
};
