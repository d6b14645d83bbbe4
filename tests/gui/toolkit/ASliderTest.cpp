/*
 * Builds one slider at a time under the fixture's root, feeds it mouse events in root coordinates,
 * and compares cursor offset, painted pixels, the plug-in's stored value and the recorded plug-in
 * calls. The parameter is stored before the slider is built, and the calls made until then are
 * dropped, so a test sees just what its own actions cause. The slider works from a bare pointer to
 * the fixture's style, so loops clear the root before the next style replaces the old one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AControlPopup.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASliderStyle.h"
#include "tests/gui/toolkit/WidgetFixture.h"

namespace a_slider_test {

using Lines = std::vector<std::string>;

constexpr int kParam = 21;
constexpr int kLeft = 200;
constexpr int kTop = 100;

// A style of the given size, travel and steps, with a 10 × 6 cursor (corners (10, 6) and (0, 0)).
struct StyleCase {
  int width;
  int height;
  // Cursor offset in pixels at value 0. The offset shrinks as the value grows: (1 − value) ×
  // travel, so a travel of 68 gives 34 at 0.5 and 0 at 1.
  int travel;
  // With 0 the cursor moves continuously and even follows values outside 0 to 1. Otherwise the
  // value picks a step, held to the last one: with 5 steps and travel 28, 0.2 is step 1 and lies
  // at 28 − 7 = 21, while 0.99 and 1.7 both lie at 0.
  int steps;
  bool horizontal;
  bool clickSteps;
};

class SliderTest : public WidgetFixture {
 protected:
  // Replaces `style`, which frees the previous one, so a slider made earlier must have left the
  // root before this is called again.
  ASlider* slider(const StyleCase& c, float value, bool assignable = true) {
    style = std::make_unique<ASliderStyle>(nullptr, plain(2002, 10, 6, juce::Colours::orange), c.width, c.height, 10, 6,
                                           0, 0, c.travel, c.steps, nullptr);
    style->horizontal = c.horizontal;
    style->clickSteps = c.clickSteps;
    plugin.setParameter(kParam, value);
    auto* made = new ASlider(style.get(), &instrument, kParam, assignable);
    made->setLocation(kLeft, kTop);
    root.addComponent(made);
    // Drops what storing the value and building the slider recorded; the exact call lists in the
    // tests depend on it.
    takeCalls();
    return made;
  }
  void click(int x, int y, int buttons = kLButton) {
    root.mousePressed(kLeft + x, kTop + y, buttons);
    root.mouseReleased(kLeft + x, kTop + y);
  }
  float value() { return plugin.storedValue(kParam); }

  std::unique_ptr<ASliderStyle> style;
};

constexpr CColor kOrange{255, 165, 0, 255};
constexpr StyleCase kContinuous{17, 81, 68, 0, false, false};
constexpr StyleCase kFiveSteps{22, 40, 28, 5, false, false};
constexpr StyleCase kThreeStepClicks{18, 36, 21, 3, false, true};
constexpr StyleCase kTwoStepClicks{18, 14, 6, 2, false, true};
constexpr StyleCase kHorizontal{82, 21, 65, 0, true, false};
constexpr StyleCase kHorizontalThreeStepClicks{40, 9, 20, 3, true, true};

TEST_F(SliderTest, PutsTheCursorWhereItsValueLies) {
  struct Case {
    StyleCase style;
    float value;
    int position;
  };
  const Case cases[] = {
      {kContinuous, 0.0f, 68},  {kContinuous, 0.5f, 34},    {kContinuous, 1.0f, 0},   {kContinuous, -0.5f, 102},
      {kContinuous, 1.5f, -34}, {kFiveSteps, 0.99f, 0},     {kFiveSteps, 0.2f, 21},   {kFiveSteps, 1.7f, 0},
      {kFiveSteps, 0.0f, 28},   {kThreeStepClicks, 0.3f, 21}, {kThreeStepClicks, 0.34f, 10}, {kThreeStepClicks, 0.7f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style.steps << " steps, value " << c.value);
    root.removeDeleteAllComponents();
    ASlider* shown = slider(c.style, c.value);
    EXPECT_EQ(shown->getCursorPosition(), c.position);
    // The cursor's top-left corner lies `position` below the top of the slider (the slider's
    // rectangle clips a cursor beyond its ends).
    if (c.position >= 0 && c.position + 6 <= c.style.height) {
      // The cursor is 6 pixels high, so its first row is orange and the row 6 below it is
      // background again. Together the two pixels fix both its place and its height.
      EXPECT_TRUE(paintedPixel(kLeft, kTop + c.position).sameRgb(kOrange));
      EXPECT_TRUE(paintedPixel(kLeft, kTop + c.position + 6).sameRgb(kBackground));
    }
  }
  // A horizontal cursor starts `travel − position` from the left edge: 65 − 48 at 0.25.
  root.removeDeleteAllComponents();
  slider(kHorizontal, 0.25f);
  EXPECT_TRUE(paintedPixel(kLeft + 17, kTop + 1).sameRgb(kOrange));
  EXPECT_TRUE(paintedPixel(kLeft + 16, kTop + 1).sameRgb(kBackground));
}

TEST_F(SliderTest, DragsMoveTheValueBy128PixelsOr2000InFineModeOrTheHeightWhenStepped) {
  struct Case {
    StyleCase style;
    int buttons;
    int dx;
    int dy;
    float value;
  };
  // Starting at 0.5, 32 pixels add 32 / 128 = 0.25, or 32 / 2000 = 0.016 with shift or the right
  // button. The 100-pixel drag would end below 0 and stops there. A horizontal slider ignores dy.
  // The stepped one adds 10 / 40 of its height, shift or not, and stores 0.75 without rounding it
  // to a fifth.
  const Case cases[] = {
      {kContinuous, kLButton, 0, -32, 0.75f},       {kContinuous, kLButton | kShift, 0, -32, 0.516f},
      {kContinuous, kRButton, 0, -32, 0.516f},      {kContinuous, kLButton, 0, 100, 0.0f},
      {kHorizontal, kLButton, 32, 0, 0.75f},        {kHorizontal, kLButton, -32, 40, 0.25f},
      {kFiveSteps, kLButton, 0, -10, 0.75f},        {kFiveSteps, kLButton | kShift, 0, -10, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style.steps << " steps, buttons " << c.buttons << ", moved " << c.dx << ","
                                    << c.dy);
    root.removeDeleteAllComponents();
    slider(c.style, 0.5f);
    root.mousePressed(kLeft + 5, kTop + 5, c.buttons);
    EXPECT_EQ(takeCalls(), Lines{"begin 21"});  // the press itself changes nothing
    root.mouseDragged(kLeft + 5 + c.dx, kTop + 5 + c.dy);
    root.mouseReleased(kLeft + 5 + c.dx, kTop + 5 + c.dy);
    EXPECT_FLOAT_EQ(value(), c.value);
    const Lines calls = takeCalls();
    // Stops the test here if nothing was recorded, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "end 21");
  }
}

TEST_F(SliderTest, AClickOnAClickStepSliderMovesOneStepAndWraps) {
  struct Case {
    StyleCase style;
    float value;
    int y;  // of the click; the cursor of the three-step slider at 0 lies at 21
    float stepped;
  };
  // Below the cursor of the three-step slider a click subtracts 1 / 3, above it a click adds 1 /
  // 3. The wrap is not symmetrical: going down from 0 gives 1, but going up from 2 / 3 gives 0, so
  // 1 is reached only by wrapping down.
  const Case cases[] = {
      {kThreeStepClicks, 0.0f, 30, 1.0f},        {kThreeStepClicks, 0.0f, 5, 1.0f / 3},
      {kThreeStepClicks, 1.0f, 30, 2.0f / 3},    {kThreeStepClicks, 2.0f / 3, 0, 0.0f},
      {kTwoStepClicks, 0.0f, 12, 0.5f},          {kTwoStepClicks, 0.5f, 12, 0.0f},
      {kHorizontalThreeStepClicks, 0.0f, 4, 1.0f / 3}, {kHorizontalThreeStepClicks, 2.0f / 3, 4, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style.steps << " steps, value " << c.value << ", y " << c.y);
    root.removeDeleteAllComponents();
    slider(c.style, c.value);
    click(4, c.y);
    EXPECT_FLOAT_EQ(value(), c.stepped);
    const Lines calls = takeCalls();
    // One begin, one write and one end: a click is a complete gesture with a single value in it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 21");
    EXPECT_EQ(calls.back(), "end 21");
  }
  // A drag, even one that changes nothing, is no click.
  root.removeDeleteAllComponents();
  slider(kThreeStepClicks, 0.0f);
  root.mousePressed(kLeft + 4, kTop + 30, kLButton);
  root.mouseDragged(kLeft + 4, kTop + 30);
  root.mouseReleased(kLeft + 4, kTop + 30);
  // The same press and release without the drag event would have stored 1, as in the first case
  // above.
  EXPECT_FLOAT_EQ(value(), 0.0f);
}

TEST_F(SliderTest, WritesOnlyValuesThatThePlugInDoesNotHoldAlready) {
  ASlider* same = slider(kContinuous, 0.5f);
  same->setValue(0.5f);
  EXPECT_TRUE(takeCalls().empty());
  same->setValue(0.25f);
  EXPECT_EQ(takeCalls(), Lines{"automated 21=0.25"});
  // (1 − 0.25) × 68 = 51: the cursor follows a value set in code without waiting for an echo.
  EXPECT_EQ(same->getCursorPosition(), 51);
  // Echoes move the cursor and write nothing back.
  gui.setParameter(kParam, 1.0f);
  EXPECT_EQ(same->getCursorPosition(), 0);
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(SliderTest, ShowsItsPopupOnlyForAParameterWithAName) {
  ASlider* named = slider(kContinuous, 0.5f);
  root.mousePressed(kLeft + 5, kTop + 5, kLButton);
  ASSERT_EQ(root.getWindow(), &named->getControlPopup());
  // The popup's top-left corner is the slider's bottom-right corner, 17 × 81 from its origin, and
  // it measures 192 × 30.
  EXPECT_EQ(named->getControlPopup().getRect(), CRect(kLeft + 17, kTop + 81, kLeft + 17 + 192, kTop + 81 + 30));
  root.mouseReleased(kLeft + 5, kTop + 5);
  EXPECT_EQ(root.getWindow(), nullptr);

  root.removeDeleteAllComponents();
  plugin.setParamName(kParam, "");
  slider(kContinuous, 0.5f);
  // The pointer rests on the slider while the clock runs and the root idles, and then it presses.
  // With an empty name neither leaves a window open.
  root.mouseMoved(kLeft + 5, kTop + 5);
  clock_.advance(1001);
  root.idle();
  root.mousePressed(kLeft + 5, kTop + 5, kLButton);
  EXPECT_EQ(root.getWindow(), nullptr);
}

TEST_F(SliderTest, APressWhileLearningOpensTheSetUpWindowAndWritesNothing) {
  slider(kThreeStepClicks, 0.0f);
  // Set after the slider exists, so the slider has to ask for the learning state at the press and
  // cannot keep an answer from its construction.
  instrument.learning = true;
  click(4, 30);
  EXPECT_EQ(instrument.learnLog, (Lines{"open 21", "learn 21"}));
  // Not even a begin or end line may appear, although this click would otherwise store 1.
  EXPECT_TRUE(takeCalls().empty());
}

}  // namespace a_slider_test
