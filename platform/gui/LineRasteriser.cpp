/*
 * Strokes anti-aliased lines by distance: it finds how far the pixels near a line lie from it,
 * then turns each distance into coverage for every colour layer. strokePolylines keeps the
 * distances as a field, together with the points, area and reach they were measured for, so that
 * the same line in other colours or narrower widths goes straight to inking. strokeSegment uses
 * the same pieces, dot, row and inks but leaves the field alone. Both call takeInks first, since
 * its reach sizes the dot and bounds the pieces.
 */
#include "platform/gui/LineRasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gui/Surface.h"

namespace korvana::kit {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kFar = std::numeric_limits<float>::infinity();  // no piece reaches the pixel
// The field holds distances in 255ths of a pixel, so that a pixel's level of coverage (0 .. 255)
// is the line's reach in those units less its distance.
constexpr double kLevels = 255;

// A position as a whole number, rounded down or up, between low − 1 and high however far away
// it lies, so that it converts to an int safely and still compares right with the range.
int floorWithin(double position, int low, int high) {
  const double bounded = std::clamp(position, static_cast<double>(low) - 1, static_cast<double>(high));
  const int whole = static_cast<int>(bounded);
  // The cast cuts toward zero, so a negative fraction needs one less: −2.5 becomes −2, then −3.
  return whole - (whole > bounded);
}

int ceilWithin(double position, int low, int high) {
  const double bounded = std::clamp(position, static_cast<double>(low) - 1, static_cast<double>(high));
  const int whole = static_cast<int>(bounded);
  // The cast has already rounded negative fractions up; only positive ones need one more: 2.5
  // becomes 2, then 3.
  return whole + (whole < bounded);
}

}  // namespace

// A piece is the round dot at `point` and the straight band from there to `next`; the dots close
// the joints and round the ends. Equal points give the dot alone. The bounds come from reach_ and
// dotRadius_, so prepareDot must have run for this line.
void LineRasteriser::addPiece(const CPoint& point, const CPoint& next, const CRect& area) {
  Piece piece{};
  piece.x = point.x;
  piece.y = point.y;
  double top = piece.y - dotRadius_;
  double bottom = piece.y + dotRadius_;
  // An inverted range, which no row lies in: without a segment, measureRow stops after the dot.
  piece.bandTop = std::numeric_limits<int>::max();
  piece.bandBottom = std::numeric_limits<int>::min();
  if (next != point) {
    const double dx = static_cast<double>(next.x) - point.x;
    const double dy = static_cast<double>(next.y) - point.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    piece.acrossPerColumn = dy / length;
    piece.acrossPerRow = -dx / length;
    double bandTop = std::min(piece.y, piece.y + dy) - reach_;
    double bandBottom = std::max(piece.y, piece.y + dy) + reach_;
    // Across the segment: |s · dy − row · dx| < reach · length. A level segment leaves every
    // column and limits the rows instead, as the dot does.
    if (dy != 0) {
      // From (0, 0) to (3, 4) with reach 1, the length is 5: the band's middle moves 0.75 columns
      // per row and extends 5 / 4 = 1.25 columns to either side.
      piece.crossSlope = dx / dy;
      piece.crossHalf = reach_ * length / std::abs(dy);
    } else {
      piece.crossHalf = kInfinity;
      bandTop = top;
      bandBottom = bottom;
    }
    // Along it: 0 ≤ s · dx + row · dy ≤ length². An upright segment limits the rows instead.
    if (dx != 0) {
      // For the same segment the ends shift by −4/3 columns per row, and the span is 0 to 25/3
      // columns. The min and max keep low below high when dx is negative.
      piece.alongSlope = -dy / dx;
      piece.alongLow = std::min(0.0, length * length / dx);
      piece.alongHigh = std::max(0.0, length * length / dx);
    } else {
      piece.alongLow = -kInfinity;
      piece.alongHigh = kInfinity;
      bandTop = std::min(piece.y, piece.y + dy);
      bandBottom = std::max(piece.y, piece.y + dy);
    }
    piece.bandTop = floorWithin(bandTop, area.top, area.bottom);
    piece.bandBottom = ceilWithin(bandBottom, area.top, area.bottom);
    top = std::min(top, bandTop);
    bottom = std::max(bottom, bandBottom);
  }
  piece.top = floorWithin(top, area.top, area.bottom);
  piece.bottom = ceilWithin(bottom, area.top, area.bottom);
  // A piece wholly above the area has its bottom clamped to area.top − 1, one wholly below has its
  // top clamped to area.bottom; both are dropped here.
  if (piece.bottom >= area.top && piece.top < area.bottom) pieces_.push_back(piece);
}

// Lowers the distances in row_ to those of this piece in row y and widens first and last to the
// columns it touched. Keeping the minimum means that overlapping dots and bands count once, so
// joints come out no darker than the rest of the line.
void LineRasteriser::measureRow(const Piece& piece, int y, const CRect& area, int& first, int& last) {
  const double rowOffset = y - piece.y;
  if (std::abs(rowOffset) <= dotRadius_) {
    const double left = piece.x - dotRadius_;
    const int from = std::max(floorWithin(left, area.left, area.right), area.left);
    const int to = std::min(floorWithin(piece.x + dotRadius_, area.left, area.right), area.right - 1);
    if (from <= to) {
      // The table is stored row by row with the dot's centre in the middle; from − left skips the
      // columns cut off by the area's left edge.
      const float* distance = &dot_[static_cast<size_t>((static_cast<int>(rowOffset) + dotRadius_) * (2 * dotRadius_ + 1) +
                                                        static_cast<int>(from - left))];
      float* stored = &row_[static_cast<size_t>(from - area.left)];
      for (int n = to - from; n >= 0; --n, ++distance, ++stored) *stored = std::min(*stored, *distance);
      first = std::min(first, from);
      last = std::max(last, to);
    }
  }
  if (y < piece.bandTop || y > piece.bandBottom) return;
  const double middle = rowOffset * piece.crossSlope;
  const double along = rowOffset * piece.alongSlope;
  // The row's share of the band is where two column ranges overlap: near enough to the line, and
  // between the segment's ends.
  const double low = std::max(middle - piece.crossHalf, along + piece.alongLow);
  const double high = std::min(middle + piece.crossHalf, along + piece.alongHigh);
  const int from = std::max(ceilWithin(piece.x + low, area.left, area.right), area.left);
  const int to = std::min(floorWithin(piece.x + high, area.left, area.right), area.right - 1);
  if (from > to) return;
  // A local step, as the stores into the row could otherwise change the piece for the compiler.
  const double step = kLevels * piece.acrossPerColumn;
  // The signed distance from the line at the first column; it changes by the same step at each
  // column, so the loop needs no square root. On a level segment the step is 0.
  double across = kLevels * ((from - piece.x) * piece.acrossPerColumn + rowOffset * piece.acrossPerRow);
  float* stored = &row_[static_cast<size_t>(from - area.left)];
  for (int n = to - from; n >= 0; --n, ++stored, across += step) {
    *stored = std::min(*stored, static_cast<float>(std::abs(across)));
  }
  first = std::min(first, from);
  last = std::max(last, to);
}

// Tabulates the distances from a point to the pixels around it. The radius is the largest whole
// number below the reach: reach 1 gives 0, a single pixel, and reach 1.5 gives 1, a table of 3 ×
// 3.
void LineRasteriser::prepareDot(double reach) {
  reach_ = reach;
  const int radius = static_cast<int>(std::ceil(reach)) - 1;
  // The table depends on the radius alone, so reaches 1.5 and 2 share one; reach_ is still updated
  // above, as the bands use it.
  if (radius == dotRadius_ && !dot_.empty()) return;
  dotRadius_ = radius;
  const int side = 2 * radius + 1;
  dot_.resize(static_cast<size_t>(side * side));
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      dot_[static_cast<size_t>((dy + radius) * side + dx + radius)] = static_cast<float>(kLevels * std::sqrt(dx * dx + dy * dy));
    }
  }
}

// Sweeps the area from top to bottom with the pieces sorted by their first row, keeping in active_
// those that reach the current row, and stores one run of distances per row. count must be at
// least 1.
void LineRasteriser::measure(const CPoint* points, int count, const CPoint& offset, const CRect& area, double reach) {
  fieldPoints_.resize(static_cast<size_t>(count));
  // Points, area and reach are recorded before the early return, so that a line wholly outside the
  // area is also remembered, with no rows.
  for (int i = 0; i < count; ++i) fieldPoints_[i] = CPoint(points[i]).offset(offset.x, offset.y);
  fieldArea_ = area;
  fieldReach_ = reach;
  fieldRows_.clear();
  distances_.clear();
  prepareDot(reach);
  pieces_.clear();
  // The last point is paired with itself and so adds only its dot.
  for (int i = 0; i < count; ++i) addPiece(fieldPoints_[i], fieldPoints_[std::min(i + 1, count - 1)], area);
  if (pieces_.empty()) return;
  byTop_.resize(pieces_.size());
  for (size_t i = 0; i < byTop_.size(); ++i) byTop_[i] = static_cast<int>(i);
  std::sort(byTop_.begin(), byTop_.end(), [&](int a, int b) { return pieces_[a].top < pieces_[b].top; });
  // Between rows and calls row_ holds kFar throughout; growing it fills just the new part, so
  // whoever writes to it must put kFar back.
  row_.resize(std::max(row_.size(), static_cast<size_t>(area.getWidth())), kFar);
  active_.clear();

  size_t next = 0;
  for (int y = std::max(area.top, pieces_[byTop_[0]].top); y < area.bottom; ++y) {
    while (next < byTop_.size() && pieces_[byTop_[next]].top <= y) active_.push_back(byTop_[next++]);
    std::erase_if(active_, [&](int piece) { return pieces_[piece].bottom < y; });
    if (active_.empty()) {
      if (next == byTop_.size()) break;
      // The loop's own increment then lands on that piece's top row.
      y = pieces_[byTop_[next]].top - 1;  // skip the rows no piece reaches
      continue;
    }
    int first = area.right;
    int last = area.left - 1;
    for (int piece : active_) measureRow(pieces_[piece], y, area, first, last);
    if (first > last) continue;
    // One run covers first to last; columns between separate pieces stay at kFar and get no ink.
    fieldRows_.push_back({y, first, last, distances_.size()});
    const auto from = row_.begin() + (first - area.left);
    const auto to = row_.begin() + (last - area.left) + 1;
    distances_.insert(distances_.end(), from, to);
    std::fill(from, to, kFar);
  }
}

void LineRasteriser::strokePolyline(Surface& surface, const CRect& clip, const CPoint* points, int count,
                                    const CPoint& offset, int width, const CColor& colour) {
  const CPolylineLayer layer{width, colour};
  strokePolylines(surface, clip, points, count, offset, &layer, 1);
}

// Fills inks_ with the visible layers, in drawing order, and returns the widest reach, or 0 with
// no inks when all are transparent.
double LineRasteriser::takeInks(const CPolylineLayer* layers, int layerCount) {
  inks_.clear();
  double reach = 0;
  for (int k = 0; k < layerCount; ++k) {
    if (layers[k].color == kTransparentCColor) continue;
    const double layerReach = 0.5 * std::max(layers[k].width, 1) + 0.5;
    // Half the width and half a pixel for the soft edge: width 1 reaches 1 pixel, width 3 reaches
    // 2. Widths below 1 count as 1.
    reach = std::max(reach, layerReach);
    // The level at distance 0, rounded.
    inks_.push_back({opaqueColour(layers[k].color).getPixelARGB(), static_cast<float>(kLevels * layerReach + 0.5)});
  }
  return reach;
}

// Colours one row from its distances; `end` is the last distance, not one past it. Pixels are
// written as juce::PixelRGB, so the image must have that format.
void LineRasteriser::inkRow(const juce::Image::BitmapData& pixels, const CRect& area, int y, int first,
                            const float* distance, const float* end, double reach) const {
  // Only the part of the row that the widest layer reaches: the field may have been measured for a
  // wider one.
  const float uncovered = static_cast<float>(kLevels * reach + 0.5) - 1;
  while (distance <= end && *distance > uncovered) ++distance, ++first;
  while (end >= distance && *end > uncovered) --end;
  auto* pixel = reinterpret_cast<juce::PixelRGB*>(pixels.getPixelPointer(first - area.left, y - area.top));
  for (; distance <= end; ++distance, ++pixel) {
    // A layer that covers the pixel whole hides the layers under it: start from the last such.
    size_t k = inks_.size();
    while (k > 0 && inks_[k - 1].full - *distance < 255.0f) --k;
    // With widths 5 and 1 the full levels are 765.5 and 255.5. At distance 0 the upper layer
    // covers the pixel and is set alone; at distance 255 the lower one is set and the upper, at
    // level 0, is skipped.
    if (k > 0) pixel->set(inks_[k - 1].colour);
    for (; k < inks_.size(); ++k) {
      const int level = static_cast<int>(std::clamp(inks_[k].full - *distance, 0.0f, 255.0f));
      if (level > 0) pixel->tween(inks_[k].colour, static_cast<uint32_t>(level));
    }
  }
}

// Later layers are drawn over earlier ones.
void LineRasteriser::strokePolylines(Surface& surface, const CRect& clip, const CPoint* points, int count,
                                     const CPoint& offset, const CPolylineLayer* layers, int layerCount) {
  const CRect area = CRect(clip).bound(surface.bounds());
  if (count <= 0 || area.isEmpty()) return;
  const double reach = takeInks(layers, layerCount);
  if (inks_.empty()) return;
  const auto samePoint = [&](const CPoint& measured, const CPoint& point) {
    return measured == CPoint(point).offset(offset.x, offset.y);
  };
  // A field measured for a wider reach serves a narrower one, since distances don't depend on
  // width and inkRow trims the excess. A changed point, offset or clipped area needs a new
  // measurement.
  if (area != fieldArea_ || reach > fieldReach_ ||
      !std::equal(fieldPoints_.begin(), fieldPoints_.end(), points, points + count, samePoint)) {
    measure(points, count, offset, area, reach);
  }
  const juce::Image::BitmapData pixels(surface.image(), area.left, area.top, area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::readWrite);
  for (const FieldRow& row : fieldRows_) {
    const float* distance = &distances_[row.start];
    inkRow(pixels, area, row.y, row.first, distance, distance + (row.last - row.first), reach);
  }
}

void LineRasteriser::strokeSegment(Surface& surface, const CRect& clip, const CPoint& from, const CPoint& to,
                                   int width, const CColor& colour) {
  const CRect area = CRect(clip).bound(surface.bounds());
  const CPolylineLayer layer{width, colour};
  const double reach = takeInks(&layer, 1);
  if (area.isEmpty() || inks_.empty()) return;
  // The pieces of the polyline from `from` to `to`, each row measured and inked at once: no field
  // to keep for another line.
  prepareDot(reach);
  pieces_.clear();
  addPiece(from, to, area);
  // The end's dot; when both points are equal it repeats the first, which the minimum makes
  // harmless.
  addPiece(to, to, area);
  if (pieces_.empty()) return;
  row_.resize(std::max(row_.size(), static_cast<size_t>(area.getWidth())), kFar);
  int top = area.bottom;
  int bottom = area.top - 1;
  for (const Piece& piece : pieces_) {
    top = std::min(top, piece.top);
    bottom = std::max(bottom, piece.bottom);
  }
  const juce::Image::BitmapData pixels(surface.image(), area.left, area.top, area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::readWrite);
  for (int y = std::max(area.top, top); y < area.bottom && y <= bottom; ++y) {
    int first = area.right;
    int last = area.left - 1;
    for (const Piece& piece : pieces_) {
      if (piece.top <= y && y <= piece.bottom) measureRow(piece, y, area, first, last);
    }
    if (first > last) continue;
    float* distance = &row_[static_cast<size_t>(first - area.left)];
    inkRow(pixels, area, y, first, distance, distance + (last - first), reach);
    // Restores kFar for the next row and for measure, which shares this buffer.
    std::fill(distance, distance + (last - first) + 1, kFar);
  }
}

}  // namespace korvana::kit
