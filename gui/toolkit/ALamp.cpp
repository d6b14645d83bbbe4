/*
 * Polls one LED state from idle and keeps a lit picture long enough to be seen. idle feeds
 * setValue, which decides whether the shown state changes; paint turns that state into a strip
 * frame.
 */
#include "gui/toolkit/ALamp.h"

#include <algorithm>

#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CBitmap.h"

ALamp::ALamp(ASwitchStyle* style, InstrumentInterface* instrument, int ledNumber)
    : style_(style), instrument_(instrument), ledNumber_(ledNumber) {
  setBounds(0, 0, style->width, style->height);
}

void ALamp::setStyle(ASwitchStyle* style) {
  style_ = style;
  repaint();
}

void ALamp::idle() { setValue(instrument_->getEtatLed(ledNumber_)); }

void ALamp::setValue(int state) {
  const int64_t now = getTimeMillis();
  // Renewed by each lit poll, even when the state is unchanged. Last lit at 1000, the lamp ignores
  // dark polls up to 1100 and goes dark from 1101.
  if (state != 0) holdUntil_ = now + kHoldMs;
  if (state == state_) return;
  // A dark state within the hold time waits for a later poll.
  if (state != 0 || now > holdUntil_) {
    state_ = state;
    repaint();
  }
}

void ALamp::paint(CDrawContext* context, int x, int y) {
  if (style_->filmStrip == nullptr || style_->positions <= 0) return;
  const int shown = style_->reverse ? style_->positions - 1 - state_ : state_;
  // A state beyond the strip shows the nearest end frame.
  const int frame = std::clamp(shown, 0, style_->positions - 1);
  const CRect rect(x, y, x + style_->width, y + style_->height);
  const CPoint stripOffset(0, frame * style_->height);
  if (style_->transparent) {
    style_->filmStrip->drawTransparent(context, rect, stripOffset);
  } else {
    style_->filmStrip->draw(context, rect, stripOffset);
  }
}
