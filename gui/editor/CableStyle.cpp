/*
 * Paints a cable as stacked polylines and answers geometric questions about it from the rounded
 * points of that painting. setColor prepares the shade table from which draw picks; draw also
 * overwrites points_, the state that the other queries share. hasChanged and getNextRange look at
 * the live nodes without recording them, so the old and the new place of a cable are both known
 * until the next draw.
 */
#include "gui/editor/CableStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/editor/CableNode.h"
#include "platform/gui/CDrawContext.h"

namespace {

// Grown by this on every side, the last drawn points give the area a cable covers.
constexpr int kRangeMargin = 5;
// A pointer hits a segment within 3 pixels across it and 4 beyond its ends.
constexpr int kHitAcross = 3;
constexpr int kHitAlong = 4;

// The cast drops the fraction of the step away from b: a = 40, b = 255 and t = 128/255 give 255 −
// 107 = 148, while t = 1 gives exactly a.
uint8_t gradientChannel(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(b - static_cast<int>(t * static_cast<float>(b - a)));
}

// draw, hasChanged and getNextRange must round alike, or a resting cable could count as moved. For
// coordinates from 0 up, halves go up: 12.5 becomes 13.
CPoint rounded(const CableNode& node) {
  return {static_cast<int>(node.getX() + 0.5), static_cast<int>(node.getY() + 0.5)};
}

int shadeIndex(int index) { return std::clamp(index, 0, CableStyle::kShadeCount - 1); }

}  // namespace

CColor GetGradientCColor(const CColor& a, const CColor& b, const unsigned char& t) {
  const float mix = static_cast<float>(t) / 255.0f;
  return {gradientChannel(a.red, b.red, mix), gradientChannel(a.green, b.green, mix),
          gradientChannel(a.blue, b.blue, mix), b.alpha};
}

CableStyle::CableStyle(int layers, int pointCount)
    : layers_(layers), pointCount_(pointCount), points_(static_cast<size_t>(pointCount)), bands_(static_cast<size_t>(layers)) {
  setColor(kWhiteCColor);
}

void CableStyle::setColor(const CColor& color) {
  for (int i = 0; i < kShadeCount; ++i) {
    shades_[i] = GetGradientCColor(kDarkColor, color, static_cast<unsigned char>(255 - i));
  }
  highlight_ = GetGradientCColor(kWhiteCColor, color, 128);
}

// With 5 layers the shades are 64, 106, 149, 192 and 234. With 3 layers the top one would reach
// 320, which the clamp brings to 255. Two layers would divide by zero.
int CableStyle::layerShade(int layer) const {
  return shadeIndex(static_cast<int>(static_cast<float>(layer) * 128.0f / static_cast<float>(layers_ - 2) + 64.0f));
}

int CableStyle::topLineShade(int segment) const {
  // This comes to 128 for 3 or more layers, so the shade runs from 192 at both ends of the cable
  // to 256 at the middle, clamped to 255.
  const int base = ((layers_ - 1) * 128 - 128) / (layers_ - 2);
  return shadeIndex(static_cast<int>(std::sin(segment * 3.14159265 / (pointCount_ - 2)) * 64.0 + 64.0 + base));
}

void CableStyle::draw(CDrawContext* context, const CableNode* nodes, bool selected, bool quality) {
  for (int i = 0; i < pointCount_; ++i) points_[i] = rounded(nodes[i]);
  // In high quality the top line is drawn segment by segment, after the others.
  const int plain = quality ? layers_ - 1 : layers_;
  for (int layer = 0; layer < plain; ++layer) {
    const bool top = layer == layers_ - 1;
    // In high quality the loop stops before the top layer, so the highlight is applied in the
    // segment loop below instead.
    bands_[layer] = {layers_ - layer, top && selected ? highlight_ : shades_[layerShade(layer)]};
  }
  context->setLineStyle(kLineSolid);
  context->drawPolylines(points_.data(), pointCount_, bands_.data(), plain);
  if (!quality) return;
  context->setLineWidth(1);
  context->moveTo(points_[0]);
  for (int k = 0; k + 1 < pointCount_; ++k) {
    context->setFrameColor(selected ? highlight_ : shades_[topLineShade(k)]);
    context->lineTo(points_[k + 1]);
  }
}

bool CableStyle::hasChanged(const CableNode* nodes) const {
  // Movement that stays within a pixel needs no redraw: a node going from 10.2 to 10.4 still
  // rounds to 10.
  for (int i = 0; i < pointCount_; ++i) {
    if (rounded(nodes[i]) != points_[i]) return true;
  }
  return false;
}

// Before the first draw all points are at the origin and the box is (−5, −5, 5, 5); its negative
// left edge makes the cable set leave it out of the redraw area.
void CableStyle::getRange(CRect& range) const {
  auto [minX, maxX] = std::minmax_element(points_.begin(), points_.end(), [](auto& a, auto& b) { return a.x < b.x; });
  auto [minY, maxY] = std::minmax_element(points_.begin(), points_.end(), [](auto& a, auto& b) { return a.y < b.y; });
  range = CRect(minX->x - kRangeMargin, minY->y - kRangeMargin, maxX->x + kRangeMargin, maxY->y + kRangeMargin);
}

void CableStyle::getNextRange(const CableNode* nodes, CRect& range) const {
  CPoint low = rounded(nodes[0]);
  CPoint high = low;
  for (int i = 1; i < pointCount_; ++i) {
    const CPoint p = rounded(nodes[i]);
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  range = CRect(low.x - kRangeMargin, low.y - kRangeMargin, high.x + kRangeMargin, high.y + kRangeMargin);
}

// Testing segment by segment lets a rectangle inside the bow of a hanging cable be turned down,
// though the box of the whole cable would cover it.
bool CableStyle::intersects(const CRect& r) const {
  for (int i = 0; i + 1 < pointCount_; ++i) {
    const CPoint& a = points_[i];
    const CPoint& b = points_[i + 1];
    if (r.right >= std::min(a.x, b.x) - kRangeMargin && std::max(a.x, b.x) + kRangeMargin >= r.left &&
        r.bottom >= std::min(a.y, b.y) - kRangeMargin && std::max(a.y, b.y) + kRangeMargin >= r.top)
      return true;
  }
  return false;
}

bool CableStyle::mouseOver(int x, int y) const {
  // Segment i joins points i and i + 1, so 10 points have segments 0 to 8, of which 1 to 7 are
  // tested. A cable with fewer than 4 points is never hit.
  for (int i = 1; i <= pointCount_ - 3; ++i) {
    if (over(x, y, points_[i].x, points_[i].y, points_[i + 1].x, points_[i + 1].y)) return true;
  }
  return false;
}

bool CableStyle::over(double px, double py, double x1, double y1, double x2, double y2) {
  const int adx = std::abs(static_cast<int>(x2 - x1));
  const int ady = std::abs(static_cast<int>(y2 - y1));
  // Both ends fall on the same pixel, and the interpolation below would divide by zero.
  if (std::max(adx, ady) <= 0) {
    return std::abs(static_cast<int>(px - x1)) <= kHitAcross && std::abs(static_cast<int>(py - y1)) <= kHitAcross;
  }
  if (ady < adx) {  // flat: measured across in y
    if (px < std::min(x1, x2) - kHitAlong || px > std::max(x1, x2) + kHitAlong) return false;
    // On (0, 0)–(10, 4) the line is at y = 2 for px = 5, so py = 5 hits and py = 6 misses.
    return std::abs(static_cast<int>(y1 + (y2 - y1) * ((px - x1) / (x2 - x1)) - py)) <= kHitAcross;
  }
  // steep, diagonals included: measured across in x
  if (py < std::min(y1, y2) - kHitAlong || py > std::max(y1, y2) + kHitAlong) return false;
  return std::abs(static_cast<int>(x1 + (x2 - x1) * ((py - y1) / (y2 - y1)) - px)) <= kHitAcross;
}
