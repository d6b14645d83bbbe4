#include "gui/editor/ACablePanel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/gui/editor/CableEditorFixture.h"
#include "tools/support/TestComponent.h"

namespace a_cable_panel_test {

class CablePanelTest : public CableEditorTest {
 protected:
  void SetUp() override {
    out1 = out(1);
    in193 = in(193);
    set(193, 1.0f);
    settle();  // the cable at rest
    cable = cableOf(in193);
    ASSERT_NE(cable, nullptr);
  }
  std::vector<CPoint> nodes() const {
    std::vector<CPoint> points;
    for (int i = 0; i < Cable::kNodeCount; ++i) points.push_back(rounded(cable->getNode(i)));
    return points;
  }
  bool isCableColour(const CColor& c) const { return c != kBackground && c.red > c.blue; }

  ACableOutput* out1 = nullptr;
  ACableInput* in193 = nullptr;
  Cable* cable = nullptr;
  std::vector<std::string> log;
};

TEST_F(CablePanelTest, APressOnACableSelectsItAndReachesNothingUnderIt) {
  auto* under = new TestComponent("under", CRect(250, 150, 450, 360), kBlackCColor, TestComponent::Takes{true});
  under->setLog(&log);
  root->addComponent(under);
  pass(100);
  click(middleOf(*cable));
  EXPECT_TRUE(cable->isSelected());
  EXPECT_TRUE(log.empty());
  // A press beside the cable deselects it and goes to what lies there.
  click(CPoint(300, 160));
  EXPECT_FALSE(cable->isSelected());
  EXPECT_EQ(log.front(), "under focus+");
  EXPECT_EQ(log.at(1), "under pressed 50,10 2");
  // A press on the cable's last segment reaches the jack under it.
  press(in193->getCentre());
  EXPECT_FALSE(cable->isSelected());
  EXPECT_TRUE(manager.isDragging());
  release(in193->getCentre());
}

// Near its lower end a steep cable's nodes bunch up, so its hit test reaches over the jack; the
// press is the jack's all the same, unless the jack is disabled.
TEST_F(CablePanelTest, APressOnAJackReachesItWhereverItsCableLies) {
  AModulationInput* mod231 = mod(231);
  set(231, 1.0f);
  pass(600);
  const CPoint centre = mod231->getCentre();
  ASSERT_NE(cables().getCableAt(centre.x, centre.y), nullptr);
  press(centre);
  EXPECT_TRUE(manager.isDragging());
  EXPECT_EQ(param(231), -1.0f);
  release(CPoint(600, 520));
  EXPECT_EQ(param(231), -1.0f);
  set(231, 1.0f);
  pass(600);
  mod231->setEnabled(false);
  click(centre);
  EXPECT_FALSE(manager.isDragging());
  EXPECT_TRUE(cableOf(mod231)->isSelected());
}

TEST_F(CablePanelTest, ACableSelectedAfterAPressElsewhereTakesTheDragsAwayFromThatChild) {
  auto* slider = new TestComponent("slider", CRect(700, 380, 800, 480), kBlackCColor, TestComponent::Takes{true, true});
  slider->setLog(&log);
  root->addComponent(slider);
  click(CPoint(710, 390));
  ASSERT_EQ(log.front(), "slider focus+");
  log.clear();
  press(middleOf(*cable));
  drag(CPoint(720, 420));
  release(CPoint(720, 420));
  EXPECT_EQ(log, (std::vector<std::string>{"slider focus-"}));
}

// A view that moves swings every cable against the movement by a quarter of it, at most 4 pixels
// downward, weighted along the cable (the middle most); the first position reported moves
// nothing.
TEST_F(CablePanelTest, CablesSwingWhenTheViewMoves) {
  struct Case {
    std::string name;
    CPoint to;
    CPoint swing;
  };
  const Case cases[] = {
      {"scrolled 10 down", {0, 90}, {0, 2}},
      {"scrolled 40 down", {0, 60}, {0, 4}},
      {"scrolled 100 down: the limit", {0, 0}, {0, 4}},
      {"scrolled 40 up: no lower limit", {0, 140}, {0, -10}},
      {"scrolled 3 down: less than a step", {0, 97}, {0, 0}},
      {"moved 8 left", {-8, 100}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->currentPositionChanged(0, 100);
    std::vector<double> xs, ys;
    for (int i = 0; i < Cable::kNodeCount; ++i) {
      xs.push_back(cable->getNode(i).getX());
      ys.push_back(cable->getNode(i).getY());
    }
    root->currentPositionChanged(c.to.x, c.to.y);
    for (int i = 0; i < Cable::kNodeCount; ++i) {
      const bool end = i == 0 || i == Cable::kNodeCount - 1;
      const double t = (i - 20.0) / 39.5;
      const double w = end ? 0.0 : 1.0 - t * t;
      EXPECT_NEAR(cable->getNode(i).getX() - xs[i], w * c.swing.x, 1e-9) << i;
      EXPECT_NEAR(cable->getNode(i).getY() - ys[i], w * c.swing.y, 1e-9) << i;
    }
    root->currentPositionChanged(0, 100);  // back, for the next case
  }
}

TEST_F(CablePanelTest, TheFirstViewPositionMovesNothing) {
  Root fresh(&instrument, &gui, nullptr);
  int data = 0;
  Cable* only = fresh.getCableSet().addCable(100, 100, 300, 100, &data);
  const double y = only->getNode(20).getY();
  fresh.currentPositionChanged(0, -500);
  EXPECT_EQ(only->getNode(20).getY(), y);
  fresh.currentPositionChanged(0, -510);
  EXPECT_GT(only->getNode(20).getY(), y);
}

TEST_F(CablePanelTest, CablesAreDrawnOverTheChildrenAndErasedWhereTheyWere) {
  const CPoint middle = middleOf(*cable);
  EXPECT_TRUE(isCableColour(pixel(middle)));
  EXPECT_TRUE(root->isUpToDate());

  // A child repainting under the cable leaves the cable on top.
  auto* meter = new TestComponent("meter", CRect(middle.x - 20, middle.y - 20, middle.x + 20, middle.y + 20),
                                  MakeCColor(0, 0, 255));
  meter->follow(gui, 30);
  root->addComponent(meter);
  pass(10);
  set(30, 0.5f);
  pass(10);
  EXPECT_TRUE(isCableColour(pixel(middle)));
  EXPECT_EQ(pixel(CPoint(middle.x, middle.y + 15)), MakeCColor(0, 0, 170));

  // A swing redraws the cable where it went and shows what lay under where it was.
  root->removeComponent(meter);
  delete meter;
  pass(10);
  EXPECT_TRUE(isCableColour(pixel(middle)));
  root->currentPositionChanged(0, 500);
  root->currentPositionChanged(0, 420);  // 4 pixels down in the middle
  EXPECT_FALSE(root->isUpToDate());
  pass(10);
  const CPoint moved = middleOf(*cable);
  EXPECT_GT(moved.y, middle.y);
  EXPECT_TRUE(isCableColour(pixel(moved)));
  EXPECT_EQ(pixel(CPoint(middle.x, middle.y - 3)), kBackground);

  // A connection that goes takes its cable with it at the next rebuild.
  set(193, -1.0f);
  pass(600);
  EXPECT_EQ(pixel(moved), kBackground);
  EXPECT_EQ(pixel(middle), kBackground);
}

TEST_F(CablePanelTest, ACableThatAppearsWithoutAGestureIsDrawn) {
  ACableInput* in194 = in(194);
  pass(10);
  set(194, 1.0f);  // a preset, automation or MIDI
  pass(600);
  const Cable* appeared = cableOf(in194);
  ASSERT_NE(appeared, nullptr);
  EXPECT_TRUE(isCableColour(pixel(middleOf(*appeared))));
}

TEST_F(CablePanelTest, CablesSwungFarOutsideThePanelAreClippedToIt) {
  // The cable swings up beyond the top of the panel, again and again.
  for (int swing = 0; swing < 30; ++swing) {
    root->currentPositionChanged(0, 1000 + 40 * swing);
    pass(10);
  }
  EXPECT_LT(cable->getNode(20).getY(), 0.0);
  settle();
  EXPECT_TRUE(isCableColour(pixel(middleOf(*cable))));
}

// Ten changed frames within a second keep the highlight line, more than a second drops it. At
// rest the measurement keeps restarting, so twenty changed frames hold at least one measurement.
TEST_F(CablePanelTest, SlowCableFramesDropTheHighlightLine) {
  COffscreenContext context(920, 1093);
  const auto frames = [&](int count, int frameMillis, bool changed) {
    for (int i = 0; i < count; ++i) {
      clock_.advance(frameMillis);
      if (changed) cable->move(0, 1);
      CRect painted = kEmptyRect;
      root->update(&context, 0, 0, painted);
    }
  };
  for (const auto& [frameMillis, quality] : {std::pair{120, false}, std::pair{80, true}, std::pair{120, false},
                                              std::pair{100, true}}) {
    SCOPED_TRACE(frameMillis);
    frames(20, frameMillis, true);
    EXPECT_EQ(cables().getPhysics().renderingQuality(), quality);
  }
  // A frame without change restarts the measurement: at rest, nine slow frames, a pause, nine more.
  frames(2, 200, false);
  frames(9, 200, true);
  frames(1, 200, false);
  frames(9, 200, true);
  EXPECT_TRUE(cables().getPhysics().renderingQuality());
}

TEST_F(CablePanelTest, TheFingerFollowsThePointerUnlessItIsOff) {
  const CPoint middle = middleOf(*cable);
  frame->idle(middle.x, middle.y - 5 + kStrip);
  EXPECT_EQ(cables().getPhysics().fingerX(), middle.x);
  EXPECT_EQ(cables().getPhysics().fingerY(), middle.y - 5);
  root->setFingerActive(false);
  EXPECT_FALSE(cables().getPhysics().fingerActive());
}

}  // namespace a_cable_panel_test

namespace a_cable_panel_test {

// An editor full of cables, every input of the synthesizer panel fed by one of its outputs, comes
// to rest within 20 seconds; then ten seconds of host idles, 30 a second, ask for no drawing and
// leave the picture as it was.
TEST_F(CableEditorTest, AnEditorFullOfCablesSettlesAndThenDrawsNothing) {
  namespace L = EditorLayout;
  std::vector<int> outputs;
  std::vector<int> inputs;
  for (const L::WidgetRow& row : L::panelRows(L::PanelId::Synthesizer)) {
    if (row.kind == L::Kind::Output && jack(row.kind, row.id) != nullptr) outputs.push_back(row.id);
    const bool input = row.kind == L::Kind::Input || row.kind == L::Kind::ModulationInput;
    if (input && jack(row.kind, row.id) != nullptr) inputs.push_back(row.id);
  }
  ASSERT_FALSE(outputs.empty());
  for (size_t i = 0; i < inputs.size(); ++i) set(inputs[i], static_cast<float>(outputs[i * 7 % outputs.size()]));
  for (int idles = 0; idles < 400; ++idles) {
    clock_.advance(50);
    idle();
  }
  ASSERT_GE(cables().getCount(), 40);
  for (int i = 0; i < cables().getCount(); ++i) EXPECT_TRUE(cables().getCable(i)->isResting()) << i;

  const juce::Image settled = editor->getSurface().image().createCopy();
  for (int idles = 0; idles < 300; ++idles) {
    clock_.advance(33);
    CPoint mouse;
    editor->getCurrentMouseLocation(mouse);
    frame->idle(mouse.x, mouse.y);
    ASSERT_FALSE(frame->isDirty()) << "idle " << idles;
    editor->idle();
  }
  int changed = 0;
  for (int y = 0; y < settled.getHeight(); ++y) {
    for (int x = 0; x < settled.getWidth(); ++x) changed += settled.getPixelAt(x, y) != editor->getSurface().image().getPixelAt(x, y);
  }
  EXPECT_EQ(changed, 0);
}

}  // namespace a_cable_panel_test
