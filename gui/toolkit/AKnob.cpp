/*
 * Turns presses, drags and clicks on a knob into parameter writes, and parameter changes back into
 * a frame of the film strip. The knob's own changes write through setValue, which also picks the
 * frame; echoes from outside arrive in setParameter and only change the picture. A press fixes the
 * drag mode, the scale and the starting point for the drag events, and the release closes the
 * automated edit that the press opened. The glide after a release and the delayed popup advance in
 * idle.
 */
#include "gui/toolkit/AKnob.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace {

// 2π as a float.
constexpr float kTurn = 6.2831855f;
// The jump guard: near one end of the travel, the other end is out of reach.
constexpr float kHighValue = 0.9f;
constexpr float kLowValue = 0.1f;
constexpr float kLowPosition = 0.3f;
constexpr float kHighPosition = 0.7f;

}  // namespace

AKnob::AKnob(AKnobStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable)
    : AAssignableComponent(assignable),
      style_(style),
      instrument_(instrument),
      gui_(instrument->getGuiInterface()),
      parameterId_(parameterId),
      startAngle_(style->startAngle),
      endAngle_(style->endAngle),
      centerX_(style->centerX),
      centerY_(style->centerY),
      circularAllowed_(style->circularAllowed),
      springBack_(style->springBack),
      popup_(instrument, parameterId) {
  setBounds(0, 0, style->frameWidth, style->frameHeight);
  frame_ = frameOfValue(instrument_->getParameter(parameterId_), style_->frameCount);
  if (gui_ != nullptr) gui_->addParameterListener(parameterId_, this);
}

AKnob::~AKnob() {
  // The registry was given this object's address, so it has to be withdrawn before the object
  // goes.
  if (gui_ != nullptr) gui_->removeParameterListener(parameterId_, this);
}

float AKnob::getValue() { return instrument_->getParameter(parameterId_); }

void AKnob::setValue(float value) {
  instrument_->setParameter(parameterId_, value);
  showValue(value);
}

void AKnob::showValue(float value) {
  const int frame = frameOfValue(value, style_->frameCount);
  if (frame == frame_) return;
  frame_ = frame;
  repaint();
}

void AKnob::setParameter(int id, float value) {
  popup_.popup().valueChanged();
  if (id == parameterId_) showValue(value);
}

// Takes the path of an echo, so the value is shown without being written back to the plug-in.
void AKnob::refresh() { setParameter(parameterId_, getValue()); }

void AKnob::setHighlight(float value) { changeHighlight(*this, highlight_, value); }

void AKnob::setStyle(AKnobStyle* style) {
  style_ = style;
  setBounds(x_, y_, style->frameWidth, style->frameHeight);
  // No frame has index -1, so showValue repaints even when the new style yields the same index as
  // the old one.
  frame_ = -1;
  showValue(getValue());
}

void AKnob::changeParameterId(int id) {
  if (gui_ != nullptr) gui_->removeParameterListener(parameterId_, this);
  parameterId_ = id;
  popup_.popup().setParameterId(id);
  if (gui_ != nullptr) gui_->addParameterListener(parameterId_, this);
}

void AKnob::paint(CDrawContext* context, int x, int y) {
  if (!isVisible()) return;
  const CRect rect(x, y, x + style_->frameWidth, y + style_->frameHeight);
  const int row = style_->reverseFrames ? style_->frameCount - 1 - frame_ : frame_;
  const CPoint stripOffset(0, row * style_->frameHeight);
  paintContainerBack(*this, context, x, y, rect, kOpaque);
  paintOverlayShadow(*this, context, x, y, rect, style_->overlay, stripOffset);
  if (style_->filmStrip != nullptr) {
    if (style_->transparent) {
      style_->filmStrip->drawTransparent(context, rect, stripOffset);
    } else {
      style_->filmStrip->draw(context, rect, stripOffset);
    }
  }
  strokeHighlight(context, CRect(x, y, x + width_ - 1, y + height_ - 1), highlight_);
}

float AKnob::getValueFromPosition(int x, int y, float current) {
  const int dx = x - centerX_;
  const int dy = y - centerY_;
  // At the exact centre there is no angle and r would be 0, so the value stays.
  if (dx == 0 && dy == 0) return getValue();
  const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  // Limited against rounding far from the centre, where dy / r may pass 1 by a hair.
  float a = std::acos(std::clamp(static_cast<float>(dy) / r, -1.0f, 1.0f));
  // acos covers only half a turn; the sign of dx tells the halves apart. With the default travel,
  // a pointer straight left of the centre gives an angle of π/2 and a position of about 0.2, one
  // straight right 3π/2 and about 0.8.
  if (static_cast<float>(dx) / r <= 0.0f) a = kTurn - a;
  while (a < 0.0f) a += kTurn;
  // The pointer's angle: 0 straight below the centre, growing clockwise on the screen.
  const float angle = std::clamp(kTurn - a, startAngle_, endAngle_);
  const float position = (angle - startAngle_) / (endAngle_ - startAngle_);
  // At a value of 0.95, a pointer at position 0.1 is ignored and 0.95 stays.
  if (!style_->endless && ((current > kHighValue && position < kLowPosition) ||
                           (current < kLowValue && position > kHighPosition))) {
    return current;
  }
  return position;
}

bool AKnob::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return false;
  dragged_ = false;
  popup_.stopHover();
  // Returns before pressed_ is set, so the drag and release that follow edit nothing.
  if (learnPress(*this, *instrument_, parameterId_)) return true;
  if (style_->doubleClickTime > 0) {
    const int64_t now = getTimeMillis();
    if (lastPress_ && now - *lastPress_ < style_->doubleClickTime) {
      instrument_->beginParameterAutomated(parameterId_);
      setValue(style_->defaultValue);
      instrument_->endParameterAutomated(parameterId_);
    }
    lastPress_ = now;
    // A knob that resets on double clicks never steps on a click.
    dragged_ = true;
  }
  const bool linearMode = instrument_->getKnobMode() == kLinear;
  const bool inverted = (buttons & kAlt) != 0;
  // Alt flips the mode: linear with alt gives circular, unless the style forbids it.
  dragMode_ = (linearMode != inverted || !circularAllowed_) ? kLinear : kCircular;
  dragScale_ = (buttons & (kRButton | kShift)) != 0 ? kFineDragScale : kNormalDragScale;
  // Read after a possible reset, so that a linear drag starts from the value just set.
  dragStartValue_ = instrument_->getParameter(parameterId_);
  instrument_->beginParameterAutomated(parameterId_);
  // A glide still running would overwrite the drag from idle.
  springing_ = false;
  pressed_ = true;
  dragStartY_ = y;
  if (dragMode_ == kCircular) setValue(getValueFromPosition(x, y, getValue()));
  if (instrument_->isDragPopupEnabled()) showControlPopup();
  return true;
}

bool AKnob::mouseDragged(int x, int y) {
  if (!isEnabled()) return false;
  if (!pressed_) return true;
  float value = 0.0f;
  if (dragMode_ == kLinear) {
    // y grows downwards: from 0.5, moving up 32 pixels gives 0.5 + 32 / 128 = 0.75, or 0.516 in
    // fine mode. The distance is measured from the press, not from the last event, so rounding
    // does not add up.
    const double moved = dragStartValue_ - (y - dragStartY_) / dragScale_;
    value = std::clamp(static_cast<float>(moved), 0.0f, 1.0f);
  } else {
    value = getValueFromPosition(x, y, getValue());
  }
  setValue(value);
  dragged_ = true;
  return true;
}

// Does not ask isEnabled: a knob disabled during the drag must still close its edit.
bool AKnob::mouseReleased(int x, int y) {
  // Only a press that began an edit has one to end; the press that opened the set-up window
  // began none and leaves the value alone.
  const bool edited = pressed_;
  if (edited && !dragged_ && style_->stepOnClick) {
    float value = getValue() + 1.0f / static_cast<float>(style_->frameCount);
    // With 4 frames the clicks run 0, 0.25, 0.5, 0.75 and back to 0.
    if (value >= 1.0f) value = 0.0f;
    setValue(value);
  }
  hideControlPopup();
  if (edited) instrument_->endParameterAutomated(parameterId_);
  pressed_ = false;
  if (edited && springBack_) {
    springing_ = true;
    springStart_ = getTimeMillis();
    springStartValue_ = getValue();
  }
  return true;
}

void AKnob::idle() {
  if (springing_) {
    const int64_t elapsed = getTimeMillis() - springStart_;
    if (elapsed > kSpringBackMs) {
      springing_ = false;
      setValue(kSpringBackTarget);
    } else {
      // Released at 0.9, the knob stands at 0.8 after 50 ms: 0.9 - 0.4 * 50 / 200.
      setValue(springStartValue_ + (kSpringBackTarget - springStartValue_) * static_cast<float>(elapsed) /
                                       static_cast<float>(kSpringBackMs));
    }
  }
  if (popup_.hoverElapsed()) showControlPopup();
}

bool AKnob::mouseMoved(int x, int y) {
  if (!isEnabled()) return false;
  if (instrument_->isHoverPopupEnabled()) popup_.startHover();
  return true;
}

bool AKnob::mouseExited() {
  hideControlPopup();
  return true;
}

void AKnob::showControlPopup() { popup_.show(*this); }

void AKnob::hideControlPopup() { popup_.hide(*this); }
