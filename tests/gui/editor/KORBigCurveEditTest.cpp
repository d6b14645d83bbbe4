/*
 * Drives the big curve pane with mouse strokes and curve writes, and reads the results back from
 * the fake plugin. A stroke changes the plugin's curve, and the plugin's echo returns through gui
 * to the pane, the same path a write from elsewhere takes. The undo history has to survive these
 * echoes and start again only when a curve is chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "gui/editor/KORBigCurveEdit.h"
#include "gui/toolkit/GuiInterface.h"
#include "tests/support/KitFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"
#include "tools/support/FakeKorvanaInterface.h"

namespace kor_big_curve_edit_test {

constexpr int kPoints = 255;

// Runs from -1 at point 0 through 0 at point 127 to 1 at point 254. No two points are equal, so a
// point that lands in the wrong place shows.
std::vector<float> ramp() {
  std::vector<float> points(kPoints);
  for (int j = 0; j < kPoints; ++j) points[static_cast<size_t>(j)] = -1.0f + 2.0f * static_cast<float>(j) / (kPoints - 1);
  return points;
}

// Copies the points, so a result taken before an undo stays as it was when the plugin's curve
// changes.
std::vector<float> curveOf(FakeVstInstrument& plugin, int k) {
  const float* points = plugin.GetCurve(k);
  return std::vector<float>(points, points + kPoints);
}

class BigCurveEditTest : public KitFixture {
 protected:
  BigCurveEditTest() {
    instrument.setGuiInterface(&gui);
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
  }

  // The editor's pane at its size in the window, editing `curve`.
  void edit(int curve) {
    pane = std::make_unique<KORBigCurveEdit>(&instrument, 401, 241);
    pane->setBounds(0, 0, 401, 241);
    // Choosing the curve loads it and leaves one history entry, the state before any stroke.
    pane->Resize(-1.0f, 1.0f, -1.0f, 1.0f, curve);
  }
  // A press, one drag and the release, in the pane's pixels.
  void stroke(CPoint from, CPoint to) {
    pane->mousePressed(from.x, from.y, kLButton);
    pane->mouseDragged(to.x, to.y);
    pane->mouseReleased(to.x, to.y);
  }

  FakeVstInstrument plugin;
  FakeKorvanaInterface instrument{&plugin};
  GuiInterface gui;
  // Declared last so that it is destroyed first, while the instrument and gui it was built on
  // still exist.
  std::unique_ptr<KORBigCurveEdit> pane;
};

TEST_F(BigCurveEditTest, AStrokeAndItsUndoGiveBackEveryPointExactly) {
  plugin.SetCurve(0, ramp().data());
  edit(0);
  EXPECT_EQ(pane->curve().size(), static_cast<size_t>(kPoints));
  EXPECT_EQ(pane->undoDepth(), 1);

  stroke({100, 100}, {250, 40});
  const std::vector<float> drawn = curveOf(plugin, 0);
  EXPECT_NE(drawn, ramp());
  EXPECT_EQ(pane->undoDepth(), 2);
  // Outside the stroke every point is as it was, each in its own place.
  const std::vector<float> before = ramp();
  // Pixels 100 to 250 of 401 cover roughly points 63 to 159, so these four lie well clear of the
  // stroke.
  for (int j : {0, 50, 200, 254}) EXPECT_EQ(drawn[static_cast<size_t>(j)], before[static_cast<size_t>(j)]) << j;

  pane->Undo();
  EXPECT_EQ(curveOf(plugin, 0), ramp());
  pane->Redo();
  EXPECT_EQ(curveOf(plugin, 0), drawn);
}

TEST_F(BigCurveEditTest, TheEraserZeroesThePointsItCrossesAndKeepsThemAll) {
  plugin.SetCurve(1, ramp().data());
  edit(1);
  pane->selectTool(ACurvePane::kEraser);
  stroke({150, 120}, {250, 120});
  const std::vector<float> erased = curveOf(plugin, 1);
  EXPECT_EQ(pane->curve().size(), static_cast<size_t>(kPoints));
  int zeros = 0;
  const float from = pane->screen_to_real(150.0f, 120.0f).first;
  const float to = pane->screen_to_real(250.0f, 120.0f).first;
  for (int j = 0; j < kPoints; ++j) {
    const float key = pane->gridKey(static_cast<float>(j) * 2.0f / kPoints + -1.0f);
    // The start of the stroke is included and its end is not, so a point exactly at the end keeps
    // its value.
    const bool under = key >= from && key < to;
    if (under) {
      EXPECT_EQ(erased[static_cast<size_t>(j)], 0.0f) << j;
      ++zeros;
    } else {
      EXPECT_EQ(erased[static_cast<size_t>(j)], ramp()[static_cast<size_t>(j)]) << j;
    }
  }
  // The loop would also pass if no point lay under the stroke. A quarter of the width should hold
  // about 63 points, so 50 leaves some margin.
  EXPECT_GT(zeros, 50);
}

TEST_F(BigCurveEditTest, AnEchoOfTheEditedCurveReloadsItAndKeepsTheHistory) {
  plugin.SetCurve(0, ramp().data());
  edit(0);
  stroke({100, 100}, {250, 40});
  ASSERT_EQ(pane->undoDepth(), 2);

  // Another curve changing leaves the edited one alone; its own change is shown at once.
  std::vector<float> flat(kPoints, 0.25f);
  plugin.SetCurve(3, flat.data());
  EXPECT_NE(pane->CurveValueAt(0.0f), 0.25f);
  plugin.SetCurve(0, flat.data());
  // The curve is flat, so the value must be exactly 0.25 wherever it is read, with no tolerance
  // for interpolation.
  for (int j : {0, 127, 128, 254}) EXPECT_EQ(pane->CurveValueAt(-1.0f + 2.0f * static_cast<float>(j) / kPoints), 0.25f);
  EXPECT_EQ(pane->undoDepth(), 2);

  // Choosing a curve starts its history afresh.
  pane->Resize(-1.0f, 1.0f, -1.0f, 1.0f, 3);
  EXPECT_EQ(pane->undoDepth(), 1);
  EXPECT_EQ(pane->redoDepth(), 0);
  EXPECT_EQ(pane->CurveValueAt(0.5f), 0.25f);
}

TEST_F(BigCurveEditTest, TheEditedCurveIsDrawnInItsColourOverTheActiveTrackersCurves) {
  std::vector<float> low(kPoints, -0.5f);
  std::vector<float> high(kPoints, 0.5f);
  plugin.SetCurve(0, low.data());
  plugin.SetCurve(1, high.data());
  plugin.SetCurve(2, ramp().data());
  plugin.setTracking(0, true, 0.0f);
  // Tracker 1 is off, so its curve must not be drawn; if it were, the count of lines behind would
  // be twice as high.
  plugin.setTracking(1, false, 0.0f);
  edit(2);
  RecordingDrawContext context(401, 241);
  pane->paint(&context, 0, 0);

  // Holds 1 from the first line of the edited curve on, so a line of another curve found after
  // that fails.
  std::set<int> order;
  int edited = 0;
  int behind = 0;
  for (size_t n = 0; n < context.drawn().size(); ++n) {
    const auto& item = context.drawn()[n];
    if (item.what != "line") continue;
    if (item.color == MakeCColor(0, 0, 255)) {
      ++edited;
      order.insert(1);
    } else if (item.color == MakeCColor(150, 0, 0)) {
      ++behind;
      EXPECT_EQ(order.count(1), 0u) << "the other curves are drawn first";
    } else {
      ADD_FAILURE() << "a line in " << int(item.color.red) << "," << int(item.color.green) << ","
                    << int(item.color.blue);
    }
  }
  EXPECT_EQ(edited, kPoints + 1);
  EXPECT_EQ(behind, kPoints);
}

}  // namespace kor_big_curve_edit_test
