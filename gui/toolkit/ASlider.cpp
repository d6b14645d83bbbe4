/*
 * Turns mouse movement into edits of one plug-in parameter and draws a cursor picture at the place
 * its value gives. A press begins an automated edit and records where it started, drags compute
 * the value from that start, and the release makes a click step if nothing was dragged, then ends
 * the edit. Values set here and values reported from outside both go through showValue, which
 * repaints only when the cursor's pixel position changes.
 */
#include "gui/toolkit/ASlider.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

// dragRange_ copies normalRange_, so normalRange_ must stay declared before it in the class. On a
// stepped slider both ranges are the height, which leaves fine mode without effect there.
ASlider::ASlider(ASliderStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable)
    : AAssignableComponent(assignable),
      style_(style),
      instrument_(instrument),
      gui_(instrument->getGuiInterface()),
      parameterId_(parameterId),
      // A stepped slider moves one step per step height of mouse travel, whatever its direction.
      normalRange_(style->steps > 0 ? static_cast<float>(style->height) : kNormalDragRange),
      fineRange_(style->steps > 0 ? static_cast<float>(style->height) : kFineDragRange),
      dragRange_(normalRange_),
      popup_(instrument, parameterId) {
  setBounds(0, 0, style->width, style->height);
  cursorPosition_ = cursorPositionOf(*style_, instrument_->getParameter(parameterId_));
  if (gui_ != nullptr) gui_->addParameterListener(parameterId_, this);
}

ASlider::~ASlider() {
  if (gui_ != nullptr) gui_->removeParameterListener(parameterId_, this);
}

int ASlider::cursorPositionOf(const ASliderStyle& style, float value) {
  if (style.steps <= 0) return static_cast<int>(std::trunc((1.0 - value) * style.travel));
  // With 3 steps and a travel of 100, value 0.5 gives step 1, shown as 0.5, so position 50; value
  // 1 would give step 3 and is limited to 2, position 0. A count of 1 would make the divisor steps
  // - 1 zero.
  const int steps = style.steps;
  // Not limited below: values under 0 put the cursor beyond the low end.
  const int step = std::min(static_cast<int>(std::trunc(static_cast<float>(steps) * value)), steps - 1);
  const float shown = static_cast<float>(step) * (1.0f / static_cast<float>(steps - 1));
  return static_cast<int>(std::trunc((1.0f - shown) * static_cast<float>(style.travel)));
}

float ASlider::getValue() { return instrument_->getParameter(parameterId_); }

void ASlider::setValue(float value) {
  if (value != getValue()) instrument_->setParameter(parameterId_, value);
  popup_.popup().valueChanged();
  showValue(value);
}

void ASlider::showValue(float value) {
  const int position = cursorPositionOf(*style_, value);
  if (position == cursorPosition_) return;
  cursorPosition_ = position;
  repaint();
}

// Shows the value without writing it back, so a reported change causes no further write from here.
void ASlider::setParameter(int id, float value) { showValue(value); }

void ASlider::refresh() { showValue(getValue()); }

void ASlider::setHighlight(float value) { changeHighlight(*this, highlight_, value); }

CRect ASlider::cursorRect(int x, int y) const {
  const ASliderStyle& s = *style_;
  if (s.horizontal) {
    // The position counts from the right end, so it is taken off the travel: value 1 is position 0
    // and puts the cursor's left edge at x + travel.
    const int left = x + s.travel - cursorPosition_;
    return CRect(left, y, left + s.cursorX1, y + s.cursorY1);
  }
  const int top = y + cursorPosition_;
  return CRect(x + std::min(s.cursorX1, s.cursorX2), top + std::min(s.cursorY1, s.cursorY2),
               x + std::max(s.cursorX1, s.cursorX2), top + std::max(s.cursorY1, s.cursorY2));
}

void ASlider::paint(CDrawContext* context, int x, int y) {
  if (!isVisible()) return;
  const CRect rect(x, y, x + style_->width, y + style_->height);
  if (style_->background != nullptr) {
    style_->background->draw(context, rect);
  } else {
    paintContainerBack(*this, context, x, y, rect, kOpaque);
  }
  const CRect cursor = cursorRect(x, y);
  if (style_->overlay != nullptr && getParentPanel() != nullptr) {
    paintContainerBack(*this, context, x, y, cursor, kOpaque);
    paintOverlayShadow(*this, context, x, y, cursor, style_->overlay, CPoint(0, 0));
  }
  if (style_->cursor != nullptr) style_->cursor->drawTransparent(context, cursor);
  strokeHighlight(context, CRect(x, y, x + width_ - 1, y + height_ - 1), highlight_);
}

bool ASlider::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return false;
  dragged_ = false;
  popup_.stopHover();
  if (learnPress(*this, *instrument_, parameterId_)) return true;
  instrument_->beginParameterAutomated(parameterId_);
  dragRange_ = (buttons & (kRButton | kShift)) != 0 ? fineRange_ : normalRange_;
  pressed_ = true;
  dragStart_ = style_->horizontal ? x : y;
  dragStartValue_ = instrument_->getParameter(parameterId_);
  if (instrument_->isDragPopupEnabled()) showControlPopup();
  return true;
}

bool ASlider::mouseDragged(int x, int y) {
  if (!isEnabled()) return false;
  if (!pressed_) return true;
  const float moved = style_->horizontal ? static_cast<float>(x - dragStart_) : static_cast<float>(dragStart_ - y);
  // Counting from the value at the press, not from the last drag, lets a mouse that overshot an
  // end and came back land on the same value. From 0.25, 32 pixels give 0.25 + 32 / 128 = 0.5, or
  // 0.266 in fine mode.
  setValue(std::clamp(dragStartValue_ + moved / dragRange_, 0.0f, 1.0f));
  dragged_ = true;
  return true;
}

// Does not test isEnabled, so an edit begun before the slider was disabled still gets its end.
bool ASlider::mouseReleased(int x, int y) {
  // Only a press that began an edit has one to end; the press that opened the set-up window
  // began none.
  const bool edited = pressed_;
  if (edited && !dragged_ && style_->clickSteps) {
    // Down only on a vertical slider of more than two steps clicked below its cursor; a
    // horizontal slider always steps up.
    const bool down = !style_->horizontal && style_->steps > 2 && y > cursorPosition_;
    float value = getValue() + (down ? -1.0f : 1.0f) / static_cast<float>(style_->steps);
    // With 4 steps, 0.75 + 0.25 reaches 1 and wraps to 0; a step down from 0 gives -0.25 and wraps
    // to 1, which shows as the top step.
    if (value >= 1.0f) {
      value = 0.0f;
    } else if (value < 0.0f) {
      value = 1.0f;
    }
    setValue(value);
  }
  if (edited) instrument_->endParameterAutomated(parameterId_);
  hideControlPopup();
  pressed_ = false;
  return true;
}

void ASlider::idle() {
  if (popup_.hoverElapsed()) showControlPopup();
}

bool ASlider::mouseMoved(int x, int y) {
  if (!isEnabled()) return false;
  if (instrument_->isHoverPopupEnabled()) popup_.startHover();
  return true;
}

bool ASlider::mouseExited() {
  hideControlPopup();
  return true;
}

void ASlider::showControlPopup() {
  const char* name = instrument_->ParamName(parameterId_);
  if (name != nullptr && name[0] != '\0') popup_.show(*this);
}

void ASlider::hideControlPopup() { popup_.hide(*this); }
