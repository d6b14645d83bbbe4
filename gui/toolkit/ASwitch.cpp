/*
 * Draws one frame of a film strip according to a parameter's current value and turns a press into
 * a new value. Presses write through setValue, which repaints, and paint then reads the parameter
 * again through getShownFrame, so a change from any side reaches the screen the same way.
 */
#include "gui/toolkit/ASwitch.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

ASwitch::ASwitch(ASwitchStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable)
    : AAssignableComponent(assignable),
      style_(style),
      instrument_(instrument),
      gui_(instrument->getGuiInterface()),
      parameterId_(parameterId) {
  setBounds(0, 0, style->width, style->height);
  if (gui_ != nullptr) gui_->addParameterListener(parameterId_, this);
}

ASwitch::~ASwitch() {
  if (gui_ != nullptr) gui_->removeParameterListener(parameterId_, this);
}

float ASwitch::getValue() { return instrument_->getParameter(parameterId_); }

void ASwitch::setValue(float value) {
  instrument_->setParameter(parameterId_, value);
  repaint();
}

void ASwitch::setParameter(int id, float value) { repaint(); }

void ASwitch::refresh() { repaint(); }

void ASwitch::setStyle(ASwitchStyle* style) {
  style_ = style;
  repaint();
}

int ASwitch::getShownFrame() {
  // The disabled frame follows the last position, so its index equals positions, and reverse does
  // not move it. With 3 positions reversed, position 0 draws frame 2, while the disabled frame
  // stays 3.
  if (!isEnabled() && style_->hasDisabledFrame) return style_->positions;
  const int position = frameOfValue(getValue(), style_->positions);
  return style_->reverse ? style_->positions - 1 - position : position;
}

void ASwitch::paint(CDrawContext* context, int x, int y) {
  if (!isVisible()) return;
  paintFrame(context, x, y, getShownFrame());
}

void ASwitch::paintFrame(CDrawContext* context, int x, int y, int frame) {
  const CRect rect(x, y, x + style_->width, y + style_->height);
  const CPoint stripOffset(0, frame * style_->height);
  paintContainerBack(*this, context, x, y, rect, kOpaque);
  paintOverlayShadow(*this, context, x, y, rect, style_->overlay, stripOffset);
  if (style_->filmStrip == nullptr) return;
  if (style_->transparent) {
    style_->filmStrip->drawTransparent(context, rect, stripOffset);
  } else {
    style_->filmStrip->draw(context, rect, stripOffset);
  }
}

bool ASwitch::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return false;
  if (learnPress(*this, *instrument_, parameterId_)) return true;
  const int count = style_->positions;
  if (style_->clickMode == ASwitchStyle::kClickSteps && count > 0) {
    // Not limited below: the wrap takes a value under 0 to a position of the switch.
    const int position = std::min(static_cast<int>(std::trunc(getValue() * static_cast<float>(count))), count - 1);
    const int next = ((position + 1) % count + count) % count;
    // With 3 positions, value 0.5 is position 1; the next is 2 and sends 2/3 + 1/6 = 0.833, which
    // reads back as trunc(2.5) = 2. The half bin keeps rounding from landing the value in the
    // neighbouring position.
    setValue(static_cast<float>(next) / static_cast<float>(count) + 0.5f / static_cast<float>(count));
  } else if (style_->clickMode == ASwitchStyle::kClickPicksHeight && height_ > 0) {
    // Uses the widget's own height, which setStyle leaves alone, and not the style's: y 10 of 40
    // sends 0.25.
    setValue(static_cast<float>(y) / static_cast<float>(height_));
  }
  return true;
}
