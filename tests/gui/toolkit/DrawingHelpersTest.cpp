#include <gtest/gtest.h>

#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/KitClock.h"
#include "tools/support/TestComponent.h"

namespace drawing_helpers_test {

struct ContainsCase {
  int x, y;
  bool inside;
};

// A 10 × 10 component at (20, 30): left and top edges inside, right and bottom edges outside.
TEST(ComponentContains, IncludesLeftAndTopEdgesOnly) {
  TestComponent component("c", CRect(20, 30, 30, 40), kRedCColor);
  const ContainsCase cases[] = {
      {20, 30, true},  {29, 39, true},  {25, 35, true},  {30, 35, false}, {25, 40, false},
      {19, 35, false}, {25, 29, false}, {30, 40, false}, {29, 40, false}, {30, 39, false},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(component.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

struct RectCase {
  CRect a, b, expected;
};

TEST(RectIntersection, OverlapOrEmpty) {
  const RectCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      // Apart: the rectangle of the larger edges, which tests as empty.
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 10, 10}},
      // Touching edges share no pixel.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
      // Either empty: the toolkit's empty rectangle.
      {kEmptyRect, {0, 0, 10, 10}, kEmptyRect},
      {{0, 0, 10, 10}, {5, 5, 5, 9}, kEmptyRect},
  };
  for (const RectCase& c : cases) {
    EXPECT_EQ(c.a & c.b, c.expected);
    EXPECT_EQ(c.b & c.a, c.expected);
  }
  EXPECT_TRUE((CRect(0, 0, 10, 10) & CRect(20, 20, 30, 30)).isEmpty());
}

TEST(RectUnion, BoundingBoxIgnoringEmptyRectangles) {
  const RectCase cases[] = {
      {kEmptyRect, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, kEmptyRect, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {20, 5, 30, 8}, {0, 0, 30, 10}},
      {{5, 5, 6, 6}, {-3, 8, 0, 20}, {-3, 5, 6, 20}},
      // An empty rectangle that is not (-1, -1, -1, -1) is empty all the same.
      {{0, 0, 10, 10}, {50, 50, 50, 60}, {0, 0, 10, 10}},
      {{40, 40, 40, 40}, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const RectCase& c : cases) {
    CRect a = c.a;
    unionRect(a, c.b);
    EXPECT_EQ(a, c.expected);
  }
}

TEST(TimeMillis, ReadsTheKitClock) {
  KitClock::Manual clock(5000);
  EXPECT_EQ(getTimeMillis(), 5000);
  clock.advance(1234);
  EXPECT_EQ(getTimeMillis(), 6234);
}

}  // namespace drawing_helpers_test
