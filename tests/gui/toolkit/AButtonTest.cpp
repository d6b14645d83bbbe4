/*
 * Presses and paints buttons, button groups, the close button and the hit zone through the
 * fixture's root panel. One listener turns each callback into a line of text, and tests compare
 * that log as a whole, so a missing, extra or misplaced callback fails as surely as a wrong one.
 * What a button shows is read back as a pixel: each frame of a strip() picture has its own colour,
 * which frameOfColour() turns back into a frame number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroup.h"
#include "gui/toolkit/AButtonGroupListener.h"
#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/ACloseButton.h"
#include "gui/toolkit/AHitZone.h"
#include "gui/toolkit/AHitZoneListener.h"
#include "tests/gui/toolkit/WidgetFixture.h"

namespace a_button_test {

using Lines = std::vector<std::string>;

// Both offsets are far from zero, so mixing up panel and button coordinates would miss: panel
// point (5, 5) lies outside a button at (400, 300).
constexpr int kLeft = 400;
constexpr int kTop = 300;

class Listener : public AButtonListener, public AButtonGroupListener, public AHitZoneListener {
 public:
  void buttonPressed(AButton* button, int buttons) override {
    log.push_back("pressed " + std::to_string(button->getUserId()) + " status " + std::to_string(button->getStatus()));
  }
  void buttonReleased(AButton* button) override {
    log.push_back("released " + std::to_string(button->getUserId()) + " status " + std::to_string(button->getStatus()));
  }
  void groupSelection(AButtonGroup* group, AButton* button) override {
    log.push_back("selection " + std::to_string(button->getUserId()));
  }
  void groupSelectionChanged(AButtonGroup* group, AButton* button) override {
    log.push_back("changed " + std::to_string(button->getUserId()));
  }
  void ClicInZone(int zone) override { log.push_back("zone " + std::to_string(zone)); }
  Lines log;
};

class ButtonTest : public WidgetFixture {
 protected:
  AButton* add(AButton* button, int x = kLeft, int y = kTop) {
    button->setLocation(x, y);
    root.addComponent(button);
    return button;
  }
  Listener listener;
};

TEST_F(ButtonTest, AStyleWithoutSizeTakesTheStripsWidthAndHalfItsHeight) {
  // A size of -1 is taken from the picture: two 40 x 30 frames make a strip 40 wide and 60 high,
  // and 60 / 2 gives 30.
  AButtonStyle style(strip(4500, 40, 30, 2), -1, -1, nullptr, nullptr);
  EXPECT_EQ(style.width, 40);
  EXPECT_EQ(style.height, 30);
  AButton* button = add(new AButton(&style, &instrument));
  EXPECT_EQ(button->getRect(), CRect(kLeft, kTop, kLeft + 40, kTop + 30));
  EXPECT_EQ(frameOfColour(paintedPixel(kLeft + 20, kTop + 15)), 0);
  button->setStatus(1);
  EXPECT_EQ(frameOfColour(paintedPixel(kLeft + 20, kTop + 15)), 1);
}

TEST_F(ButtonTest, AMomentaryButtonShowsOneExactlyBetweenPressAndReleaseAndALatchingOneNever) {
  AButtonStyle style(strip(4501, 20, 20, 2), 20, 20, nullptr, nullptr);
  AButton* momentary = add(new AButton(&style, &instrument));
  momentary->setUserId(1);
  momentary->setAuto(true);
  momentary->setListener(&listener);
  AButton* latching = add(new AButton(&style, &instrument), kLeft + 30);
  latching->setUserId(2);
  latching->setListener(&listener);
  for (int x : {kLeft + 5, kLeft + 35}) {
    root.mousePressed(x, kTop + 5, kLButton);
    root.mouseReleased(x, kTop + 5);
  }
  // The momentary button still has status 1 while its release is reported and drops to 0 only
  // afterwards. The latching one stays at 0: its press is reported but does not change the status
  // by itself.
  EXPECT_EQ(listener.log, (Lines{"pressed 1 status 1", "released 1 status 1", "pressed 2 status 0",
                                 "released 2 status 0"}));
  EXPECT_EQ(momentary->getStatus(), 0);
}

TEST_F(ButtonTest, ADisabledButtonShowsItsDisabledPictureAndIgnoresPresses) {
  AButtonStyle style(strip(4513, 20, 20, 2), 20, 20, nullptr, plain(4514, 20, 20, juce::Colours::red));
  AButton* button = add(new AButton(&style, &instrument));
  button->setListener(&listener);
  button->setEnabled(false);
  EXPECT_TRUE(paintedPixel(kLeft + 10, kTop + 10).sameRgb(kRedCColor));
  // False because the disabled button leaves the press unhandled, unlike the disabled hit zone
  // below, which takes it.
  EXPECT_FALSE(root.mousePressed(kLeft + 5, kTop + 5, kLButton));
  EXPECT_TRUE(listener.log.empty());
  button->setEnabled(true);
  EXPECT_EQ(frameOfColour(paintedPixel(kLeft + 10, kTop + 10)), 0);
}

TEST_F(ButtonTest, AGroupSelectsOneButtonAndAShiftPressNeverEmptiesAMultipleSelection) {
  AButtonStyle style(strip(4502, 20, 20, 2), 20, 20, nullptr, nullptr);
  AButtonGroup group;
  group.setListener(&listener);
  // The second argument becomes the user id (10, 11, 12) seen in the log, while selectButton()
  // counts from 0.
  for (int i = 0; i < 3; ++i) group.addButton(add(new AButton(&style, &instrument), kLeft + 30 * i), 10 + i);
  const auto status = [&] {
    std::string s;
    for (AButton* b : group.getButtons()) s += std::to_string(b->getStatus());
    return s;
  };
  group.selectButton(1, false);
  EXPECT_EQ(status(), "010");
  // Index 3 is one past the last button: it clears the selection, and although notification is
  // asked for, there is no button to report.
  group.selectButton(3, true);
  EXPECT_EQ(status(), "000");
  EXPECT_TRUE(listener.log.empty());
  group.selectButton(0, true);
  EXPECT_EQ(listener.log, Lines{"selection 10"});

  listener.log.clear();
  root.mousePressed(kLeft + 5, kTop + 5, kLButton | kShift);  // the only selected one stays
  EXPECT_EQ(status(), "100");
  root.mousePressed(kLeft + 35, kTop + 5, kLButton | kShift);
  EXPECT_EQ(status(), "110");
  root.mousePressed(kLeft + 5, kTop + 5, kLButton | kShift);
  EXPECT_EQ(status(), "010");
  root.mousePressed(kLeft + 65, kTop + 5, kLButton);
  EXPECT_EQ(status(), "001");
  // The first shift press left its button selected and logged nothing. The other two each toggled
  // one button and logged "changed", even for the deselection of 10, while the plain press
  // replaced the selection and logged "selection".
  EXPECT_EQ(listener.log, (Lines{"changed 11", "changed 10", "selection 12"}));

  // A plain radio group ignores shift.
  group.setMultipleSelection(false);
  listener.log.clear();
  // Button 12 was selected, so a shift press that still counted would give "101".
  root.mousePressed(kLeft + 5, kTop + 5, kLButton | kShift);
  EXPECT_EQ(status(), "100");
  EXPECT_EQ(listener.log, Lines{"selection 10"});
}

TEST_F(ButtonTest, ACloseButtonIsAFramedCrossOrAnInvisibleClickArea) {
  auto* close = new ACloseButton();
  add(close);
  close->setListener(&listener);
  EXPECT_EQ(close->getRect(), CRect(kLeft, kTop, kLeft + 12, kTop + 12));
  EXPECT_TRUE(paintedPixel(kLeft + 6, kTop + 2).sameRgb(kWhiteCColor));
  EXPECT_TRUE(paintedPixel(kLeft + 11, kTop + 5).sameRgb(kBlackCColor));  // the frame
  const CColor cross = paintedPixel(kLeft + 6, kTop + 6);
  EXPECT_LT(cross.red, 128);
  // Only the picture goes: the press below still reaches the listener, with user id 0 because none
  // was set.
  close->setDrawn(false);
  EXPECT_TRUE(paintedPixel(kLeft + 6, kTop + 2).sameRgb(kBackground));
  root.mousePressed(kLeft + 3, kTop + 3, kLButton);
  EXPECT_EQ(listener.log, Lines{"pressed 0 status 0"});
}

TEST_F(ButtonTest, AHitZoneReportsEveryPressWithItsZone) {
  auto* zone = new AHitZone(5, &listener);
  zone->setBounds(kLeft, kTop, 50, 20);
  root.addComponent(zone);
  zone->setEnabled(false);
  // (49, 19) is the last pixel inside the 50 x 20 zone. Being disabled stops neither the report
  // nor the handling of the press.
  EXPECT_TRUE(root.mousePressed(kLeft + 49, kTop + 19, kLButton));
  EXPECT_TRUE(paintedPixel(kLeft + 10, kTop + 10).sameRgb(kBackground));
  EXPECT_EQ(listener.log, Lines{"zone 5"});
}

}  // namespace a_button_test
