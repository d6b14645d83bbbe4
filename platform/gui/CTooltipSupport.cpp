/*
 * Tracks the view under the mouse and decides when its tip appears and goes. The frame passes on
 * moves, presses, removed views and idle calls; onMouseMoved starts the wait, and idle ends it by
 * placing the box. Nothing is drawn on these calls: each returns the area that changed, and draw
 * paints the box from the stored text and rectangle.
 */
#include "platform/gui/CTooltipSupport.h"

#include <algorithm>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/KitFonts.h"

namespace {
constexpr CColor kTipBackground{255, 255, 225, 255};
constexpr int kTipPadding = 4;
constexpr int kTipHeight = 16;
constexpr int kTipBelowMouse = 18;
}  // namespace

CTooltipSupport::CTooltipSupport(CFrame* frame, long delay) : frame_(frame), delay_(delay) {
  if (frame_ != nullptr) frame_->tooltip_ = this;
}

// The tip's area is left with the frame to be redrawn, as no later call can return it. Nothing is
// done if the frame now uses another tooltip object.
CTooltipSupport::~CTooltipSupport() {
  if (frame_ == nullptr || frame_->tooltip_ != this) return;
  frame_->pendingAreas_.push_back(hide());
  frame_->tooltip_ = nullptr;
}

// Moves within the same view return early, so they neither restart the delay nor shift
// hoverPoint_, which stays where the mouse came in.
CRect CTooltipSupport::onMouseMoved(CView* view, const CPoint& where) {
  if (view == hovered_) return {};
  hovered_ = view;
  hoverPoint_ = where;
  hoverStart_ = KitClock::nowMillis();
  return hide();
}

CRect CTooltipSupport::onMouseDown() {
  hovered_ = nullptr;
  return hide();
}

// The removed view may be a container holding the hovered one, so the search climbs from hovered_
// through its parents. Clearing hovered_ keeps idle from using a view that may be gone.
CRect CTooltipSupport::viewRemoved(const CView* view) {
  for (const CView* v = hovered_; v != nullptr; v = v->getParentView()) {
    if (v == view) {
      hovered_ = nullptr;
      return hide();
    }
  }
  return {};
}

CRect CTooltipSupport::idle() {
  if (showing_ || hovered_ == nullptr || hovered_->getTooltipText().empty()) return {};
  if (KitClock::nowMillis() - hoverStart_ < delay_) return {};
  shownText_ = hovered_->getTooltipText();
  const int width = korvana::kit::textWidth(shownText_, kNormalFontSmall->getSize(), false) + 2 * kTipPadding;
  const CRect frameArea = frame_ != nullptr ? frame_->getViewSize() : CRect();
  int left = std::min(hoverPoint_.x, frameArea.right - width);
  int top = hoverPoint_.y + kTipBelowMouse;
  // No room below puts the box above the mouse: with the frame's bottom at 200 and the mouse at
  // 180, top would be 198 and the box would end at 214, so top becomes 162.
  if (top + kTipHeight > frameArea.bottom) top = hoverPoint_.y - kTipHeight - 2;
  // Limiting to the left edge last means that a tip wider than the frame still shows its
  // beginning.
  left = std::max(left, frameArea.left);
  top = std::max(top, frameArea.top);
  shownRect_ = CRect(left, top, left + width, top + kTipHeight);
  showing_ = true;
  return shownRect_;
}

void CTooltipSupport::draw(CDrawContext* context) const {
  context->setFillColor(kTipBackground);
  context->setFrameColor(kBlackCColor);
  context->drawRect(CRect(shownRect_.left, shownRect_.top, shownRect_.right - 1, shownRect_.bottom - 1),
                    kDrawFilledAndStroked);
  context->setFont(kNormalFontSmall);
  context->setFontColor(kBlackCColor);
  context->drawString(shownText_.c_str(),
                      CRect(shownRect_.left + kTipPadding, shownRect_.top, shownRect_.right, shownRect_.bottom),
                      false, kLeftText);
}

CRect CTooltipSupport::hide() {
  if (!showing_) return {};
  showing_ = false;
  return shownRect_;
}
