#include "platform/gui/LineRasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Surface.h"

namespace line_rasteriser_test {

using korvana::kit::LineRasteriser;
using korvana::kit::Surface;

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr CColor kBackground{20, 90, 160, 255};
constexpr CColor kInk{230, 40, 10, 0};  // alpha 0 draws opaque all the same
constexpr CRect kWhole{0, 0, kWidth, kHeight};

struct Stroke {
  Stroke(std::vector<CPoint> p, int w, CPoint o = {}, CRect c = kWhole)
      : points(std::move(p)), width(w), offset(o), clip(c) {}
  std::vector<CPoint> points;
  int width;
  CPoint offset;
  CRect clip;
};

// Where the stroke's points land on the picture.
std::vector<CPoint> placed(const Stroke& stroke) {
  std::vector<CPoint> points = stroke.points;
  for (CPoint& p : points) p.offset(stroke.offset.x, stroke.offset.y);
  return points;
}

double distanceToSegment(double px, double py, const CPoint& a, const CPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  const double t = lengthSquared > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0;
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// Distance from a position (pixel centres at whole numbers) to the polyline.
double distanceToLine(const std::vector<CPoint>& points, double px, double py) {
  double nearest = distanceToSegment(px, py, points[0], points[0]);
  for (size_t i = 0; i + 1 < points.size(); ++i) nearest = std::min(nearest, distanceToSegment(px, py, points[i], points[i + 1]));
  return nearest;
}

// The share of pixel (x, y) that lies within width / 2 of the polyline, from 8 × 8 samples.
double coveredShare(const std::vector<CPoint>& points, int width, int x, int y) {
  constexpr int kSamples = 8;
  if (distanceToLine(points, x, y) > 0.5 * width + 1) return 0;
  int inside = 0;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      const double sx = x - 0.5 + (i + 0.5) / kSamples;
      const double sy = y - 0.5 + (j + 0.5) / kSamples;
      inside += distanceToLine(points, sx, sy) <= 0.5 * width;
    }
  }
  return static_cast<double>(inside) / (kSamples * kSamples);
}

void strokeOn(Surface& surface, LineRasteriser& rasteriser, const Stroke& s) {
  rasteriser.strokePolyline(surface, s.clip, s.points.data(), static_cast<int>(s.points.size()), s.offset, s.width, kInk);
}

std::unique_ptr<Surface> draw(const Stroke& stroke) {
  auto surface = std::make_unique<Surface>(kWidth, kHeight, kBackground);
  LineRasteriser rasteriser;
  strokeOn(*surface, rasteriser, stroke);
  return surface;
}

// How far a pixel went from the background toward the ink, read on red, after checking that
// green and blue went the same way (a channel mixed up shows here).
double inkShare(const CColor& pixel) {
  const double share = (pixel.red - kBackground.red) / static_cast<double>(kInk.red - kBackground.red);
  const auto expected = [&](int from, int to) { return from + share * (to - from); };
  EXPECT_NEAR(pixel.green, expected(kBackground.green, kInk.green), 2.5);
  EXPECT_NEAR(pixel.blue, expected(kBackground.blue, kInk.blue), 2.5);
  return share;
}

// Points on a hanging curve, as a cable's nodes lie.
std::vector<CPoint> hangingCurve() {
  std::vector<CPoint> points;
  for (int i = 0; i < 40; ++i) points.push_back({4 + i, static_cast<int>(4 + 0.035 * i * (39 - i) + 0.5)});
  return points;
}

// Every pixel against the share of its square that the line covers: no darker than that share
// by more than 0.15 nor lighter by more than `lighter` (the distance of the pixel's centre stands
// for the share: exact along the pixel grid, an eighth too much at the round end of a one-pixel
// line, too little in the inside corner of a sharp join, where two edges cut one pixel), the
// whole ink within 2 %; untouched beyond the line's reach, the ink itself where the line covers
// the whole pixel, and nothing outside the clip.
TEST(LineRasteriserTest, PixelsFollowTheShareOfTheLineTheyHold) {
  struct Case {
    std::string name;
    Stroke stroke;
    double lighter = 0.15;
  };
  const std::vector<Case> cases = {
      {"thick diagonal", {{{4, 5}, {40, 22}}, 5}},
      {"shallow, drawn leftwards", {{{40, 3}, {5, 12}}, 3}},
      {"steep, even width", {{{10, 2}, {16, 28}}, 2}},
      {"one pixel wide", {{{3, 28}, {44, 6}}, 1}},
      {"level, odd width: whole rows", {{{6, 10}, {30, 10}}, 3}},
      {"upright, even width", {{{20, 4}, {20, 26}}, 4}},
      {"sharp joins", {{{5, 25}, {15, 5}, {25, 25}, {35, 5}, {42, 20}}, 4}, 0.35},
      {"turning back on itself", {{{8, 10}, {38, 12}, {10, 16}}, 3}},
      {"cable of 40 points", {hangingCurve(), 5}},
      {"one point: a round dot", {{{20, 15}}, 5}},
      {"repeated points", {{{10, 10}, {10, 10}, {30, 20}, {30, 20}}, 3}},
      {"running off every edge", {{{-20, -10}, {60, 40}, {30, -7}, {-5, 50}}, 3}},
      {"ends a billion pixels away", {{{-1000000000, 3}, {1000000000, 28}}, 3}},
      {"moved by an offset", {{{4, 5}, {30, 22}, {40, 8}}, 4, {5, -3}}},
      {"cut by a clip", {{{2, 28}, {46, 3}}, 5, {}, {9, 6, 33, 21}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CPoint> points = placed(c.stroke);
    const auto surface = draw(c.stroke);
    const double reach = 0.5 * c.stroke.width;
    double drawn = 0;
    double wanted = 0;
    double darkest = 0;  // the most a pixel took beyond its share, and the least
    double lightest = 0;
    CPoint darkestAt;
    CPoint lightestAt;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        const CColor pixel = surface->pixel(x, y);
        const double distance = distanceToLine(points, x, y);
        if (!c.stroke.clip.pointInside({x, y}) || distance >= reach + 1) {
          ASSERT_TRUE(pixel.sameRgb(kBackground));
          continue;
        }
        if (distance <= reach - 0.5) {
          ASSERT_TRUE(pixel.sameRgb(kInk));
        }
        const double share = coveredShare(points, c.stroke.width, x, y);
        const double got = inkShare(pixel);
        if (got - share > darkest) {
          darkest = got - share;
          darkestAt = {x, y};
        }
        if (share - got > lightest) {
          lightest = share - got;
          lightestAt = {x, y};
        }
        drawn += got;
        wanted += share;
      }
    }
    EXPECT_LE(darkest, 0.15) << "at " << darkestAt.x << "," << darkestAt.y;
    EXPECT_LE(lightest, c.lighter) << "at " << lightestAt.x << "," << lightestAt.y;
    EXPECT_GT(wanted, 0);
    EXPECT_NEAR(drawn, wanted, 0.02 * wanted);
  }
}

// A polyline reuses the distances measured for the one before when it has the same points and
// is no wider; whatever came before, each stroke draws the pixels it draws on its own.
TEST(LineRasteriserTest, AStrokeDrawsTheSameWhateverWasDrawnBefore) {
  const std::vector<CPoint> curve = hangingCurve();
  std::vector<CPoint> nudged = curve;
  nudged[17].y += 2;
  struct Case {
    std::string name;
    Stroke before;
    Stroke stroke;
  };
  const std::vector<Case> cases = {
      {"narrower through the same points", {curve, 5}, {curve, 1}},
      {"wider through the same points", {curve, 2}, {curve, 5}},
      {"one point moved", {curve, 5}, {nudged, 3}},
      {"fewer points", {curve, 5}, {{curve.begin(), curve.begin() + 20}, 3}},
      {"moved by an offset", {curve, 5}, {curve, 3, {2, 1}}},
      {"another clip", {curve, 5, {}, {0, 0, 20, 32}}, {curve, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface both(kWidth, kHeight, kBackground);
    LineRasteriser one;
    strokeOn(both, one, c.before);
    strokeOn(both, one, c.stroke);
    // The same two strokes, each by a rasteriser of its own.
    const auto alone = draw(c.before);
    LineRasteriser fresh;
    strokeOn(*alone, fresh, c.stroke);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(both.pixel(x, y), alone->pixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace line_rasteriser_test
