/*
 * Presses switches, kick buttons and lamps that draw from one film strip, and identifies the
 * visible frame by the colour at the widget's centre. Clicks are checked through the stored value
 * and the recorded plug-in calls, lamps by moving the manual clock and idling the root. Widgets
 * take a bare pointer to the fixture's style and read its fields as they go, so tests change the
 * style in place; once `makeStyle` has replaced it, a widget still in use needs the new pointer
 * before it paints.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASwitch.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "tests/gui/toolkit/WidgetFixture.h"

namespace a_switch_test {

using Lines = std::vector<std::string>;

constexpr int kParam = 43;
constexpr int kLeft = 300;
constexpr int kTop = 200;
constexpr int kWidth = 16;
constexpr int kHeight = 24;

class SwitchTest : public WidgetFixture {
 protected:
  // A style of `positions` frames (and `extra` frames more) of 16 × 24.
  ASwitchStyle& makeStyle(int positions, int extra = 0) {
    // The strip may hold more frames than the style has positions; the surplus is what gives a
    // style its disabled frame.
    style = std::make_unique<ASwitchStyle>(strip(4014, kWidth, kHeight, positions + extra), kWidth, kHeight, positions,
                                           true, nullptr);
    return *style;
  }
  // Returns the widget in its own type, so callers can reach its specific methods, and drops the
  // calls recorded so far.
  template <class Widget>
  Widget* add(Widget* widget) {
    widget->setLocation(kLeft, kTop);
    root.addComponent(widget);
    takeCalls();
    return widget;
  }
  // The strip frame painted at the widget's centre.
  int paintedFrame() { return frameOfColour(paintedPixel(kLeft + kWidth / 2, kTop + kHeight / 2)); }
  float value() { return plugin.storedValue(kParam); }

  std::unique_ptr<ASwitchStyle> style;
};

TEST_F(SwitchTest, ShowsThePositionOfTheValueAndAClickSendsTheCentreOfTheNext) {
  struct Case {
    int positions;
    bool reverse;
    float value;
    int frame;
    float sent;
  };
  // The position is value × positions rounded down and held within the strip: 0.9 × 3 gives 2, and
  // so does 1.0. The press sends (next + 0.5) / positions, so position 1 of 3 sends 2.5 / 3 = 5 /
  // 6 and the last one wraps to 0.5 / 3. Reversing changes the frame, never the value sent.
  const Case cases[] = {
      {3, false, 0.9f, 2, 1.0f / 6},  {3, false, 1.0f, 2, 1.0f / 6},    {3, false, 1.0f / 6, 0, 0.5f},
      {3, false, 0.5f, 1, 5.0f / 6},  {2, false, 0.25f, 0, 0.75f},      {2, false, 0.75f, 1, 0.25f},
      {2, true, 0.25f, 1, 0.75f},     {2, false, -0.3f, 0, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.positions << " positions at " << c.value << (c.reverse ? ", reversed" : ""));
    root.removeDeleteAllComponents();
    makeStyle(c.positions).reverse = c.reverse;
    plugin.setParameter(kParam, c.value);
    add(new ASwitch(style.get(), &instrument, kParam, true));
    EXPECT_EQ(paintedFrame(), c.frame);
    // There is no release here: a switch acts on the press alone.
    root.mousePressed(kLeft + 2, kTop + 2, kLButton);
    EXPECT_FLOAT_EQ(value(), c.sent);
    // A plain write, no automated edit.
    ASSERT_EQ(takeCalls().size(), 1u);
  }
}

TEST_F(SwitchTest, ClickModesPickTheHeightOrChangeNothing) {
  makeStyle(2).clickMode = ASwitchStyle::kClickPicksHeight;
  plugin.setParameter(kParam, 0.0f);
  add(new ASwitch(style.get(), &instrument, kParam, true));
  root.mousePressed(kLeft + 3, kTop + 6, kLButton);
  // Height 6 of 24 gives 0.25, so heights count from the top. A stepping click from value 0 would
  // have sent 0.75.
  EXPECT_FLOAT_EQ(value(), 0.25f);
  // This mode writes through an automated edit, where a stepping click makes a plain write.
  EXPECT_EQ(takeCalls(), Lines{"automated 43=0.25"});
  style->clickMode = 7;
  // The press is still reported as taken, though nothing is written. Height 18 would have changed
  // the value in the mode before, so the switch reads the mode at each press.
  EXPECT_TRUE(root.mousePressed(kLeft + 3, kTop + 18, kLButton));
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(SwitchTest, ADisabledSwitchShowsItsDisabledFrameAndIgnoresClicks) {
  makeStyle(2, 1);
  EXPECT_TRUE(style->hasDisabledFrame);
  plugin.setParameter(kParam, 0.75f);
  ASwitch* disabled = add(new ASwitch(style.get(), &instrument, kParam, true));
  disabled->setEnabled(false);
  // Two positions use frames 0 and 1, so the extra frame is 2. The value 0.75 would show frame 1.
  EXPECT_EQ(paintedFrame(), 2);
  // A disabled switch does not take the press at all, unlike one whose mode changes nothing.
  EXPECT_FALSE(root.mousePressed(kLeft + 2, kTop + 2, kLButton));
  EXPECT_TRUE(takeCalls().empty());
  // Without the extra frame a disabled switch shows its position.
  makeStyle(2);
  EXPECT_FALSE(style->hasDisabledFrame);
  // The switch still points at the style that `makeStyle` has just freed, so this must come before
  // the next paint.
  disabled->setStyle(style.get());
  EXPECT_EQ(paintedFrame(), 1);
}

TEST_F(SwitchTest, AKickButtonHoldsItsParameterAtOneWhilePressed) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "plain");
    root.removeDeleteAllComponents();
    makeStyle(2).reverse = reverse;
    AKickButton* kick = add(new AKickButton(style.get(), &instrument, kParam));
    kick->setEnabled(false);  // taken all the same
    // At rest a kick button shows frame 1 and while held frame 0; a reversed style swaps them.
    EXPECT_EQ(paintedFrame(), reverse ? 0 : 1);
    root.mousePressed(kLeft + 2, kTop + 2, kLButton);
    EXPECT_FLOAT_EQ(value(), 1.0f);
    EXPECT_EQ(paintedFrame(), reverse ? 1 : 0);
    // The picture shows the button, not the parameter.
    gui.setParameter(kParam, 0.0f);
    EXPECT_EQ(paintedFrame(), reverse ? 1 : 0);
    root.mouseReleased(kLeft + 2, kTop + 2);
    EXPECT_FLOAT_EQ(value(), 0.0f);
    EXPECT_EQ(paintedFrame(), reverse ? 0 : 1);
    // Exactly two writes: the echo of 0 during the hold neither changed the picture nor caused a
    // write.
    EXPECT_EQ(takeCalls(), (Lines{"automated 43=1", "automated 43=0"}));
  }
}

TEST_F(SwitchTest, PressesWhileLearningOpenTheSetUpWindowAndWriteNothing) {
  instrument.learning = true;
  makeStyle(2);
  add(new ASwitch(style.get(), &instrument, kParam, true));
  root.mousePressed(kLeft + 2, kTop + 2, kLButton);
  root.mouseReleased(kLeft + 2, kTop + 2);
  root.removeDeleteAllComponents();
  add(new AKickButton(style.get(), &instrument, kParam));
  root.mousePressed(kLeft + 2, kTop + 2, kLButton);
  root.mouseReleased(kLeft + 2, kTop + 2);
  EXPECT_EQ(instrument.learnLog, (Lines{"open 43", "learn 43", "open 43", "learn 43"}));
  EXPECT_TRUE(takeCalls().empty());
  // A switch that is not assignable is switched as usual.
  root.removeDeleteAllComponents();
  add(new ASwitch(style.get(), &instrument, kParam, false));
  root.mousePressed(kLeft + 2, kTop + 2, kLButton);
  // Learning is still on, yet the press steps from the first of two positions to the centre of the
  // second, 1.5 / 2.
  EXPECT_FLOAT_EQ(value(), 0.75f);
}

TEST_F(SwitchTest, ALampStaysLitAtLeast100MsAfterThePollThatSawItsLedOn) {
  makeStyle(3);
  ALamp* lamp = add(new ALamp(style.get(), &instrument, 2));
  // Each poll moves the clock first, then sets the LED and idles once, so `after` is the time
  // since the previous poll.
  const auto poll = [&](int led, int64_t after) {
    clock_.advance(after);
    plugin.setLed(2, led);
    root.idle();
    return lamp->getState();
  };
  EXPECT_EQ(poll(1, 0), 1);
  EXPECT_EQ(paintedFrame(), 1);
  EXPECT_EQ(poll(0, 50), 1);
  EXPECT_EQ(poll(0, 50), 1);  // 100 ms after the lit poll: not past it yet
  EXPECT_EQ(poll(0, 1), 0);
  EXPECT_EQ(paintedFrame(), 0);
  // A lit poll during the hold starts it again; another state shows at once.
  EXPECT_EQ(poll(2, 10), 2);
  EXPECT_EQ(poll(1, 90), 1);
  // This is 180 ms after state 2 but only 90 ms after the last lit poll, so the lamp holds; 20 ms
  // later, at 110 ms, it goes dark.
  EXPECT_EQ(poll(0, 90), 1);
  EXPECT_EQ(poll(0, 20), 0);
  // States beyond the strip show its last frame, negative ones its first; reversed styles count
  // from the end.
  EXPECT_EQ(poll(7, 0), 7);
  // The state itself stays 7; just the frame is held to the strip.
  EXPECT_EQ(paintedFrame(), 2);
  EXPECT_EQ(poll(-1, 0), -1);
  EXPECT_EQ(paintedFrame(), 0);
  EXPECT_EQ(poll(1, 0), 1);
  style->reverse = true;
  EXPECT_EQ(paintedFrame(), 1);
  // State 1 is the middle of three frames and looks the same either way. State 2 shows the
  // reversal: 3 − 1 − 2 = 0.
  EXPECT_EQ(poll(2, 0), 2);
  EXPECT_EQ(paintedFrame(), 0);
}

}  // namespace a_switch_test
