/*
 * Checks the drawing context by reading back pixels of small offscreen pictures: straight shapes,
 * smoothed shapes, polylines, text and copies between contexts. Straight shapes and copies are
 * compared pixel by pixel with a computed expectation. Smoothed shapes and text are judged by ink
 * counts, positions and single pixels, because their edge levels are not fixed. Contexts are
 * created anew for each case, so colours, clip and offset do not carry over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"
#include "tests/support/KitFixture.h"

namespace c_draw_context_test {

using CDrawContextTest = KitFixture;

constexpr CColor kInk{200, 30, 10, 255};

// Rectangles may overlap without harm, and an empty list matches no pixel, which is how a case
// states that nothing is drawn.
bool inAny(const std::vector<CRect>& rects, int x, int y) {
  for (const CRect& r : rects) {
    if (r.pointInside({x, y})) return true;
  }
  return false;
}

// Straight shapes land on whole pixels: every pixel is either the ink or untouched.
TEST_F(CDrawContextTest, StraightShapesCoverExactlyTheirPixels) {
  struct Case {
    const char* name;
    std::function<void(CDrawContext&)> draw;
    std::vector<CRect> covered;
  };
  // Covered areas leave out their right and bottom edges. The outline of {2, 2, 8, 6} inks column
  // 8 and row 6 as well, so its strips end at 9 and 7.
  const std::vector<Case> cases = {
      {"fillRect leaves right and bottom out", [](CDrawContext& c) { c.fillRect({2, 3, 7, 5}); }, {{2, 3, 7, 5}}},
      {"drawRect strokes through the corners",
       [](CDrawContext& c) { c.drawRect({2, 2, 8, 6}); },
       {{2, 2, 9, 3}, {2, 6, 9, 7}, {2, 2, 3, 7}, {8, 2, 9, 7}}},
      {"horizontal line, both ends", [](CDrawContext& c) { c.drawLine({1, 4}, {9, 4}); }, {{1, 4, 10, 5}}},
      {"vertical line of width 3",
       [](CDrawContext& c) {
         // Width 3 spreads one pixel to each side of column 5, which gives columns 4 to 6; the
         // ends at 1 and 8 are both inked.
         c.setLineWidth(3);
         c.drawLine({5, 8}, {5, 1});
       },
       {{4, 1, 7, 9}}},
      {"a colour of alpha 0 draws opaque",
       [](CDrawContext& c) {
         c.setFillColor({kInk.red, kInk.green, kInk.blue, 0});
         c.fillRect({0, 0, 3, 3});
       },
       {{0, 0, 3, 3}}},
      {"the transparent colour draws nothing",
       [](CDrawContext& c) {
         c.setFillColor(kTransparentCColor);
         c.fillRect({0, 0, 3, 3});
       },
       {}},
      {"the clip cuts",
       [](CDrawContext& c) {
         c.setClipRect({0, 0, 5, 20});
         c.fillRect({2, 2, 10, 4});
       },
       {{2, 2, 5, 4}}},
      {"the offset moves",
       [](CDrawContext& c) {
         c.setOffset({3, 1});
         c.fillRect({0, 0, 2, 2});
       },
       {{3, 1, 5, 3}}},
      {"a clip set with an offset is in the offset's coordinates",
       [](CDrawContext& c) {
         // The clip is fixed in picture coordinates when it is set: {0, 0, 2, 2} under offset (4,
         // 4) becomes {4, 4, 6, 6} and stays there after the offset returns to zero.
         c.setOffset({4, 4});
         c.setClipRect({0, 0, 2, 2});
         c.setOffset({0, 0});
         c.fillRect({0, 0, 20, 20});
       },
       {{4, 4, 6, 6}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    COffscreenContext context(12, 12, kBlackCColor);
    context.setFrameColor(kInk);
    context.setFillColor(kInk);
    test.draw(context);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const CColor expected = inAny(test.covered, x, y) ? kInk : kBlackCColor;
        ASSERT_TRUE(context.getSurface().pixel(x, y).sameRgb(expected)) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(CDrawContextTest, DiagonalsAndEllipsesAreSmoothedAndReachTheirEnds) {
  COffscreenContext context(20, 20, kBlackCColor);
  context.setFrameColor(kWhiteCColor);
  context.drawLine({1, 1}, {15, 9});
  context.drawEllipse({2, 11, 17, 19});
  int partial = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int level = context.getSurface().pixel(x, y).red;
      // Levels between black and white exist only where an edge was smoothed.
      if (level > 0 && level < 255) ++partial;
    }
  }
  EXPECT_GT(partial, 10);
  EXPECT_GT(context.getSurface().pixel(1, 1).red, 100);
  EXPECT_GT(context.getSurface().pixel(15, 9).red, 100);
  // The ellipse's extreme points lie on the rectangle's edges.
  EXPECT_GT(context.getSurface().pixel(2, 15).red, 100);
  // The right edge belongs to the ellipse, as it does to a drawn rectangle; row 15 is the middle
  // between 11 and 19.
  EXPECT_GT(context.getSurface().pixel(17, 15).red, 100);
  EXPECT_EQ(context.getSurface().pixel(0, 15).red, 0);
}

// Polylines and diagonal lines land where the offset moves them, inside the clip only, opaque
// whatever the colour's alpha, with the pixels on their points in the colour itself; the
// transparent colour draws nothing; a line goes on from where the polyline ended.
TEST_F(CDrawContextTest, PolylinesAndDiagonalsFollowTheOffsetAndTheClip) {
  const CPoint points[] = {{2, 3}, {12, 9}, {20, 4}, {27, 14}};
  const CRect clip(4, 2, 26, 18);  // in the offset's coordinates
  const CPoint offset(3, 2);
  // Both inks must be told apart by more than their alpha: the first has alpha 0 and still draws
  // opaque, the second draws nothing.
  for (const CColor& ink : {CColor{kInk.red, kInk.green, kInk.blue, 0}, kTransparentCColor}) {
    SCOPED_TRACE(ink == kTransparentCColor ? "transparent" : "alpha 0");
    COffscreenContext context(36, 24, kBlackCColor);
    context.setOffset(offset);
    context.setClipRect(clip);
    context.setFrameColor(ink);
    // A stroke three pixels wide covers the pixel on its centre line fully, so the exact colour
    // can be expected there despite the smoothing.
    context.setLineWidth(3);
    context.drawPolyline(points, 4);
    // Starts at the polyline's last point (27, 14). That point lies outside the clip, so the
    // current position must be kept unclipped.
    context.lineTo({8, 16});
    // The clip in picture coordinates: {4, 2, 26, 18} moved by (3, 2) is {7, 4, 29, 20}.
    const CRect drawn = CRect(clip).offset(offset.x, offset.y);
    int inked = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 36; ++x) {
        const CColor pixel = context.getSurface().pixel(x, y);
        if (!drawn.pointInside({x, y}) || ink == kTransparentCColor) {
          ASSERT_TRUE(pixel.sameRgb(kBlackCColor)) << x << "," << y;
        }
        inked += pixel.red > 0;
      }
    }
    if (ink == kTransparentCColor) continue;
    EXPECT_GT(inked, 60);
    // The first and last points of the polyline are left out because x 2 and x 27 fall outside the
    // clip's 4 to 26.
    for (CPoint p : {points[1], points[2], CPoint(8, 16)}) {
      p.offset(offset.x, offset.y);
      EXPECT_TRUE(context.getSurface().pixel(p.x, p.y).sameRgb(kInk)) << p.x << "," << p.y;
    }
    // Half-way from the last point of the polyline to the end of the line.
    EXPECT_TRUE(context.getSurface().pixel(21, 17).sameRgb(kInk));
  }
}

// Ink of the text: how many pixels and where their middle lies.
struct Ink {
  int pixels = 0;
  double middleX = 0;
};

Ink inkOf(const COffscreenContext& context, const CColor& font) {
  Ink ink;
  double sumX = 0;
  for (int y = 0; y < context.getHeight(); ++y) {
    for (int x = 0; x < context.getWidth(); ++x) {
      // Faint edge pixels count like full ones, so the result does not depend on the text colour's
      // brightness. The background has to be black for this.
      if (context.getSurface().pixel(x, y).red > 0) {
        ++ink.pixels;
        sumX += x;
      }
    }
  }
  // Without ink the middle is 0, which avoids a division by zero.
  ink.middleX = ink.pixels > 0 ? sumX / ink.pixels : 0;
  return ink;
}

Ink drawText(const char* text, const CRect& rect, int style, CHoriTxtAlign alignment, int width = 120) {
  COffscreenContext context(width, 30, kBlackCColor);
  context.setFont(kNormalFont, 0, style);
  context.setFontColor({200, 220, 255, 0});  // alpha 0 draws all the same
  context.drawString(text, rect, false, alignment);
  return inkOf(context, kWhiteCColor);
}

TEST_F(CDrawContextTest, TextIsDrawnInsideItsRectangleWithTheKitsFaces) {
  COffscreenContext context(120, 30, kBlackCColor);
  context.setFont(kNormalFont);
  context.setFontColor(kWhiteCColor);
  context.drawString("Korvana kit", {10, 5, 90, 25}, false, kLeftText);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (!CRect(10, 5, 90, 25).pointInside({x, y})) {
        ASSERT_EQ(context.getSurface().pixel(x, y).red, 0) << x << "," << y;
      }
    }
  }
  const Ink plain = inkOf(context, kWhiteCColor);
  EXPECT_GT(plain.pixels, 50);
  // Bold strokes are thicker, so the same string in the same rectangle must leave more ink.
  EXPECT_GT(drawText("Korvana kit", {10, 5, 90, 25}, kBoldFace, kLeftText).pixels, plain.pixels);
  EXPECT_NEAR(context.getStringWidth("Korvana kit"), 66, 12);
  // The same text twice gives the same pixels.
  EXPECT_EQ(drawText("Korvana kit", {10, 5, 90, 25}, kNormalFace, kLeftText).pixels, plain.pixels);

  const Ink left = drawText("ab", {0, 0, 120, 30}, kNormalFace, kLeftText);
  const Ink centre = drawText("ab", {0, 0, 120, 30}, kNormalFace, kCenterText);
  const Ink right = drawText("ab", {0, 0, 120, 30}, kNormalFace, kRightText);
  // Two letters are narrow against the width of 120, so their middle shows the alignment: near the
  // left edge, around 60, or near the right edge.
  EXPECT_LT(left.middleX, 20);
  EXPECT_NEAR(centre.middleX, 60, 4);
  EXPECT_GT(right.middleX, 100);
}

// Copies between pictures take only what lies in both (and in the destination's clip), whatever
// rectangle they are given, and leave every other pixel alone.
TEST_F(CDrawContextTest, CopiesAreCutToBothPictures) {
  struct Case {
    const char* name;
    CRect destRect;
    CPoint sourceOffset;
    CRect clip;
  };
  // Far larger than the destination, so this clip cuts nothing.
  const CRect all(0, 0, 1000, 1000);
  // The sizes are 40 by 30 for the source and 30 by 20 for the destination. With offset (30, 20),
  // for instance, only 10 columns and 10 rows are left to copy, and with offset (-4, -3) the first
  // source pixel lands at (4, 3).
  const std::vector<Case> cases = {
      {"inside both", {5, 4, 15, 12}, {10, 8}, all},
      {"half outside the source", {0, 0, 20, 15}, {30, 20}, all},
      {"half outside the destination", {20, 10, 40, 30}, {0, 0}, all},
      {"negative destination", {-7, -5, 10, 10}, {0, 0}, all},
      {"negative source offset", {0, 0, 10, 10}, {-4, -3}, all},
      {"larger than both", {-10, -10, 1010, 1360}, {-5, -5}, all},
      {"source offset past the source", {0, 0, 10, 10}, {45, 0}, all},
      {"destination clip", {0, 0, 30, 20}, {0, 0}, {3, 2, 9, 7}},
      {"empty rectangle", {5, 5, 5, 9}, {0, 0}, all},
  };
  // The largest products are 39 * 6 = 234 and 29 * 8 = 232, so no byte wraps and each source pixel
  // has a colour of its own.
  const auto sourceColour = [](int x, int y) { return CColor{uint8_t(x * 6), uint8_t(y * 8), 100, 255}; };
  COffscreenContext source(40, 30, kBlackCColor);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      source.setFillColor(sourceColour(x, y));
      // One pixel each, as the right and bottom edges are not filled.
      source.fillRect({x, y, x + 1, y + 1});
    }
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    COffscreenContext destination(30, 20, kGreyCColor);
    destination.setClipRect(test.clip);
    source.copyFrom(&destination, test.destRect, test.sourceOffset);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) {
        // The offset names the source pixel that belongs to the rectangle's top left corner, even
        // when that corner lies outside the destination. For left -7 and offset 0, column 0 shows
        // source column 7.
        const int sx = test.sourceOffset.x + x - test.destRect.left;
        const int sy = test.sourceOffset.y + y - test.destRect.top;
        // A pixel changes only if it lies in the rectangle, in the clip and, once mapped back, in
        // the source; otherwise the grey must survive.
        const bool copied = test.destRect.pointInside({x, y}) && test.clip.pointInside({x, y}) &&
                            CRect(0, 0, 40, 30).pointInside({sx, sy});
        const CColor expected = copied ? sourceColour(sx, sy) : kGreyCColor;
        ASSERT_TRUE(destination.getSurface().pixel(x, y).sameRgb(expected)) << "pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace c_draw_context_test
