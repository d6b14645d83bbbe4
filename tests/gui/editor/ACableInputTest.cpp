#include "gui/editor/ACableInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/gui/editor/CableEditorFixture.h"
#include "tools/support/TestComponent.h"

namespace a_cable_input_test {

class JackTest : public CableEditorTest {
 protected:
  void SetUp() override {
    out1 = out(1);
    in193 = in(193);
    pass(10);
  }
  ACableOutput* out1 = nullptr;
  ACableInput* in193 = nullptr;
};

// A left press starts a cable; the right button or shift opens the jack's menu, and so does any
// press on a jack that is not of the audio family.
TEST_F(JackTest, APressStartsACableOrOpensTheConnectionMenu) {
  struct Case {
    std::string name;
    long buttons;
    bool menu;
  };
  const Case cases[] = {
      {"left", kLButton, false},
      {"right", kRButton, true},
      {"shift", kLButton | kShift, true},
      {"alt", kLButton | kAlt, false},
  };
  for (ACable* jack : {static_cast<ACable*>(out1), static_cast<ACable*>(in193)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(jack->getName() + " " + c.name);
      const size_t menusBefore = ui_.records().size();
      ui_.answerMenuCancel();
      press(jack->getCentre(), c.buttons);
      EXPECT_EQ(manager.isDragging(), !c.menu);
      EXPECT_EQ(ui_.records().size() - menusBefore, c.menu ? 1u : 0u);
      release(CPoint(600, 520), c.buttons);
      if (!c.menu) ui_.answerMenuCancel();  // the answer left over
      pass(600);
    }
  }
  auto* trigger = new ACableInput(gui.GetConnectorStyle(1), &instrument, 240, "Trigger", ACable::kTrigger);
  trigger->setLocation(600, 400);
  synth->addComponent(trigger);
  manager.registerInputConnector(trigger, "LFO");
  ui_.answerMenuCancel();
  click(trigger->getCentre());
  EXPECT_FALSE(manager.isDragging());
  ASSERT_NE(ui_.lastMenu(), nullptr);
  EXPECT_EQ(ui_.lastMenu()->menu.items.back().title, "[ Not Connected ]");
}

// A disabled jack (under a closed trap door) lets the press through to what lies under it; a
// drag that started on an output goes on when the output is disabled meanwhile.
TEST_F(JackTest, ADisabledJackRefusesOnlyThePress) {
  std::vector<std::string> log;
  auto* under = new TestComponent("under", CRect(0, 0, 920, 490), kBlackCColor, TestComponent::Takes{true});
  under->setLog(&log);
  synth->addComponent(under);
  synth->removeComponent(out1);
  synth->removeComponent(in193);
  synth->addComponent(out1);
  synth->addComponent(in193);
  for (ACable* jack : {static_cast<ACable*>(out1), static_cast<ACable*>(in193)}) {
    SCOPED_TRACE(jack->getName());
    jack->setEnabled(false);
    log.clear();
    click(jack->getCentre());
    EXPECT_FALSE(manager.isDragging());
    const auto pressed = [](const std::string& line) { return line.starts_with("under pressed"); };
    EXPECT_EQ(std::count_if(log.begin(), log.end(), pressed), 1);
    jack->setEnabled(true);
  }
  // (Drops find the first child under the pointer: the component under the jacks must go.)
  synth->removeComponent(under);
  delete under;
  press(out1->getCentre());
  out1->setEnabled(false);
  drag(CPoint(300, 300));
  pass(600);
  ASSERT_NE(manager.getDragCable(), nullptr);
  EXPECT_EQ(rounded(manager.getDragCable()->getNode(Cable::kNodeCount - 1)), CPoint(300, 300));
  release(in193->getCentre());
  EXPECT_EQ(param(193), 1.0f);
}

TEST_F(JackTest, ABypassedInputShowsThePlugAndAHighlightedJackARing) {
  const CPoint centre = in193->getCentre();
  const CPoint ringTop(centre.x, centre.y - 9);
  EXPECT_EQ(pixel(centre), kBackground);
  set(193, -2.0f);
  EXPECT_TRUE(in193->isBypassed());
  pass(10);
  EXPECT_EQ(pixel(centre), kPlugColor);
  EXPECT_EQ(pixel(CPoint(centre.x - 8, centre.y)), kBackground);  // the green key is not drawn
  set(193, 1.0f);
  pass(10);
  EXPECT_EQ(pixel(centre), kBackground);

  EXPECT_EQ(pixel(ringTop), kBackground);
  in193->setHighLight(true);
  pass(10);
  const CColor ring = pixel(ringTop);
  EXPECT_GT(ring.red, 150);
  EXPECT_GT(ring.green, 130);
  EXPECT_LT(ring.blue, 60);
  in193->setHighLight(false);
  pass(10);
  EXPECT_EQ(pixel(ringTop), kBackground);
}

TEST_F(JackTest, AnInputBuiltOverABypassedConnectionShowsThePlugAtOnce) {
  set(194, -2.0f);
  ACableInput* in194 = in(194);
  EXPECT_TRUE(in194->isBypassed());
  pass(10);
  EXPECT_EQ(pixel(in194->getCentre()), kPlugColor);
}

TEST_F(JackTest, AnInputLeavesTheRegistryWhenItGoes) {
  synth->removeComponent(in193);
  delete in193;
  in193 = nullptr;
  set(193, -2.0f);  // reaches no deleted jack
  pass(600);
  EXPECT_EQ(param(193), -2.0f);
}

}  // namespace a_cable_input_test
