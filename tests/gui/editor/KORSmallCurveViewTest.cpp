#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/editor/KORSmallCurveView.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "tests/support/KitFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"
#include "tools/support/FakeKorvanaInterface.h"

namespace kor_small_curve_view_test {

constexpr int kPoints = 255;
constexpr float kDirection = 100.0f;

// The real x of a point of the view's grid (the middle of its cell).
float pointX(int point) { return -1.0f + (static_cast<float>(point) + 0.5f) * 2.0f / (kPoints - 1); }

std::vector<int> range(int from, int to) {
  std::vector<int> points;
  for (int p = from; p <= to; ++p) points.push_back(p);
  return points;
}

class BackPanel : public APanel {
 public:
  BackPanel() : APanel(nullptr, nullptr) {}
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    veils.push_back({area, offset, alpha});
  }
  struct Veil {
    CRect area;
    CPoint offset;
    unsigned char alpha;
  };
  std::vector<Veil> veils;
};

class SmallCurveViewTest : public KitFixture {
 protected:
  SmallCurveViewTest() {
    instrument.setGuiInterface(&gui);
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
  }

  KORSmallCurveView& make() {
    view = new KORSmallCurveView(&instrument, 100, 91);
    view->setBounds(698, 334, 100, 91);
    panel.addComponent(view);
    view->Resize(-1.0f, 1.0f, -1.0f, 1.0f);
    return *view;
  }
  // The tracker at point `point`, moving as told.
  void track(int tracker, int point, float direction) {
    plugin.setTracking(tracker, true, pointX(point) + direction);
  }
  // Reads at `from` until every other point has faded out, then reads once at `to`.
  std::vector<int> trailFrom(int from, int to, float direction) {
    track(0, from, direction);
    for (int pass = 0; pass < KORSmallCurveView::kMaxAge; ++pass) view->AgeCurve();
    track(0, to, direction);
    view->AgeCurve();
    return view->litPoints(0);
  }

  FakeVstInstrument plugin;
  FakeKorvanaInterface instrument{&plugin};
  GuiInterface gui;
  BackPanel panel;
  KORSmallCurveView* view = nullptr;
};

TEST_F(SmallCurveViewTest, TheReadPositionLightsThePointsItPassedWrappingAtTheEnds) {
  make();
  struct Case {
    int from, to;
    float direction;
    std::vector<int> lit;
  };
  // Forward past the end: the point it reached (3) lights at the next read.
  std::vector<int> wrapForward = range(250, 254);
  for (int p : range(0, 2)) wrapForward.push_back(p);
  // Backward past the start: the point it left (3, read all along) down to 0, then the end.
  std::vector<int> wrapBackward = range(0, 3);
  for (int p : range(250, 254)) wrapBackward.push_back(p);
  const Case cases[] = {
      {10, 14, kDirection, range(10, 14)},
      {14, 10, -kDirection, range(10, 14)},
      {250, 3, kDirection, wrapForward},
      {3, 250, -kDirection, wrapBackward},
      {40, 40, kDirection, {40}},
      // Without a direction the whole curve lights.
      {10, 14, 0.0f, range(0, 254)},
  };
  for (const Case& c : cases) {
    std::vector<int> lit = trailFrom(c.from, c.to, c.direction);
    std::sort(lit.begin(), lit.end());
    std::vector<int> expected = c.lit;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lit, expected) << c.from << " to " << c.to << " direction " << c.direction;
  }
}

TEST_F(SmallCurveViewTest, AnIdleTrackerIsNeitherAgedNorDrawn) {
  make();
  track(1, 20, kDirection);
  view->AgeCurve();
  ASSERT_EQ(view->age(1, 20), 0);
  plugin.setTracking(1, false, pointX(30) + kDirection);
  for (int pass = 0; pass < 5; ++pass) view->AgeCurve();
  EXPECT_EQ(view->age(1, 20), 0);
  EXPECT_TRUE(view->litPoints(1).empty());

  RecordingDrawContext context(1000, 500);
  view->paint(&context, 698, 334);
  for (const auto& item : context.drawn()) EXPECT_NE(item.what, "line");
}

TEST_F(SmallCurveViewTest, TrailsFadeFromTheCurveColourToNothingOverAHundredPasses) {
  EXPECT_FLOAT_EQ(KORSmallCurveView::fade(0), 1.0f);
  EXPECT_NEAR(KORSmallCurveView::fade(KORSmallCurveView::kMaxAge), 0.0f, 1e-6);
  // A point stays visible (above a tenth) for eleven passes.
  EXPECT_GT(KORSmallCurveView::fade(11), 0.1f);
  EXPECT_LT(KORSmallCurveView::fade(12), 0.1f);

  make();
  std::vector<float> ramp(kPoints);
  for (int p = 0; p < kPoints; ++p) ramp[static_cast<size_t>(p)] = -1.0f + 2.0f * static_cast<float>(p) / (kPoints - 1);
  plugin.SetCurve(0, ramp.data());
  trailFrom(100, 200, kDirection);  // points 100 to 200 at age 0, every other one faded out

  RecordingDrawContext context(1000, 500);
  view->paint(&context, 698, 334);
  int lines = 0;
  for (const auto& item : context.drawn()) {
    if (item.what != "line") continue;
    ++lines;
    EXPECT_EQ(item.color, MakeCColor(255, 0, 0)) << item.rect.left;
    // Lit points 100 to 200 lie in columns 40 to 78 of the 100-pixel view; the ramp rises there.
    EXPECT_GE(item.rect.right, 698 + 39);
    EXPECT_LE(item.rect.right, 698 + 79);
    EXPECT_LE(item.rect.bottom, item.rect.top);
  }
  EXPECT_GT(lines, 30);
  // The panel's picture veils the whole view at alpha 60.
  ASSERT_FALSE(panel.veils.empty());
  EXPECT_EQ(panel.veils.back().area, CRect(698, 334, 798, 425));
  EXPECT_EQ(panel.veils.back().offset, CPoint(698, 334));
  EXPECT_EQ(panel.veils.back().alpha, 60);

}

// An idle draws the view again only when the trails it shows change: a moving tracker, a tracker
// switched on or off, a curve that changes; nothing for trackers that are off or stand still.
TEST_F(SmallCurveViewTest, AnIdleDrawsTheViewAgainOnlyWhenItsTrailsChange) {
  make();
  RecordingDrawContext context(1000, 500);
  std::vector<float> ramp(kPoints, 0.5f);
  struct Step {
    std::string name;
    std::function<void()> act;
    bool drawn;
  };
  const std::vector<Step> steps = {
      {"every tracker off", [] {}, false},
      {"a tracker switched on", [&] { track(0, 10, kDirection); }, true},
      {"moving on", [&] { track(0, 30, kDirection); }, true},
      {"standing still, its trail fading", [] {}, true},
      {"standing still on a point", [&] { track(0, 30, 0.0f); }, true},
      {"still standing there", [] {}, false},
      {"switched off", [&] { plugin.setTracking(0, false, pointX(30)); }, true},
      {"still off", [] {}, false},
      {"a curve changed", [&] { plugin.SetCurve(2, ramp.data()); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    CRect painted;
    view->update(&context, 698, 334, painted);
    ASSERT_TRUE(view->isUpToDate());
    step.act();
    view->idle();
    EXPECT_EQ(!view->isUpToDate(), step.drawn);
  }
}

TEST_F(SmallCurveViewTest, BeforeAnyReadOnlyTheBackgroundAndTheVeilAreDrawn) {
  make();
  track(0, 10, kDirection);
  RecordingDrawContext context(1000, 500);
  view->paint(&context, 698, 334);
  int fills = 0;
  for (const auto& item : context.drawn()) {
    EXPECT_NE(item.what, "line");
    if (item.what == "fill") {
      ++fills;
      EXPECT_EQ(item.color, kBlackCColor);
    }
  }
  EXPECT_GE(fills, 1);
  EXPECT_EQ(panel.veils.size(), 1u);
}

TEST_F(SmallCurveViewTest, CurvesAreCopiedWhenTheirParameterEchoesAndReadBetweenPoints) {
  make();
  std::vector<float> steps(kPoints, 0.0f);
  steps[10] = 1.0f;
  plugin.SetCurve(2, steps.data());
  const float x10 = -1.0f + 10.0f * 2.0f / (kPoints - 1);
  const float x11 = -1.0f + 11.0f * 2.0f / (kPoints - 1);
  EXPECT_NEAR(view->ValueAt(2, x10), 1.0f, 1e-4);
  EXPECT_NEAR(view->ValueAt(2, (x10 + x11) / 2.0f), 0.5f, 1e-3);
  EXPECT_EQ(view->ValueAt(2, 1.0f), 0.0f);
  EXPECT_EQ(view->ValueAt(1, x10), 0.0f);
  // The view leaves the registry with its life.
  panel.removeComponent(view);
  delete view;
  view = nullptr;
  plugin.SetCurve(2, steps.data());
}

TEST_F(SmallCurveViewTest, TwoPressesWithinAQuarterSecondAskForTheCurveWindow) {
  make();
  struct Case {
    int64_t gap;
    bool opens;
  };
  for (const Case c : {Case{200, true}, Case{300, false}}) {
    clock_.advance(1000);
    view->mousePressed(5, 5, kLButton);
    view->mouseReleased(5, 5);
    plugin.takeCalls();
    clock_.advance(c.gap);
    view->mousePressed(5, 5, kLButton);
    bool asked = false;
    for (const auto& call : plugin.takeCalls()) asked = asked || (call.id == 267 && call.value == 1.0f);
    EXPECT_EQ(asked, c.opens) << "gap " << c.gap;
  }
  view->setEnabled(false);
  EXPECT_FALSE(view->mousePressed(5, 5, kLButton));
}

}  // namespace kor_small_curve_view_test
