#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/ScrollablePane.h"
#include "platform/gui/COptionMenu.h"
#include "tests/support/gui/RecordingDrawContext.h"

namespace scrollable_pane_test {

using Log = std::vector<std::string>;

constexpr CColor kBackground = MakeCColor(10, 20, 30);
constexpr CColor kTrack = MakeCColor(1, 1, 1);
constexpr CColor kThumb = MakeCColor(2, 2, 2);
constexpr CColor kFourth = MakeCColor(3, 3, 3);
constexpr CColor kMarker = MakeCColor(4, 4, 4);
constexpr CColor kCorner = MakeCColor(5, 5, 5);
constexpr CColor kLine = MakeCColor(200, 100, 0);

std::string point(const char* what, float x, float y) {
  char text[64];
  std::snprintf(text, sizeof(text), "%s %.3f,%.3f", what, static_cast<double>(x), static_cast<double>(y));
  return text;
}

// Records what reaches the subclass operations, and draws one line from (-1, 1) to (1, -1).
class RecordingPane : public ScrollablePane {
 public:
  RecordingPane(int width, int height, int barHeight, int barWidth, float range = 1.0f,
                CColor background = kBackground)
      : ScrollablePane(nullptr, width, height, -range, range, -range, range, barHeight, barWidth, background, kTrack,
                       kThumb, kFourth, kMarker, kCorner) {}
  ~RecordingPane() override {
    if (menu_ != nullptr) menu_->forget();
  }

  void giveMenu() { menu_ = new COptionMenu(CRect(0, 0, 0, 0), this, 0); }
  void zoom(float horizontal, float vertical) {
    horizontalZoom_ = horizontal;
    verticalZoom_ = vertical;
  }

  void _paint(float xmin, float xmax, float ymin, float ymax, int width, int height) override {
    log.push_back(point("paint x", xmin, xmax) + " " + point("y", ymin, ymax) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
    SetForeColor(kLine);
    MoveTo(-1.0f, 1.0f);
    LineTo(1.0f, -1.0f);
  }
  bool _mousePressed(float x, float y, int buttons) override {
    log.push_back(point("pressed", x, y) + " " + std::to_string(buttons));
    return false;
  }
  bool _mouseReleased(float x, float y) override {
    log.push_back(point("released", x, y));
    return false;
  }
  bool _mouseMoved(float x, float y) override {
    log.push_back(point("moved", x, y));
    return false;
  }
  bool _mouseDragged(float x, float y) override {
    log.push_back(point("dragged", x, y));
    return false;
  }

  Log log;
};

// Records the backgrounds it is asked for.
class BackPanel : public APanel {
 public:
  BackPanel() : APanel(nullptr, nullptr) {}
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    asked.push_back({area, offset, alpha});
  }
  struct Ask {
    CRect area;
    CPoint offset;
    unsigned char alpha;
  };
  std::vector<Ask> asked;
};

std::vector<RecordingDrawContext::Drawn> fillsIn(const RecordingDrawContext& context, const CColor& color) {
  std::vector<RecordingDrawContext::Drawn> fills;
  for (const auto& item : context.drawn()) {
    if (item.what == "fill" && item.color == color) fills.push_back(item);
  }
  return fills;
}

TEST(ScrollablePaneTest, RealCornersLandHalfAPixelInsideThePlotAtThePaintOrigin) {
  RecordingPane pane(100, 80, 0, 0);
  pane.zoom(1.0f, 1.0f);
  RecordingDrawContext context(200, 200);
  pane.paint(&context, 30, 40);

  const auto [left, top] = pane.real_to_screen(-1.0f, 1.0f);
  const auto [right, bottom] = pane.real_to_screen(1.0f, -1.0f);
  EXPECT_FLOAT_EQ(left, 30.5f);
  EXPECT_FLOAT_EQ(top, 40.5f);
  EXPECT_FLOAT_EQ(right, 30.0f + 99.5f);
  EXPECT_FLOAT_EQ(bottom, 40.0f + 79.5f);
  // The subclass drew through the same mapping, truncated to pixels, and was shown the whole range.
  ASSERT_EQ(pane.log.size(), 1u);
  EXPECT_EQ(pane.log[0], "paint x -1.000,1.000 y -1.000,1.000 100x80");
  bool found = false;
  for (const auto& item : context.drawn()) {
    if (item.what == "line" && item.color == kLine) {
      EXPECT_EQ(item.rect, CRect(30, 40, 129, 119));
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(ScrollablePaneTest, ZoomShowsThePartOfTheRangeThatTheScrollPositionsChoose) {
  // Range 4 on both axes: zoom 0 shows one unit of it.
  struct Case {
    float zoom;
    float horizontal;
    float vertical;
    float left, right, bottom, top;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.5f, -2.0f, 2.0f, -2.0f, 2.0f},
      {0.0f, 0.0f, 0.5f, -2.0f, -1.0f, -0.5f, 0.5f},
      {0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 1.0f, 2.0f},
      {0.0f, 1.0f, 1.0f, 1.0f, 2.0f, -2.0f, -1.0f},
  };
  for (const Case& c : cases) {
    RecordingPane pane(100, 100, 10, 10, 2.0f);
    pane.zoom(c.zoom, c.zoom);
    // Scroll positions come from the thumbs: a press on the track's far end moves them to 1.
    if (c.horizontal == 1.0f) pane.mousePressed(71, 95, kLButton);
    if (c.vertical == 0.0f) {
      pane.mousePressed(95, 0, kLButton);
    } else if (c.vertical == 1.0f) {
      pane.mousePressed(95, 71, kLButton);
    }
    pane.mouseReleased(0, 0);
    ASSERT_FLOAT_EQ(pane.getHorizontalPosition(), c.horizontal);
    ASSERT_FLOAT_EQ(pane.getVerticalPosition(), c.vertical);
    const auto [left, top] = pane.screen_to_real(0.0f, 0.0f);
    const auto [right, bottom] = pane.screen_to_real(90.0f, 90.0f);
    EXPECT_FLOAT_EQ(left, c.left) << "zoom " << c.zoom;
    EXPECT_FLOAT_EQ(right, c.right) << "zoom " << c.zoom;
    EXPECT_FLOAT_EQ(bottom, c.bottom) << "zoom " << c.zoom;
    EXPECT_FLOAT_EQ(top, c.top) << "zoom " << c.zoom;
  }
}

TEST(ScrollablePaneTest, BarsShowTracksThumbsZoneMarkersAndCorner) {
  // Plot 100 x 80 with a bottom bar of 10 and a right bar of 12; range 4 at zoom 0 shows a quarter.
  RecordingPane pane(112, 90, 10, 12, 2.0f);
  RecordingDrawContext context(200, 200);
  pane.paint(&context, 0, 0);

  auto only = [&](const CColor& color) {
    std::vector<CRect> rects;
    for (const auto& fill : fillsIn(context, color)) rects.push_back(fill.rect);
    return rects;
  };
  // Tracks: 80 % of each plot side; thumbs: a quarter of the track, the vertical one centred.
  EXPECT_EQ(only(kTrack), (std::vector<CRect>{{0, 80, 80, 90}, {100, 0, 112, 64}}));
  EXPECT_EQ(only(kThumb), (std::vector<CRect>{{0, 80, 20, 90}, {100, 24, 112, 40}}));
  // Zoom markers at the start of their zones (zoom 0), the corner in its colour.
  EXPECT_EQ(only(kMarker), (std::vector<CRect>{{80, 80, 90, 90}, {100, 64, 112, 74}}));
  EXPECT_EQ(only(kCorner), (std::vector<CRect>{{100, 80, 112, 90}}));
  EXPECT_TRUE(only(kFourth).empty());
}

TEST(ScrollablePaneTest, WithoutBarsOnlyThePlotIsDrawnAndEveryPressGoesToIt) {
  RecordingPane pane(100, 80, 0, 0);
  RecordingDrawContext context(200, 200);
  pane.paint(&context, 0, 0);
  for (const auto& item : context.drawn()) {
    if (item.what != "fill") continue;
    EXPECT_EQ(item.color, kBackground);
    EXPECT_EQ(item.rect, CRect(0, 0, 100, 80));
  }
  for (const CPoint at : {CPoint(0, 0), CPoint(99, 79), CPoint(50, 79)}) {
    pane.log.clear();
    EXPECT_TRUE(pane.mousePressed(at.x, at.y, kLButton));
    ASSERT_EQ(pane.log.size(), 1u);
    EXPECT_EQ(pane.log[0].rfind("pressed", 0), 0u);
    pane.mouseReleased(at.x, at.y);
  }
}

TEST(ScrollablePaneTest, ZoomZoneAndTrackPressesMoveZoomAndThumbWithoutReachingThePlot) {
  RecordingPane pane(112, 90, 10, 12, 2.0f);
  // The horizontal zoom zone runs from the track's end (80) to the plot's right edge (100).
  pane.mousePressed(90, 85, kLButton);
  EXPECT_FLOAT_EQ(pane.getHorizontalZoom(), 0.5f);
  pane.mouseDragged(120, 85);
  EXPECT_FLOAT_EQ(pane.getHorizontalZoom(), 1.0f);
  pane.mouseReleased(120, 85);

  // A press on the vertical track below the thumb centres the thumb on the pointer, and a drag
  // then carries it with the grab offset.
  RecordingPane scrolled(112, 90, 10, 12, 2.0f);
  scrolled.mousePressed(105, 56, kLButton);
  EXPECT_FLOAT_EQ(scrolled.getVerticalPosition(), 1.0f);
  scrolled.mouseDragged(105, 8);
  EXPECT_FLOAT_EQ(scrolled.getVerticalPosition(), 0.0f);
  scrolled.mouseReleased(105, 8);

  // Neither pane's subclass saw a press or a drag; the releases reach it on the plot's edge.
  for (const RecordingPane* p : {&pane, &scrolled}) {
    ASSERT_EQ(p->log.size(), 1u);
    EXPECT_EQ(p->log[0].rfind("released", 0), 0u);
  }
}

TEST(ScrollablePaneTest, PlainRightClickOpensTheMenuAndModifiedOnesReachThePlot) {
  RecordingPane pane(100, 80, 0, 0);
  pane.zoom(1.0f, 1.0f);
  pane.giveMenu();
  pane.mousePressed(10, 10, kRButton);
  EXPECT_TRUE(pane.log.empty());
  pane.mouseReleased(10, 10);
  pane.log.clear();
  pane.mousePressed(10, 10, kRButton | kShift);
  ASSERT_EQ(pane.log.size(), 1u);
  EXPECT_EQ(pane.log[0], point("pressed", -0.8f, 0.75f) + " " + std::to_string(kRButton | kShift));
}

TEST(ScrollablePaneTest, DragBeyondThePlotScrollsStepwiseAndArrivesOnTheEdge) {
  RecordingPane pane(100, 80, 10, 10, 2.0f);  // plot 90 x 70
  pane.mousePressed(45, 35, kLButton);
  struct Step {
    CPoint to;
    float horizontal, vertical;
    CPoint delivered;
  };
  const Step steps[] = {
      {{90 + 25, 35}, 3.0f / 90.0f, 0.5f, {89, 35}},
      {{90 + 5, 35}, 4.0f / 90.0f, 0.5f, {89, 35}},
      // Above the plot: the vertical position moves toward the top by one step.
      {{45, -3}, 4.0f / 90.0f, 0.5f - 1.0f / 70.0f, {45, 0}},
  };
  for (const Step& step : steps) {
    pane.log.clear();
    pane.mouseDragged(step.to.x, step.to.y);
    EXPECT_FLOAT_EQ(pane.getHorizontalPosition(), step.horizontal);
    EXPECT_FLOAT_EQ(pane.getVerticalPosition(), step.vertical);
    const auto [x, y] = pane.screen_to_real(static_cast<float>(step.delivered.x), static_cast<float>(step.delivered.y));
    EXPECT_EQ(pane.log, Log{point("dragged", x, y)});
  }

  // The release outside the pane is delivered at the nearest plot corner.
  pane.mouseReleased(-40, 500);
  const auto [cornerX, cornerY] = pane.screen_to_real(0.0f, 69.0f);
  EXPECT_EQ(pane.log.back(), point("released", cornerX, cornerY));
}

TEST(ScrollablePaneTest, TransparentBackgroundAsksTheParentForThePlotArea) {
  BackPanel panel;
  panel.setBounds(0, 0, 300, 300);
  auto* pane = new RecordingPane(100, 80, 10, 0, 1.0f, kTransparentCColor);
  pane->setBounds(20, 30, 100, 80);
  panel.addComponent(pane);
  RecordingDrawContext context(300, 300);
  // Painted at (20, 30) of the context, clipped to its right half.
  CRect clip(70, 30, 120, 110);
  pane->paint(&context, 20, 30, clip);
  ASSERT_EQ(panel.asked.size(), 1u);
  EXPECT_EQ(panel.asked[0].area, CRect(70, 30, 120, 100));
  EXPECT_EQ(panel.asked[0].offset, CPoint(70, 30));
  EXPECT_EQ(panel.asked[0].alpha, 255);
  EXPECT_TRUE(fillsIn(context, kBackground).empty());
}

}  // namespace scrollable_pane_test
