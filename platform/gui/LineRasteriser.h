#pragma once
// Thick anti-aliased lines and polylines drawn straight into the pixels of a kit picture. JUCE's
// path stroker builds and fills an outline for every line, which costs far too much for the
// editor's cables (hundreds of narrow polylines a frame); this draws them in one pass.
//
// Points name pixels and the line runs through their centres. A line of width w is every point
// within w / 2 of the polyline, so its ends and joins are round. A pixel's coverage comes from the
// distance d of its centre to the polyline: clamp(w / 2 + 0.5 − d, 0, 1), exact for edges along
// the pixel grid and close to the covered area otherwise. Taking the distance to the nearest part
// of the polyline makes it one shape, without seams or doubled edges where segments meet. Fully
// covered pixels take the colour exactly; the others are mixed with what lies under them.
//
// The distances are measured row by row into a field that the next polyline reuses when it has
// the same points and is no wider: a cable is drawn as several polylines through the same points,
// from the widest to the narrowest, and measures its distances once.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

#include "platform/gui/CColor.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CRect.h"

namespace korvana::kit {

class Surface;

class LineRasteriser {
 public:
  // Strokes the open polyline through `count` points, each moved by `offset`, `width` pixels wide,
  // in `colour` (opaque whatever its alpha), on the pixels of `clip` (picture coordinates) that lie
  // in the picture. One point draws a round dot.
  void strokePolyline(Surface& surface, const CRect& clip, const CPoint* points, int count, const CPoint& offset,
                      int width, const CColor& colour);
  // Strokes polylines through the same points one over the other, each with its layer's width and
  // colour (transparent ones draw nothing), giving every pixel what strokePolyline one layer after
  // the other would, in one pass over the pixels.
  void strokePolylines(Surface& surface, const CRect& clip, const CPoint* points, int count, const CPoint& offset,
                       const CPolylineLayer* layers, int layerCount);
  // Strokes the segment between two points (picture coordinates), as strokePolyline would, without
  // keeping its distances for another line: a line drawn segment by segment, each its own colour.
  void strokeSegment(Surface& surface, const CRect& clip, const CPoint& from, const CPoint& to, int width,
                     const CColor& colour);

 private:
  // The part of the polyline that one of its points brings: the round dot around the point
  // (x, y) and the band along the segment to the next point between the perpendiculars through
  // its ends, if there is one. Its rows run from top to bottom and those of the band from
  // bandTop to bandBottom, both included. On the row dy below the point, the columns x + s that
  // lie within reach across the segment are those with s within crossHalf of dy · crossSlope,
  // and those that lie between its ends those with s from dy · alongSlope + alongLow to
  // dy · alongSlope + alongHigh; the distance across is s · acrossPerColumn + dy · acrossPerRow.
  struct Piece {
    int top, bottom;
    int bandTop, bandBottom;
    double x, y;
    double crossSlope, crossHalf;
    double alongSlope, alongLow, alongHigh;
    double acrossPerColumn, acrossPerRow;
  };
  // A row of the distance field: the distances of columns first .. last start at `start`.
  struct FieldRow {
    int y, first, last;
    size_t start;
  };

  // The dot's distances for lines that reach `reach` from their middle.
  void prepareDot(double reach);
  // The inks of the layers that draw (inks_); the reach of the widest.
  double takeInks(const CPolylineLayer* layers, int layerCount);
  // Inks the pixels of row y from column `first` on, whose distances run from `distance` to `end`
  // (both included), with inks_, the widest of which reaches `reach`.
  void inkRow(const juce::Image::BitmapData& pixels, const CRect& area, int y, int first, const float* distance,
              const float* end, double reach) const;
  // Measures the distances within `reach` of the polyline (picture coordinates) on `area`.
  void measure(const CPoint* points, int count, const CPoint& offset, const CRect& area, double reach);
  void addPiece(const CPoint& point, const CPoint& next, const CRect& area);
  // Lowers the distances of row y (row_, from area.left on) to those from `piece`, widening
  // [first, last] to the columns it reached.
  void measureRow(const Piece& piece, int y, const CRect& area, int& first, int& last);

  // The field and what it was measured for.
  std::vector<CPoint> fieldPoints_;
  CRect fieldArea_;
  double fieldReach_ = 0;
  std::vector<FieldRow> fieldRows_;
  std::vector<float> distances_;

  // Kept from one measurement to the next so that drawing allocates only when a longer polyline
  // or a wider picture comes along.
  double reach_ = 0;
  int dotRadius_ = 0;           // the dot's pixels lie this far at most from its centre, both ways
  std::vector<float> dot_;      // (2 × radius + 1)² distances from the dot's centre
  std::vector<Piece> pieces_;
  std::vector<int> byTop_;      // piece indices in the order of their top rows
  std::vector<int> active_;     // the pieces that reach the current row
  std::vector<float> row_;      // distances on the current row, infinite between rows

  // The layers being stroked: the pixel colour and the level at distance 0.
  struct Ink {
    juce::PixelARGB colour;
    float full;
  };
  std::vector<Ink> inks_;
};

}  // namespace korvana::kit
