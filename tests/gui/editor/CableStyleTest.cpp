#include "gui/editor/CableStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/Physics.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/support/KitFixture.h"

namespace cable_style_test {

constexpr CColor kOscillator = Cable::color_oscillator;

TEST(CableStyleTest, GradientMixesTwoColours) {
  struct Case {
    CColor a, b;
    unsigned char t;
    CColor expected;
  };
  const Case cases[] = {
      {CableStyle::kDarkColor, kOscillator, 255, {40, 40, 40, 255}},
      {CableStyle::kDarkColor, kOscillator, 0, {180, 32, 0, 255}},
      {kWhiteCColor, kOscillator, 128, {217, 143, 128, 255}},
      {{0, 0, 0, 255}, {200, 100, 50, 77}, 51, {160, 80, 40, 77}},  // alpha is b's
      {{100, 110, 200, 0}, {0, 10, 255, 255}, 1, {0, 10, 255, 255}},  // a pull of less than a step
      {{255, 255, 255, 0}, {0, 0, 0, 255}, 1, {1, 1, 1, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << int{c.t});
    EXPECT_EQ(GetGradientCColor(c.a, c.b, c.t), c.expected);
  }
}

TEST(CableStyleTest, ShadesRunFromDarkToTheColourAndTheHighlightTowardWhite) {
  CableStyle style(5, 40);
  EXPECT_EQ(style.getShade(0), CableStyle::kDarkColor);  // white until a colour is set
  EXPECT_EQ(style.getShade(255), kWhiteCColor);
  style.setColor(kOscillator);
  EXPECT_EQ(style.getShade(0), CableStyle::kDarkColor);
  EXPECT_EQ(style.getShade(255), kOscillator);
  EXPECT_EQ(style.getHighlightColor(), (CColor{217, 143, 128, 255}));
  for (int i = 1; i < CableStyle::kShadeCount; ++i) {
    EXPECT_GE(style.getShade(i).red, style.getShade(i - 1).red) << i;
    EXPECT_LE(style.getShade(i).blue, style.getShade(i - 1).blue) << i;
  }
}

// The hit test of one segment: 3 pixels across, 4 beyond the ends, measured across in y for a
// flat segment and in x for a steep one (a diagonal counts as steep); a segment of no length
// is a 7 × 7 square.
TEST(CableStyleTest, SegmentHitTest) {
  struct Case {
    std::string name;
    double px, py, x1, y1, x2, y2;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"flat, on it", 5, 0, 0, 0, 10, 0, true},
      {"flat, 3 above", 5, -3, 0, 0, 10, 0, true},
      {"flat, 3.9 above", 5, -3.9, 0, 0, 10, 0, true},
      {"flat, 4 above", 5, -4, 0, 0, 10, 0, false},
      {"flat, 3 below", 5, 3, 0, 0, 10, 0, true},
      {"flat, 4 beyond the end", 14, 0, 0, 0, 10, 0, true},
      {"flat, 5 beyond the end", 15, 0, 0, 0, 10, 0, false},
      {"flat, 4 before the start", -4, 0, 0, 0, 10, 0, true},
      {"flat, 5 before the start", -5, 0, 0, 0, 10, 0, false},
      {"flat, reversed", 5, -3, 10, 0, 0, 0, true},
      {"sloping, under the line", 5, 5, 0, 0, 10, 4, true},
      {"sloping, 4 under the line", 5, 6, 0, 0, 10, 4, false},
      {"steep, 3 beside", 3, 5, 0, 0, 0, 10, true},
      {"steep, 4 beside", -4, 5, 0, 0, 0, 10, false},
      {"steep, 4 past the end", 0, 14, 0, 0, 0, 10, true},
      {"steep, 5 past the end", 0, 15, 0, 0, 0, 10, false},
      {"diagonal counts as steep", 8, 5, 0, 0, 10, 10, true},
      {"diagonal, 4 beside", 9, 5, 0, 0, 10, 10, false},
      {"a point, 3 off both ways", 3, -3, 0, 0, 0, 0, true},
      {"a point, 4 off", 4, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CableStyle::over(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.hit);
  }
}

using CableDrawingTest = KitFixture;

// A level cable from (20, 30) to (215, 30): its points lie 5 pixels apart.
struct LevelCable {
  Physics physics;
  Cable cable{20, 30, 215, 30, &physics, nullptr};
  COffscreenContext context{240, 60, kBlackCColor};

  LevelCable() { cable.setFlavor(1); }
  void draw(bool quality, bool selected) {
    physics.setRenderingQuality(quality);
    cable.setSelected(selected);
    cable.draw(&context, CRect(0, 0, 240, 60));
  }
  CColor at(int x, int y) const { return context.getSurface().pixel(x, y); }
  const CableStyle& style() const { return cable.getStyle(); }
};

bool between(const CColor& c, const CColor& a, const CColor& b) {
  const auto in = [](int v, int p, int q) { return v >= std::min(p, q) && v <= std::max(p, q); };
  return in(c.red, a.red, b.red) && in(c.green, a.green, b.green) && in(c.blue, a.blue, b.blue);
}

// Five polylines, 5 to 1 pixels wide, from shade 64 to shade 234, the wide dark ones under the
// narrow bright ones; in high quality the top line brightens from shade 192 at the ends to the
// full colour in the middle; a selected cable's top line is the highlight colour in both
// qualities.
TEST_F(CableDrawingTest, BandOfShadesWithTheTopLineLitOrHighlighted) {
  struct Case {
    std::string name;
    bool quality;
    bool selected;
    int nearEndShade;  // of the top line beside the first point; -1: the highlight colour
    int middleShade;   // of the top line in the middle
  };
  const std::vector<Case> cases = {
      {"low quality", false, false, 234, 234},
      {"low quality, selected", false, true, -1, -1},
      {"high quality", true, false, 192, 255},
      {"high quality, selected", true, true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelCable level;
    level.draw(c.quality, c.selected);
    const CableStyle& style = level.style();
    const auto topColor = [&](int shade) { return shade < 0 ? style.getHighlightColor() : style.getShade(shade); };
    EXPECT_EQ(level.at(22, 30), topColor(c.nearEndShade));
    EXPECT_EQ(level.at(117, 30), topColor(c.middleShade));
    // Rows 29 and 31: the 3-pixel line of shade 149 half covered by the 2-pixel one of 192;
    // rows 28 and 32: the 5-pixel line of shade 64 half covered by the 4-pixel one of 106.
    for (int y : {29, 31}) EXPECT_TRUE(between(level.at(117, y), style.getShade(149), style.getShade(192))) << y;
    for (int y : {28, 32}) EXPECT_TRUE(between(level.at(117, y), style.getShade(64), style.getShade(106))) << y;
    for (int y : {27, 33}) EXPECT_EQ(level.at(117, y), kBlackCColor) << y;
    if (c.quality && !c.selected) {
      // The top line's brightness follows a sine: rising to the middle, falling after it.
      int previous = 0;
      for (int x = 22; x <= 117; x += 5) {
        EXPECT_GE(level.at(x, 30).red, previous) << x;
        previous = level.at(x, 30).red;
      }
      EXPECT_EQ(level.at(212, 30), style.getShade(192));
    }
  }
}

// The last drawn points answer the geometric questions: the covered area, the crossing of a
// rectangle, the hit test (which leaves out the segments touching the jacks) and whether the
// nodes moved since.
TEST_F(CableDrawingTest, GeometryFollowsTheLastDraw) {
  LevelCable level;
  EXPECT_TRUE(level.cable.hasChanged());  // never drawn: its points are at the origin
  level.draw(false, false);
  EXPECT_FALSE(level.cable.hasChanged());
  CRect range;
  level.cable.getRange(range);
  EXPECT_EQ(range, CRect(15, 25, 220, 35));

  struct Area {
    CRect rect;
    bool meets;
  };
  const Area areas[] = {
      {{0, 0, 15, 25}, true},   {{0, 0, 14, 60}, false},    {{221, 0, 240, 60}, false},
      {{220, 35, 240, 60}, true}, {{100, 36, 140, 60}, false}, {{100, 0, 140, 24}, false},
      {{100, 28, 101, 29}, true},
  };
  for (const Area& a : areas) {
    EXPECT_EQ(level.cable.intersects(a.rect), a.meets)
        << a.rect.left << "," << a.rect.top << "," << a.rect.right << "," << a.rect.bottom;
  }

  struct Press {
    int x, y;
    bool hit;
  };
  const Press presses[] = {
      {117, 30, true}, {117, 27, true}, {117, 26, false}, {117, 33, true}, {117, 34, false},
      {20, 30, false}, {16, 30, false}, {215, 30, false}, {219, 30, false}, {22, 30, true},
  };
  for (const Press& p : presses) EXPECT_EQ(level.cable.mouseOver(p.x, p.y), p.hit) << p.x << "," << p.y;

  struct Move {
    double dy;
    bool changed;
  };
  for (const Move& m : {Move{0.3, false}, Move{0.3, true}, Move{-0.6, false}}) {
    level.cable.move(0, m.dy);
    EXPECT_EQ(level.cable.hasChanged(), m.changed) << m.dy;
  }
}

// A cable draws only when the area to redraw meets it.
TEST_F(CableDrawingTest, DrawsOnlyForAnAreaItMeets) {
  LevelCable level;
  level.cable.draw(&level.context, CRect(100, 20, 240, 60));
  // Its points still lie at the origin, so it only meets areas near there: nothing drawn.
  EXPECT_EQ(level.at(117, 30), kBlackCColor);
  EXPECT_TRUE(level.cable.hasChanged());
  level.cable.draw(&level.context, CRect(0, 0, 4, 4));
  EXPECT_EQ(level.at(117, 30), level.style().getShade(255));
  EXPECT_FALSE(level.cable.hasChanged());
}

}  // namespace cable_style_test
