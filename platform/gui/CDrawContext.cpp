/*
 * Draws lines, shapes and text on a surface with the current pen, colours, font, clip and offset.
 * The drawing methods take the caller's coordinates and convert them once; fillDeviceRect and
 * strokeSegment expect converted ones. Pixels are reached in two ways: through painter_, which
 * keeps a clip of its own, and through lines_, which is handed deviceClip_ with each call. The two
 * clips therefore have to be changed together.
 */
#include "platform/gui/CDrawContext.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gui/KitFonts.h"
#include "platform/gui/LineRasteriser.h"
#include "platform/gui/Painter.h"
#include "platform/gui/Surface.h"


using korvana::kit::opaqueColour;

namespace {

juce::Justification justificationOf(CHoriTxtAlign alignment) {
  switch (alignment) {
    case kLeftText:
      return juce::Justification::centredLeft;
    case kRightText:
      return juce::Justification::centredRight;
    case kCenterText:
      break;
  }
  // Centred text arrives here through the break, as would a value outside the enumeration.
  return juce::Justification::centred;
}

// Lines of width w cover w pixels across, centred on the line as nearly as whole pixels allow.
int bandStart(int position, int width) { return position - (width - 1) / 2; }

}  // namespace

CDrawContext::CDrawContext(korvana::kit::Surface& surface)
    : surface_(surface),
      painter_(std::make_unique<korvana::kit::Painter>(surface)),
      lines_(std::make_unique<korvana::kit::LineRasteriser>()),
      deviceClip_(surface.bounds()),
      font_(kNormalFont),
      fontSize_(kNormalFont->getSize()) {}

CDrawContext::~CDrawContext() = default;

void CDrawContext::fillDeviceRect(const CRect& rect, const CColor& color) {
  // Alpha takes part in this comparison: opaque white is drawn, while white with alpha 0 is
  // skipped.
  if (rect.isEmpty() || color == kTransparentCColor) return;
  juce::Graphics& g = painter_->graphics;
  g.setColour(opaqueColour(color));
  g.fillRect(rect.left, rect.top, rect.getWidth(), rect.getHeight());
}

// A segment between two pixel positions (picture coordinates), both ends drawn. Horizontal and
// vertical segments fill whole pixels; others are drawn through the pixel centres, smoothed.
void CDrawContext::strokeSegment(const CPoint& from, const CPoint& to) {
  if (frameColor_ == kTransparentCColor) return;
  const int w = lineWidth_;
  if (from.y == to.y) {
    // At y 10, width 3 fills rows 9 to 11 and width 2 fills rows 10 and 11. The + 1 takes in the
    // end pixel: x 5 to 8 fills four columns, and equal ends still fill one.
    fillDeviceRect({std::min(from.x, to.x), bandStart(from.y, w), std::max(from.x, to.x) + 1, bandStart(from.y, w) + w},
                   frameColor_);
    return;
  }
  if (from.x == to.x) {
    fillDeviceRect({bandStart(from.x, w), std::min(from.y, to.y), bandStart(from.x, w) + w, std::max(from.y, to.y) + 1},
                   frameColor_);
    return;
  }
  const CPoint ends[] = {from, to};
  // The ends are already surface coordinates, hence the zero offset; drawPolyline passes raw
  // points together with offset_ instead.
  lines_->strokePolyline(surface_, deviceClip_, ends, 2, CPoint(0, 0), w, frameColor_);
}

// The pen is kept in the caller's coordinates and lineTo adds the offset to both ends, so changing
// the offset between the two calls moves the starting point too.
void CDrawContext::moveTo(const CPoint& point) { pen_ = point; }

void CDrawContext::lineTo(const CPoint& point) {
  strokeSegment(CPoint(pen_).offset(offset_.x, offset_.y), CPoint(point).offset(offset_.x, offset_.y));
  pen_ = point;
}

void CDrawContext::drawPolyline(const CPoint* points, int count) {
  if (count <= 0 || frameColor_ == kTransparentCColor) return;
  if (count == 1) {
    // Equal ends take the horizontal branch of strokeSegment, which gives a dot one pixel wide and
    // as tall as the line width.
    strokeSegment(CPoint(points[0]).offset(offset_.x, offset_.y), CPoint(points[0]).offset(offset_.x, offset_.y));
    return;
  }
  lines_->strokePolyline(surface_, deviceClip_, points, count, offset_, lineWidth_, frameColor_);
  pen_ = points[count - 1];
}

void CDrawContext::fillRect(const CRect& rect) { fillDeviceRect(toDevice(rect), fillColor_); }

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  const CRect r = toDevice(rect);
  // Filled first, so that the outline lies on top. The fill stops before the right and bottom
  // edges while the outline runs on them: from 0 to 10 the fill covers 10 pixels and the outline
  // 11.
  if (style != kDrawStroked) fillDeviceRect(r, fillColor_);
  if (style == kDrawFilled) return;
  strokeSegment({r.left, r.top}, {r.right, r.top});
  strokeSegment({r.right, r.top}, {r.right, r.bottom});
  strokeSegment({r.left, r.bottom}, {r.right, r.bottom});
  strokeSegment({r.left, r.top}, {r.left, r.bottom});
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
  const CRect r = toDevice(rect);
  juce::Graphics& g = painter_->graphics;
  if (style != kDrawStroked && fillColor_ != kTransparentCColor && !r.isEmpty()) {
    g.setColour(opaqueColour(fillColor_));
    g.fillEllipse(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.getWidth()),
                  static_cast<float>(r.getHeight()));
  }
  if (style != kDrawFilled && frameColor_ != kTransparentCColor) {
    g.setColour(opaqueColour(frameColor_));
    // The half pixel puts the curve through pixel centres, so it touches the same right and bottom
    // pixels as the outline of drawRect.
    g.drawEllipse(r.left + 0.5f, r.top + 0.5f, static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight()),
                  static_cast<float>(lineWidth_));
  }
}

void CDrawContext::setFont(const CFontDesc* font, int size, int style) {
  // The font is chosen first because a size of 0 or less and a negative style fall back on that
  // font's own. Style 0 is a real style and is kept.
  font_ = font != nullptr ? font : kNormalFont;
  fontSize_ = size > 0 ? size : font_->getSize();
  fontStyle_ = style >= 0 ? style : font_->getStyle();
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign alignment) {
  const CRect r = toDevice(rect);
  // Comes before the test for empty text, so an opaque empty string still clears its rectangle.
  if (opaque) fillDeviceRect(r, fillColor_);
  if (text == nullptr || *text == '\0' || r.isEmpty() || fontColor_ == kTransparentCColor) return;
  juce::Graphics& g = painter_->graphics;
  g.setFont(korvana::kit::kitFont(fontSize_, (fontStyle_ & kBoldFace) != 0));
  g.setColour(opaqueColour(fontColor_));
  // The last argument turns off the ellipsis for text that is too wide.
  g.drawText(juce::String::fromUTF8(text), r.left, r.top, r.getWidth(), r.getHeight(), justificationOf(alignment),
             false);
}

int CDrawContext::getStringWidth(const char* text) const {
  if (text == nullptr) return 0;
  // Uses the same size and bold flag as drawString, so the width matches the text as it would be
  // drawn.
  return korvana::kit::textWidth(text, fontSize_, (fontStyle_ & kBoldFace) != 0);
}

void CDrawContext::setClipRect(const CRect& clip) {
  // Bounded by the surface, because lines_ is handed this rectangle as its limit. It replaces the
  // previous clip and is not intersected with it.
  deviceClip_ = toDevice(clip).bound(surface_.bounds());
  painter_->clipTo(deviceClip_);
}

// Subtracts the current offset: a left edge at 70 on the surface reads as 50 under an offset of
// 20.
void CDrawContext::getClipRect(CRect& clip) const { clip = CRect(deviceClip_).offset(-offset_.x, -offset_.y); }

// Goes back to the whole surface, not to an earlier clip; code that narrows the clip for a while
// has to save it with getClipRect and set it again under the same offset.
void CDrawContext::resetClipRect() {
  deviceClip_ = surface_.bounds();
  painter_->clipTo(deviceClip_);
}

// The clip stays where it is on the surface; only later coordinates are moved.
void CDrawContext::setOffset(const CPoint& offset) { offset_ = offset; }
