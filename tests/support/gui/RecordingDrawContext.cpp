/*
 * Notes each drawing call in a list before passing it on to COffscreenContext, so the picture is
 * still painted. The overrides go through add(), which fixes position and clip at the time of the
 * call. The pen position is tracked here as well, since a line is given only by its end.
 */
#include "tests/support/gui/RecordingDrawContext.h"

#include <algorithm>

void RecordingDrawContext::add(const char* what, CRect rect, const CColor& color, std::string text) {
  CRect clip;
  getClipRect(clip);
  // Rectangle and clip are shifted by the same offset, so Drawn::visible() can intersect them.
  const CPoint offset = getOffset();
  drawn_.push_back({what, rect.offset(offset.x, offset.y), clip.offset(offset.x, offset.y), color, std::move(text)});
}

std::vector<CRect> RecordingDrawContext::filledAreas() const {
  std::vector<CRect> areas;
  for (const Drawn& item : drawn_) {
    // Fills wholly outside their clip are left out.
    if (item.what == "fill" && !item.visible().isEmpty()) areas.push_back(item.visible());
  }
  return areas;
}

void RecordingDrawContext::moveTo(const CPoint& point) {
  pen_ = point;
  COffscreenContext::moveTo(point);
}

void RecordingDrawContext::lineTo(const CPoint& point) {
  // Recorded before the pen moves: moveTo(2, 3) then lineTo(8, 3) gives (2, 3, 8, 3).
  add("line", CRect(pen_.x, pen_.y, point.x, point.y), getFrameColor());
  pen_ = point;
  COffscreenContext::lineTo(point);
}

void RecordingDrawContext::drawPolyline(const CPoint* points, int count) {
  if (count > 0) {
    // Smallest box round the points: (5, 1) and (2, 7) give (2, 1, 5, 7).
    CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
      box = CRect(std::min(box.left, points[i].x), std::min(box.top, points[i].y), std::max(box.right, points[i].x),
                  std::max(box.bottom, points[i].y));
    }
    add("polyline", box, getFrameColor());
    pen_ = points[count - 1];
  }
  COffscreenContext::drawPolyline(points, count);
}

void RecordingDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  // A style that is neither purely stroked nor purely filled leaves two records, the fill first.
  if (style != kDrawStroked) add("fill", rect, getFillColor());
  if (style != kDrawFilled) add("frame", rect, getFrameColor());
  COffscreenContext::drawRect(rect, style);
}

void RecordingDrawContext::fillRect(const CRect& rect) {
  add("fill", rect, getFillColor());
  COffscreenContext::fillRect(rect);
}

void RecordingDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
  add("ellipse", rect, style == kDrawStroked ? getFrameColor() : getFillColor());
  COffscreenContext::drawEllipse(rect, style);
}

void RecordingDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign alignment) {
  // A std::string cannot be built from null, so null is recorded as empty text.
  add("text", rect, getFontColor(), text != nullptr ? text : "");
  COffscreenContext::drawString(text, rect, opaque, alignment);
}
