/*
 * Common base of a patch connector widget: it takes its size and drawing mode from a shared style,
 * gives its position in root coordinates and decides which presses open a menu. The paint helpers
 * are separate layers, so a caller must paint the background first, or its opaque copy covers the
 * picture and highlight.
 */
#include "gui/editor/ACable.h"

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace {
constexpr int kMenuButtons = kRButton | kShift;
}  // namespace

// Both style and instrument must be non-null, since they are dereferenced here.
ACable::ACable(ACableConnectorStyle* style, InstrumentInterface* instrument, int id, const std::string& name,
               int family, bool assignable)
    : AAssignableComponent(assignable),
      instrument_(instrument),
      manager_(instrument->getConnectionManager()),
      style_(style),
      id_(id),
      name_(name),
      family_(family) {
  setBounds(0, 0, style->width, style->height);
}

void ACable::setHighLight(bool highlighted) {
  highlighted_ = highlighted;
  repaint();
}

// Integer halves: a width of 15 puts the centre 7 pixels from the left edge.
CPoint ACable::getCentre() const {
  return CPoint(getAbsolutePosX(false) + width_ / 2, getAbsolutePosY(false) + height_ / 2);
}

CPoint ACable::rootPoint(int x, int y) const { return CPoint(x + getAbsolutePosX(false), y + getAbsolutePosY(false)); }

void ACable::paintBackground(CDrawContext* context, int x, int y) {
  paintContainerBack(*this, context, x, y, CRect(x, y, x + style_->width, y + style_->height), kOpaque);
}

void ACable::paintHighlight(CDrawContext* context, const CRect& rect) {
  if (!highlighted_) return;
  context->setFrameColor(kHighlightColor);
  context->setLineWidth(1);
  context->drawEllipse(rect, kDrawStroked);
}

void ACable::paintPicture(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& offset) {
  if (bitmap == nullptr) return;
  if (style_->transparent) {
    bitmap->drawTransparent(context, rect, offset);
  } else {
    bitmap->draw(context, rect, offset);
  }
}

// Only a press on a kAudio connector without right button or shift answers false.
bool ACable::pressOpensMenu(int buttons) const { return (buttons & kMenuButtons) != 0 || family_ != kAudio; }
