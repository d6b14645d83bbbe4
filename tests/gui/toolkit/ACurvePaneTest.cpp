#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/ACurvePane.h"
#include "tests/support/KitFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"

namespace a_curve_pane_test {

using Log = std::vector<std::string>;
using Curve = ACurvePane::Curve;

constexpr float kStep = 0.125f;  // 8 points over [0, 1]: every grid position is exact

// A curve pane over [xmin, xmax] x [ymin, ymax] with `points` grid points that counts what it
// hands to its owner.
class PaneUnderTest : public ACurvePane {
 public:
  PaneUnderTest(int points = 8, float xmin = 0.0f, float xmax = 1.0f, float ymin = 0.0f, float ymax = 1.0f)
      : ACurvePane(nullptr, 200, 100, 0, 0, kBlackCColor, kBlackCColor, kBlackCColor) {
    pointCount_ = points;
    Resize(xmin, xmax, ymin, ymax);
  }
  void UpdateParent() override {
    ++updates;
    handed = curve_;
  }
  // Every grid point of [0, 1) set to `value(i)`, and made the bottom undo entry, as the owner's
  // load does.
  template <class Value>
  void fill(Value value) {
    for (int i = 0; i < pointCount_; ++i) SetCurveValueAt(static_cast<float>(i) * xStep_, value(i));
    undo_.back() = curve_;
  }
  void stroke(float fromX, float fromY, float toX, float toY) {
    _mousePressed(fromX, fromY, kLButton);
    _mouseDragged(toX, toY);
    _mouseReleased(toX, toY);
  }

  int updates = 0;
  Curve handed;
};

class ToolLog : public ACurveToolListener {
 public:
  void toolSelectionChanged(ACurvePane::EToolModes tool) override { log.push_back("tool " + std::to_string(tool)); }
  void setUndoAvailable(bool available) override { log.push_back(std::string("undo ") + (available ? "1" : "0")); }
  void setRedoAvailable(bool available) override { log.push_back(std::string("redo ") + (available ? "1" : "0")); }
  Log log;
};

// The curve pane makes its tool menu, a kit control: the kit must be there.
class CurvePaneTest : public KitFixture {};

TEST_F(CurvePaneTest, EveryLoadPositionOfACentredRangeKeepsAKeyOfItsOwn) {
  // 255 points over [-1, 1]: the positions either side of 0 must not share a key, or writing the
  // curve back would copy one point over its neighbour.
  PaneUnderTest pane(255, -1.0f, 1.0f, -1.0f, 1.0f);
  auto position = [](int j) { return static_cast<float>(j) * 2.0f / 255.0f + -1.0f; };
  Curve loaded;
  for (int j = 0; j < 255; ++j) pane.SetMapValueAt(loaded, position(j), static_cast<float>(j));
  EXPECT_EQ(loaded.size(), 255u);
  for (int j = 0; j < 255; ++j) EXPECT_EQ(pane.GenericValueAt(loaded, position(j)), static_cast<float>(j)) << "point " << j;
}

TEST_F(CurvePaneTest, ReadingHoldsEachValueUntilTheNextPoint) {
  PaneUnderTest pane;
  Curve curve;
  EXPECT_EQ(pane.GenericValueAt(curve, 0.5f), 0.0f);
  pane.SetMapValueAt(curve, 0.25f, 3.0f);
  pane.SetMapValueAt(curve, 0.7f, 5.0f);  // lands on the key 0.625
  struct Case {
    float x;
    float value;
  };
  for (const Case c : {Case{0.0f, 3.0f}, Case{0.25f, 3.0f}, Case{0.6f, 3.0f}, Case{0.625f, 5.0f}, Case{0.99f, 5.0f}}) {
    EXPECT_EQ(pane.GenericValueAt(curve, c.x), c.value) << "x " << c.x;
  }
  EXPECT_EQ(curve.count(0.625f), 1u);
}

TEST_F(CurvePaneTest, StrokesRedrawTheirSpanAndLeaveTheRestAlone) {
  struct Case {
    ACurvePane::EToolModes tool;
    std::vector<float> span;  // the values at 0.25, 0.375, 0.5, 0.625, 0.75 after the stroke
  };
  // Dragged from (0.25, 0.2) to (0.75, 0.6); the sine and square swing around 0.
  const Case cases[] = {
      {ACurvePane::kLine, {0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {ACurvePane::kSine, {0.0f, 0.6f, 0.0f, -0.6f, 0.0f}},
      {ACurvePane::kSquare, {0.6f, 0.6f, 0.6f, -0.6f, 0.0f}},
      {ACurvePane::kFreeDrawing, {0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
  };
  for (const Case& c : cases) {
    PaneUnderTest pane;
    pane.fill([](int i) { return static_cast<float>(10 + i); });
    pane.selectTool(c.tool);
    pane.stroke(0.25f, 0.2f, 0.75f, 0.6f);
    const Curve& curve = pane.curve();
    for (size_t k = 0; k < c.span.size(); ++k) {
      const float x = 0.25f + kStep * static_cast<float>(k);
      ASSERT_EQ(curve.count(x), 1u) << "tool " << c.tool << " x " << x;
      EXPECT_NEAR(curve.at(x), c.span[k], 1e-6) << "tool " << c.tool << " x " << x;
    }
    // Outside the span: the points as they were, and nothing else.
    EXPECT_EQ(curve.size(), 8u) << "tool " << c.tool;
    EXPECT_EQ(curve.at(0.0f), 10.0f);
    EXPECT_EQ(curve.at(0.125f), 11.0f);
    EXPECT_EQ(curve.at(0.875f), 17.0f);
    EXPECT_EQ(pane.handed, curve);
  }
}

TEST_F(CurvePaneTest, PressInTheTopBandStartsNoStrokeButTheReleaseStillHandsTheCurveOver) {
  PaneUnderTest pane;
  pane.fill([](int) { return 0.5f; });
  const Curve before = pane.curve();
  pane.selectTool(ACurvePane::kLine);
  pane.stroke(0.25f, 0.95f, 0.75f, 0.2f);
  EXPECT_EQ(pane.curve(), before);
  EXPECT_EQ(pane.updates, 1);
  EXPECT_EQ(pane.undoDepth(), 1);
}

TEST_F(CurvePaneTest, ParableCanBeShapedWithoutAButtonAndCommitsAsOneStep) {
  PaneUnderTest pane;
  pane.selectTool(ACurvePane::kParable);
  pane.stroke(0.0f, 0.0f, 1.0f, 1.0f);
  // Curvature 1, rising: (1 - e^-t) / (1 - e^-1) of the rise.
  EXPECT_NEAR(pane.curve().at(0.5f), (1.0 - std::exp(-0.5)) / (1.0 - std::exp(-1.0)), 1e-6);
  EXPECT_EQ(pane.undoDepth(), 1);

  // The pointer on the chord flattens it.
  pane._mouseMoved(0.5f, 0.5f);
  EXPECT_NEAR(pane.curve().at(0.5f), 0.5f, 1e-3);
  // Below the chord it sags.
  pane._mouseMoved(0.5f, 0.4f);
  EXPECT_LT(pane.curve().at(0.5f), 0.1f);
  const Curve shaped = pane.curve();

  pane._mousePressed(0.3f, 0.3f, kLButton);
  pane._mouseReleased(0.3f, 0.3f);
  EXPECT_EQ(pane.curve(), shaped);
  EXPECT_EQ(pane.undoDepth(), 2);
  EXPECT_EQ(pane.drawingMode(), 2);  // back to drawing parables
  pane.Undo();
  EXPECT_EQ(pane.curve(), (Curve{{0.0f, 0.0f}}));
}

TEST_F(CurvePaneTest, UndoAndRedoWalkTheStacksAndTellTheListener) {
  PaneUnderTest pane;
  ToolLog tools;
  pane.setSelectionToolListener(&tools);
  EXPECT_EQ(tools.log, (Log{"undo 0", "redo 0"}));

  // Undo with only the bottom entry does nothing, not even a hand-over.
  pane.Undo();
  EXPECT_EQ(pane.updates, 0);
  EXPECT_EQ(tools.log.size(), 2u);

  pane.selectTool(ACurvePane::kLine);
  pane.stroke(0.0f, 0.1f, 0.5f, 0.5f);
  const Curve first = pane.curve();
  pane.stroke(0.5f, 0.5f, 1.0f, 0.1f);
  const Curve second = pane.curve();
  tools.log.clear();
  pane.updates = 0;

  pane.Undo();
  EXPECT_EQ(pane.curve(), first);
  EXPECT_EQ(pane.handed, first);
  pane.Undo();
  EXPECT_EQ(pane.curve(), (Curve{{0.0f, 0.0f}}));
  pane.Redo();
  EXPECT_EQ(pane.curve(), first);
  EXPECT_EQ(pane.updates, 3);
  EXPECT_EQ(tools.log, (Log{"undo 1", "redo 1", "undo 0", "redo 1", "undo 1", "redo 1"}));

  // A new stroke after an undo empties the redo stack.
  tools.log.clear();
  pane.stroke(0.0f, 0.3f, 0.25f, 0.3f);
  EXPECT_EQ(pane.redoDepth(), 0);
  EXPECT_EQ(pane.undoDepth(), 3);
  EXPECT_EQ(tools.log, (Log{"undo 1", "redo 0"}));
  pane.Redo();
  EXPECT_NE(pane.curve(), second);
}

TEST_F(CurvePaneTest, ControlZAndYUndoAndRedoOnlyWhileThePaneHasTheFocus) {
  PaneUnderTest pane;
  pane.stroke(0.0f, 0.1f, 0.5f, 0.5f);
  const Curve drawn = pane.curve();
  VstKeyCode undo{'z', 0, kModifierControl};
  VstKeyCode redo{'y', 0, kModifierControl};
  VstKeyCode bareZ{'z', 0, 0};
  VstKeyCode shiftedZ{'z', 0, kModifierControl | kModifierShift};

  EXPECT_FALSE(pane.onKeyDown(undo));
  EXPECT_EQ(pane.curve(), drawn);
  pane.focusGained();
  EXPECT_FALSE(pane.onKeyDown(bareZ));
  EXPECT_FALSE(pane.onKeyDown(shiftedZ));
  EXPECT_EQ(pane.curve(), drawn);
  EXPECT_TRUE(pane.onKeyDown(undo));
  EXPECT_EQ(pane.curve(), (Curve{{0.0f, 0.0f}}));
  EXPECT_TRUE(pane.onKeyDown(redo));
  EXPECT_EQ(pane.curve(), drawn);
}

TEST_F(CurvePaneTest, TheBaseEraserRemovesPointsAndKeepsOneAtTheOrigin) {
  PaneUnderTest pane;
  pane.fill([](int) { return 0.5f; });
  pane.selectTool(ACurvePane::kEraser);
  pane.stroke(0.3f, 0.5f, 0.6f, 0.5f);
  EXPECT_EQ(pane.curve().size(), 6u);  // 0.375 and 0.5 are gone
  EXPECT_EQ(pane.curve().count(0.375f) + pane.curve().count(0.5f), 0u);
  pane.stroke(0.0f, 0.5f, 1.0f, 0.5f);
  EXPECT_EQ(pane.curve(), (Curve{{0.0f, 0.0f}}));
}

TEST_F(CurvePaneTest, NoiseAddsAQuarterOfThePointersLevelAtMostToTheCurveOfThePress) {
  auto noisy = [](uint32_t seed) {
    PaneUnderTest pane;
    pane.fill([](int) { return 0.5f; });
    pane.selectTool(ACurvePane::kNoise);
    pane.seedNoise(seed);
    pane.stroke(0.0f, 0.4f, 0.875f, 0.4f);
    return pane.curve();
  };
  const Curve curve = noisy(7);
  std::set<float> values;
  for (const auto& [x, y] : curve) {
    EXPECT_GT(y, 0.5f - 0.1f - 1e-6f) << "x " << x;
    EXPECT_LE(y, 0.5f + 0.1f + 1e-6f) << "x " << x;
    values.insert(y);
  }
  EXPECT_GT(values.size(), 4u);
  EXPECT_EQ(noisy(7), curve);
  EXPECT_NE(noisy(8), curve);
}

TEST_F(CurvePaneTest, TheMenuChoosesTheToolAndChecksItAlone) {
  PaneUnderTest pane;
  ToolLog tools;
  pane.setSelectionToolListener(&tools);
  tools.log.clear();
  struct Case {
    long entry;
    int mode;
  };
  for (const Case c : {Case{3, 2}, Case{1, 7}, Case{4, 5}, Case{5, 4}, Case{0, 0}}) {
    pane._menuPressed(c.entry);
    EXPECT_EQ(pane.drawingMode(), c.mode) << "entry " << c.entry;
    EXPECT_EQ(tools.log.back(), "tool " + std::to_string(c.entry));
  }
}

TEST_F(CurvePaneTest, StaircaseIsHighlightedBetweenThePressAndThePointerDuringARubberBandStroke) {
  PaneUnderTest pane;
  pane.setBounds(0, 0, 200, 100);
  pane.fill([](int i) { return 0.1f * static_cast<float>(i); });
  pane.selectTool(ACurvePane::kLine);
  pane._mousePressed(0.25f, 0.2f, kLButton);
  pane._mouseDragged(0.75f, 0.6f);

  RecordingDrawContext context(200, 100);
  pane.paint(&context, 0, 0);
  std::set<int> highlightedColumns;
  std::set<int> plainColumns;
  for (const auto& [key, value] : pane.curve()) {
    const int column = static_cast<int>(pane.real_to_screen(key, value).first);
    (key >= 0.25f && key <= 0.75f ? highlightedColumns : plainColumns).insert(column);
  }
  int lines = 0;
  for (const auto& item : context.drawn()) {
    if (item.what != "line") continue;
    ++lines;
    // A line ends at its point's column (the last one runs on to the right edge).
    if (highlightedColumns.count(item.rect.right) != 0) {
      EXPECT_EQ(item.color, MakeCColor(255, 0, 255, 255)) << "column " << item.rect.right;
    } else if (plainColumns.count(item.rect.right) != 0) {
      EXPECT_EQ(item.color, MakeCColor(70, 70, 255, 0)) << "column " << item.rect.right;
    }
  }
  // A vertical step per point and a horizontal one between points, and the run to the edge.
  EXPECT_EQ(lines, 2 * 8);
}

}  // namespace a_curve_pane_test
