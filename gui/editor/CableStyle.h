#pragma once
// How a cable looks, and where it was last drawn. A cable is a band of `layers` polylines through
// its nodes, from a wide dark one to a narrow bright one, in shades of the cable's colour; in high
// quality the top line is drawn segment by segment, brightest in the middle of the cable. The
// integer points of the last draw answer the editor's geometric questions (hit test, covered
// area, crossing of a rectangle, front-to-back order), so those follow what the user sees.

#include <array>
#include <vector>

#include "platform/gui/CColor.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CPoint.h"
#include "platform/gui/CRect.h"

class CableNode;

// Mixes two colours: t = 0 gives b, t = 255 gives a (alpha is b's).
CColor GetGradientCColor(const CColor& a, const CColor& b, const unsigned char& t);

class CableStyle {
 public:
  static constexpr int kShadeCount = 256;
  static constexpr CColor kDarkColor{40, 40, 40, 255};  // the dark end of every shade table
  // White until a colour is set; all points at the origin, so a new cable counts as moved until
  // its first draw. The shades of the layers need at least 3 of them.
  CableStyle(int layers, int pointCount);

  // Shade i runs from the dark colour (0) to `color` (255); the highlight, a selected cable's top
  // line, lies about halfway between `color` and white.
  void setColor(const CColor& color);

  // Draws the band through `nodes` (point count of them) and records their rounded positions.
  void draw(CDrawContext* context, const CableNode* nodes, bool selected, bool quality);
  // Whether a node's rounded position differs from the point it was last drawn at.
  bool hasChanged(const CableNode* nodes) const;
  // The box of the last drawn points, grown by 5 on every side.
  void getRange(CRect& range) const;
  // The same box for the points at which `nodes` would be drawn now.
  void getNextRange(const CableNode* nodes, CRect& range) const;
  // Whether a segment's box, grown by 5, meets `r` (edges included).
  bool intersects(const CRect& r) const;
  // Whether (x, y) lies on a segment of the cable but the first and the last, which touch the
  // jacks: a press on a jack reaches the jack.
  bool mouseOver(int x, int y) const;
  // Whether (px, py) lies within 3 pixels across and 4 along of the segment (x1, y1)–(x2, y2).
  static bool over(double px, double py, double x1, double y1, double x2, double y2);

  const CColor& getShade(int index) const { return shades_[index]; }
  const CColor& getHighlightColor() const { return highlight_; }
  const std::vector<CPoint>& getPoints() const { return points_; }

 private:
  // Shade index of layer j's polyline (the plain lines, and the top line in low quality).
  int layerShade(int layer) const;
  // Shade index of segment k of the high-quality top line.
  int topLineShade(int segment) const;

  std::array<CColor, kShadeCount> shades_{};
  CColor highlight_;
  int layers_;
  int pointCount_;
  std::vector<CPoint> points_;
  std::vector<CPolylineLayer> bands_;  // the layers drawn as one band, kept between draws
};
