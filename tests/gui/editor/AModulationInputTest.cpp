/*
 * Exercises a modulation input jack inside the cable editor: what a press on it drags, how far a
 * drag moves the amount, when the value popup shows and which ring frame is drawn. The tests plug
 * or unplug jack 231 by setting parameter 231 and set its amount through a second parameter. They
 * then send mouse events in root-panel coordinates and read back the parameters, the connection
 * manager, the popup and the pixels. A test that looks at pixels after a change lets time pass
 * first, so that the change has been drawn.
 */
#include "gui/editor/AModulationInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/AControlPopup.h"
#include "tests/gui/editor/CableEditorFixture.h"
#include "tools/support/TestWindow.h"

namespace a_modulation_input_test {

// The parameter that a rim drag on jack 231 changes; parameter 231 itself holds the cable's
// source, and a negative value there means no cable.
constexpr int kAmount = 66;

class ModulationInputTest : public CableEditorTest {
 protected:
  void SetUp() override {
    out1 = out(1);
    mod231 = mod(231);
    pass(10);
  }
  // The jack's top-left corner and a point of it in root-panel coordinates.
  CPoint at(int x, int y) const {
    return CPoint(mod231->getAbsolutePosX(false) + x, mod231->getAbsolutePosY(false) + y);
  }
  // The ring frame shown, read from the test strip (frame k has red 4 k).
  int frameShown() { return pixel(at(10, 10)).red / 4; }

  ACableOutput* out1 = nullptr;
  AModulationInput* mod231 = nullptr;
};

// With a cable, a press on the rim drags the amount and a press on the centre square drags the
// cable; without one, both drag a cable.
TEST_F(ModulationInputTest, ThePressPointAndTheCableDecideWhatIsDragged) {
  struct Case {
    std::string name;
    float cable;
    CPoint press;
    bool amountDrag;
  };
  // The points lie close to the border of the centre square: x 14 already counts as rim, while x 6
  // and y 13 still count as centre.
  const Case cases[] = {
      {"rim with a cable", 1.0f, {2, 10}, true},
      {"rim right with a cable", 1.0f, {14, 10}, true},
      {"centre with a cable", 1.0f, {10, 10}, false},
      {"centre corner with a cable", 1.0f, {6, 13}, false},
      {"rim without a cable", -1.0f, {2, 10}, false},
      {"centre without a cable", -1.0f, {10, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(231, c.cable);
    set(kAmount, 0.25f);
    press(at(c.press.x, c.press.y));
    // The two drags exclude each other: the manager is busy during a cable drag, the popup exists
    // during an amount drag.
    EXPECT_EQ(manager.isDragging(), !c.amountDrag);
    EXPECT_EQ(mod231->getValuePopup() != nullptr, c.amountDrag);
    drag(at(c.press.x, c.press.y - 32));
    // 32 pixels up add 0.25, which is 1/128 a pixel; a cable drag must leave the amount at 0.25.
    EXPECT_EQ(param(kAmount), c.amountDrag ? 0.5f : 0.25f);
    release(at(c.press.x, c.press.y - 32));
    EXPECT_FALSE(manager.isDragging());
    // The release may have changed the connection, so the cables get time to follow it before the
    // next case sets 231 again.
    pass(600);
  }
}

TEST_F(ModulationInputTest, DraggingUpRaisesTheAmountWithinItsRange) {
  struct Case {
    std::string name;
    int up;
    long buttons;
    float amount;
  };
  // From 0.25, 64 up gives 0.25 + 64/128 = 0.75, and 200 up would give 1.8125 and stops at 1. In
  // fine mode 200 pixels add just 0.1. 64 down would give -0.25 and stops at 0.
  const Case cases[] = {
      {"64 up", 64, kLButton, 0.75f},
      {"200 up", 200, kLButton, 1.0f},
      {"200 up, fine with shift", 200, kLButton | kShift, 0.35f},
      {"200 up, fine with the right button", 200, kRButton, 0.35f},
      {"64 down", -64, kLButton, 0.0f},
  };
  set(231, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(kAmount, 0.25f);
    press(at(2, 10), c.buttons);
    drag(at(2, 10 - c.up), c.buttons);
    EXPECT_NEAR(param(kAmount), c.amount, 1e-6);
    release(at(2, 10 - c.up), c.buttons);
  }
}

TEST_F(ModulationInputTest, TheValuePopupShowsBesideTheJackDuringTheAmountDragOnly) {
  set(231, 1.0f);
  press(at(2, 10));
  // This pointer is used before the release only; afterwards the jack no longer reports a popup.
  const AControlPopup* popup = mod231->getValuePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(root->getWindow(), popup);
  EXPECT_EQ(popup->getParameterId(), kAmount);
  // Right of and below the jack (its absolute x is 299, y 386).
  EXPECT_EQ(popup->getX(), mod231->getAbsolutePosX(false) + mod231->getWidth());
  EXPECT_EQ(popup->getY(), mod231->getAbsolutePosY(false) + mod231->getHeight());
  release(at(2, 10));
  EXPECT_EQ(mod231->getValuePopup(), nullptr);
  EXPECT_EQ(root->getWindow(), nullptr);

  // Over a window that does not give way, the popup does not show and the release closes
  // only the popup.
  TestWindow curves("curves", CRect(0, 0, 300, 200), kBlackCColor, false);
  root->showWindow(&curves);
  press(at(2, 10));
  drag(at(2, 0));
  release(at(2, 0));
  EXPECT_EQ(root->getWindow(), &curves);
  // The window is a local of this test, so the root has to let go of it before the test body ends.
  root->hideWindow(&curves);
}

TEST_F(ModulationInputTest, TheRingShowsTheAmountWhileACableIsPlugged) {
  struct Case {
    float cable;
    float amount;
    int frame;
  };
  // The frame is the amount times 63, rounded down: 0.5 gives 31.5 and so 31, 0.99 gives 62.37 and
  // so 62. Without a cable the amount plays no part.
  const Case cases[] = {
      {-1.0f, 1.0f, AModulationInput::kNoCableFrame},
      {-2.0f, 0.0f, AModulationInput::kNoCableFrame},
      {1.0f, 1.0f, 63},
      {1.0f, 0.5f, 31},
      {1.0f, 0.0f, 0},
      {1.0f, 0.99f, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cable << " " << c.amount);
    set(231, c.cable);
    set(kAmount, c.amount);
    pass(10);
    EXPECT_EQ(mod231->getFrameIndex(), c.frame);
    // The index checks what the jack chose, the pixel checks that this frame really reached the
    // screen.
    EXPECT_EQ(frameShown(), c.frame);
  }
}

TEST_F(ModulationInputTest, ALearnHighlightFramesTheJackUntilItIsTakenAway) {
  const CPoint corner = at(0, 0);
  // The colour before the highlight is kept, because taking the highlight away must bring back
  // exactly this pixel.
  const CColor bare = pixel(corner);
  mod231->setHighlight(2.0f);
  EXPECT_EQ(mod231->getLearnHighlight(), 2);
  pass(10);
  EXPECT_EQ(pixel(corner), kGreenCColor);
  mod231->setHighlight(-1.0f);
  pass(10);
  EXPECT_EQ(pixel(corner), bare);
}

// While MIDI learn is on, a press opens the set-up window for the amount and drags nothing.
TEST_F(ModulationInputTest, APressWhileLearningAsksToLearnTheAmount) {
  // Reports learning as permanently on and records the requests instead of acting on them, so the
  // test can see which parameter was asked for.
  struct Learning : FakeInstrumentInterface {
    using FakeInstrumentInterface::FakeInstrumentInterface;
    bool isLearningControl() override { return true; }
    void startLearningControl(int parameter) override { learnt.push_back(parameter); }
    void openLearnWindow(AAssignableComponent* component, int parameter) override { opened.push_back(parameter); }
    std::vector<int> learnt;
    std::vector<int> opened;
  } learning(&plugin);
  learning.setGuiInterface(&gui);
  // The jack shares the fixture's manager, so a cable drag started by mistake would show in
  // manager.isDragging().
  learning.setConnectionManager(&manager);
  // A jack of its own is needed because the interface is handed over at construction, and jack 231
  // already exists without this one.
  auto* jack = new AModulationInput(gui.GetConnectorStyle(2), &learning, 232, 67, "In AM 3-4", ACable::kAudio);
  jack->setLocation(600, 400);
  synth->addComponent(jack);
  set(232, 1.0f);
  click(jack->getCentre());
  // Both requests name the amount, 67, and not the jack's own parameter, 232.
  EXPECT_EQ(learning.opened, (std::vector<int>{67}));
  EXPECT_EQ(learning.learnt, (std::vector<int>{67}));
  EXPECT_FALSE(manager.isDragging());
  EXPECT_EQ(jack->getValuePopup(), nullptr);
  // The jack holds on to neither panel nor interface past this point: it leaves the panel before
  // it is deleted, and both happen before the local interface it was given goes away.
  synth->removeComponent(jack);
  delete jack;
}

}  // namespace a_modulation_input_test
