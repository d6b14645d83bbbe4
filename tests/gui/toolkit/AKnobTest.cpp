/*
 * Drives one AKnob on a root panel with presses, drags, hovers and a clock moved by hand, and
 * checks the stored parameter, the frame shown and the begin, automated and end lines that reach
 * the host side. takeCalls() returns those lines and empties the record, so each check sees what
 * happened since the last one. The knob reads its AKnobStyle through a pointer while it runs,
 * which is why many tests change the style after the knob is made. Loops empty the root panel
 * before they build the next knob.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AControlPopup.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/AKnobStyle.h"
#include "tests/gui/toolkit/WidgetFixture.h"
#include "tools/support/TestWindow.h"

namespace a_knob_test {

using Lines = std::vector<std::string>;

// Appears as the 7 in the expected call lines.
constexpr int kParam = 7;
constexpr int kLeft = 100;
constexpr int kTop = 100;

class KnobTest : public WidgetFixture {
 protected:
  // A knob of the given frame count and size at (kLeft, kTop), showing kParam at `value`; its style
  // is set up by `setUp` before the knob is made.
  AKnob* knob(int frames, float value = 0.0f, int width = 47, int height = 38,
              const std::function<void(AKnobStyle&)>& setUp = {}) {
    // Replacing `style` deletes the previous one, which a knob made earlier would still point to.
    // Tests that call knob() again therefore empty the root first.
    style = std::make_unique<AKnobStyle>(strip(3001, width, height, frames), width, height, frames, true, nullptr);
    if (setUp) setUp(*style);
    plugin.setParameter(kParam, value);
    auto* made = new AKnob(style.get(), &instrument, kParam, true);
    made->setLocation(kLeft, kTop);
    root.addComponent(made);
    // Drops what the set-up itself recorded, so a test starts with an empty record.
    takeCalls();
    return made;
  }
  // A press and a release at (x, y) of the knob, with the buttons of the press.
  void click(int x, int y, int buttons = kLButton) {
    root.mousePressed(kLeft + x, kTop + y, buttons);
    root.mouseReleased(kLeft + x, kTop + y);
  }
  float value() { return plugin.storedValue(kParam); }

  std::unique_ptr<AKnobStyle> style;
};

TEST_F(KnobTest, ShowsTheFrameOfItsValueOnItsFilmStrip) {
  struct Case {
    int frames;
    bool reverse;
    float value;
    int frame;
  };
  // The frame is value × frames, cut to a whole number and kept within 0 and frames - 1: 0.5 × 31
  // = 15.5 gives 15, 1.0 × 31 gives 30 rather than 31, and 0.49 × 2 = 0.98 gives 0. Values outside
  // 0 to 1 end at the first or last frame.
  const Case cases[] = {
      {31, false, 0.5f, 15}, {31, false, 1.0f, 30}, {31, false, 1.7f, 30}, {31, false, -0.2f, 0},
      {31, false, 0.0f, 0},  {64, false, 0.999f, 63}, {64, true, 0.25f, 16}, {2, false, 0.49f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, value " << c.value << (c.reverse ? ", reversed" : ""));
    root.removeDeleteAllComponents();
    AKnob* shown = knob(c.frames, c.value);
    style->reverseFrames = c.reverse;
    EXPECT_EQ(shown->getFrameIndex(), c.frame);
    // Reversing leaves getFrameIndex() alone and changes just the row that is drawn: frame 16 of
    // 64 is taken from row 64 - 1 - 16 = 47.
    const int row = c.reverse ? c.frames - 1 - c.frame : c.frame;
    EXPECT_EQ(frameOfColour(paintedPixel(kLeft + 23, kTop + 19)), row);
  }
}

TEST_F(KnobTest, LinearDragsCoverTheRangeIn128PixelsOr2000WithTheRightButtonOrShift) {
  struct Case {
    int buttons;
    int moved;  // downwards
    float value;
  };
  // Upwards raises the value. 64 pixels are 64 / 128 = 0.5, so 0.25 becomes 0.75; in the fine mode
  // they are 64 / 2000 = 0.032, which gives 0.282. A move of 200 would pass 1 and stops there, and
  // 64 downwards would give -0.25 and stops at 0.
  const Case cases[] = {
      {kLButton, -64, 0.75f},          {kLButton | kShift, -64, 0.282f}, {kRButton, -64, 0.282f},
      {kLButton, -200, 1.0f},          {kLButton, 64, 0.0f},             {kLButton, 32, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", moved " << c.moved);
    root.removeDeleteAllComponents();
    AKnob* dragged = knob(64, 0.25f);
    root.mousePressed(kLeft + 5, kTop + 5, c.buttons);
    // The way is covered in two moves, so a drag that counted its whole distance anew on each move
    // would end at the wrong value.
    root.mouseDragged(kLeft + 5, kTop + 5 + c.moved / 2);
    root.mouseDragged(kLeft + 5, kTop + 5 + c.moved);
    root.mouseReleased(kLeft + 5, kTop + 5 + c.moved);
    EXPECT_FLOAT_EQ(value(), c.value);
    EXPECT_EQ(dragged->getFrameIndex(), std::min(static_cast<int>(c.value * 64), 63));
    // One edit: a begin, the writes of the drag, an end.
    const Lines calls = takeCalls();
    // Three is the least an edit with a write can have, and front() and back() below need a list
    // that isn't empty.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 7");
    EXPECT_EQ(calls.back(), "end 7");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin 7"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end 7"), 1);
  }
}

TEST_F(KnobTest, CircularPressesTakeThePointersAngleAndNeverJumpAcrossTheGap) {
  instrument.knobMode = 0;
  // Around the centre (23, 19) of a 47 × 38 knob, one press after the other from 0.5.
  struct Step {
    int dx;
    int dy;
    float value;
  };
  // Straight up is the middle of the travel and a quarter turn is worth about 0.3, so left gives
  // 0.2 and right 0.8. The centre has no angle: the last press leaves the value of the one before
  // it, which is why the steps share one knob.
  const Step steps[] = {{0, -10, 0.5003f}, {-10, 0, 0.2002f}, {10, 0, 0.8005f}, {0, 0, 0.8005f}};
  knob(64, 0.5f);
  for (const Step& s : steps) {
    click(23 + s.dx, 19 + s.dy);
    EXPECT_FLOAT_EQ(rounded(value()), s.value) << s.dx << "," << s.dy;
  }

  // Near the ends of the travel, straight below the centre.
  struct Guard {
    float current;
    int dx;
    bool endless;
    float value;
  };
  // With dy = 10 the press is just beside the gap. At 0.95 a press left of it means 0.0, a jump
  // over the gap that is refused unless the knob is endless; at 0.05 a press right of it means 1.0
  // and is refused likewise.
  const Guard guards[] = {
      {0.95f, 1, false, 1.0f},  // right of below: the end of the travel
      {0.95f, -1, false, 0.95f},  // left of below: the start, out of reach from the end
      {0.95f, -1, true, 0.0f},
      {0.05f, 1, false, 0.05f},
      {0.05f, -1, false, 0.0f},
  };
  for (const Guard& g : guards) {
    SCOPED_TRACE(testing::Message() << g.current << " at dx " << g.dx << (g.endless ? ", endless" : ""));
    root.removeDeleteAllComponents();
    knob(64, g.current);
    style->endless = g.endless;
    click(23 + g.dx, 19 + 10);
    EXPECT_FLOAT_EQ(value(), g.value);
  }
}

TEST_F(KnobTest, AltInvertsTheKnobModeAndAStyleMayForbidCircularDrags) {
  struct Case {
    int knobMode;
    int buttons;
    bool circularAllowed;
    bool jumps;
  };
  // Mode 0 is circular and mode 2 is not; Alt swaps the two. A style that forbids circular drags
  // wins over mode 0.
  const Case cases[] = {
      {0, kLButton, true, true},         {0, kLButton | kAlt, true, false}, {2, kLButton, true, false},
      {2, kLButton | kAlt, true, true},  {0, kLButton, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.knobMode << ", buttons " << c.buttons);
    root.removeDeleteAllComponents();
    instrument.knobMode = c.knobMode;
    knob(64, 0.5f, 47, 38, [&](AKnobStyle& s) { s.circularAllowed = c.circularAllowed; });
    // Left of the centre: a circular press jumps to 0.2.
    click(13, 19, c.buttons);
    // A linear press alone writes nothing, so the value is still exactly 0.5 and can be compared
    // without a tolerance.
    EXPECT_EQ(value() != 0.5f, c.jumps) << value();
  }
}

TEST_F(KnobTest, AClickStepsAStepOnClickKnobByOneFrameAndADragSuppressesIt) {
  // With two frames a step is 1 / 2, so the first click goes from 0 to 0.5, which is frame 1, and
  // the second wraps round to 0.
  AKnob* stepper = knob(2, 0.0f, 16, 24);
  style->stepOnClick = true;
  click(8, 12);
  EXPECT_FLOAT_EQ(value(), 0.5f);
  EXPECT_EQ(takeCalls(), (Lines{"begin 7", "automated 7=0.5", "end 7"}));
  click(8, 12);
  EXPECT_FLOAT_EQ(value(), 0.0f);
  EXPECT_EQ(stepper->getFrameIndex(), 0);

  root.mousePressed(kLeft + 8, kTop + 12, kLButton);
  // The drag covers no distance at all, and still the release no longer counts as a click.
  root.mouseDragged(kLeft + 8, kTop + 12);
  root.mouseReleased(kLeft + 8, kTop + 12);
  EXPECT_FLOAT_EQ(value(), 0.0f);
}

TEST_F(KnobTest, ADoubleClickResetsTheValueAndNeverStepsTheKnob) {
  knob(64, 0.9f);
  style->doubleClickTime = 300;
  style->defaultValue = 0.25f;
  style->stepOnClick = true;
  // stepOnClick is set as well, yet this single click leaves the value at 0.9.
  click(5, 5);
  EXPECT_FLOAT_EQ(value(), 0.9f);
  clock_.advance(299);
  click(5, 5);
  EXPECT_FLOAT_EQ(value(), 0.25f);
  // The first click is an empty edit. The second one puts the reset into an edit of its own and
  // then adds the empty pair of its press and release.
  EXPECT_EQ(takeCalls(), (Lines{"begin 7", "end 7", "begin 7", "automated 7=0.25", "end 7", "begin 7", "end 7"}));
  // Too late for a double click.
  clock_.advance(300);
  // The limit itself is outside: 299 ms after a click made a double click, 300 ms do not.
  click(5, 5);
  EXPECT_EQ(takeCalls(), (Lines{"begin 7", "end 7"}));
}

TEST_F(KnobTest, ASpringBackKnobGlidesBackToTheMiddleWithPlainWrites) {
  knob(64, 1.0f, 46, 39, [](AKnobStyle& s) { s.springBack = true; });
  // The click closes its edit at once; the glide starts afterwards and its writes have no begin or
  // end around them.
  click(5, 5);
  EXPECT_EQ(takeCalls(), (Lines{"begin 7", "end 7"}));
  clock_.advance(100);
  root.idle();
  EXPECT_FLOAT_EQ(value(), 0.75f);
  // The glide lasts 200 ms in a straight line from 1.0 to 0.5: at 100 ms it is at 0.75 and at 199
  // ms at 1 - 0.5 × 199 / 200 = 0.5025.
  clock_.advance(99);
  root.idle();
  clock_.advance(1);
  root.idle();
  EXPECT_EQ(value(), 0.5f);
  clock_.advance(10);
  root.idle();
  clock_.advance(10);
  root.idle();
  EXPECT_EQ(value(), 0.5f);
  // Five idles but four writes: the one at 200 ms writes 0.5, the one at 210 ms writes it once
  // more and ends the glide, and the one at 220 ms is silent.
  EXPECT_EQ(takeCalls(), (Lines{"automated 7=0.75", "automated 7=0.5025", "automated 7=0.5", "automated 7=0.5"}));

  // A new press stops a glide.
  plugin.setParameter(kParam, 1.0f);
  click(5, 5);
  clock_.advance(50);
  root.idle();
  EXPECT_FLOAT_EQ(value(), 0.875f);
  // Stops at 1 - 0.5 × 50 / 200 = 0.875. The button stays down, so no new glide starts during the
  // idle below.
  root.mousePressed(kLeft + 5, kTop + 5, kLButton);
  clock_.advance(100);
  root.idle();
  EXPECT_FLOAT_EQ(value(), 0.875f);
}

TEST_F(KnobTest, APressWhileLearningOpensTheSetUpWindowAndWritesNothing) {
  knob(2, 0.0f, 16, 24);
  style->stepOnClick = true;
  instrument.learning = true;
  click(8, 12);
  // The window opens before the parameter is learned, and the click leaves no begin or end behind.
  EXPECT_EQ(instrument.learnLog, (Lines{"open 7", "learn 7"}));
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_FLOAT_EQ(value(), 0.0f);

  // A knob that is not assignable is edited as usual.
  root.removeDeleteAllComponents();
  // The instrument is still learning; the last argument is what makes this knob differ from the
  // one above.
  auto* plainKnob = new AKnob(style.get(), &instrument, kParam, false);
  plainKnob->setLocation(kLeft, kTop);
  root.addComponent(plainKnob);
  click(8, 12);
  EXPECT_FLOAT_EQ(value(), 0.5f);
}

TEST_F(KnobTest, TheValuePopupShowsAfterAHoverOfASecondOrAtOnceWhileDragging) {
  AKnob* hovered = knob(64, 0.5f);
  root.mouseMoved(kLeft + 5, kTop + 5);
  // Exactly 1000 ms is not yet enough; the popup needs one more.
  clock_.advance(1000);
  root.idle();
  EXPECT_EQ(root.getWindow(), nullptr);
  clock_.advance(1);
  root.idle();
  ASSERT_EQ(root.getWindow(), &hovered->getControlPopup());
  // Right of and below the knob.
  EXPECT_EQ(hovered->getControlPopup().getRect(), CRect(kLeft + 47, kTop + 38, kLeft + 47 + 192, kTop + 38 + 30));
  root.mouseMoved(kLeft - 20, kTop - 20);
  EXPECT_EQ(root.getWindow(), nullptr);

  // No idle is needed here: the press shows the popup and the release takes it away.
  root.mousePressed(kLeft + 5, kTop + 5, kLButton);
  EXPECT_EQ(root.getWindow(), &hovered->getControlPopup());
  root.mouseReleased(kLeft + 5, kTop + 5);
  EXPECT_EQ(root.getWindow(), nullptr);

  // Past x 500 and y 400 it goes left of and above the knob.
  hovered->setLocation(600, 450);
  hovered->showControlPopup();
  // Now the popup's bottom right corner meets the knob's top left one: 600 - 192 = 408 and 450 -
  // 30 = 420.
  EXPECT_EQ(hovered->getControlPopup().getRect(), CRect(600 - 192, 450 - 30, 600, 450));

  // A window that cannot auto-hide keeps its place.
  hovered->hideControlPopup();
  TestWindow editor("editor", {0, 0, 300, 200}, kBlueCColor, false);
  root.showWindow(&editor);
  hovered->showControlPopup();
  EXPECT_EQ(root.getWindow(), &editor);
  root.hideWindow(&editor);
}

TEST_F(KnobTest, EchoesMoveTheKnobAndTheNewParameterAfterAChangeOfId) {
  AKnob* follower = knob(64, 0.0f);
  // Marked up to date by hand, so that the cleared flag below can only come from the echo.
  follower->setUpToDate(true);
  gui.setParameter(kParam, 0.5f);
  EXPECT_EQ(follower->getFrameIndex(), 32);
  EXPECT_FALSE(follower->isUpToDate());
  // An echo moves the knob but is not written back to the host side.
  EXPECT_TRUE(takeCalls().empty());
  // The popup is painted again on every echo it hears, whichever id.
  follower->getControlPopup().setUpToDate(true);
  gui.setParameter(kParam, 0.5f);
  EXPECT_FALSE(follower->getControlPopup().isUpToDate());

  // The popup takes on the new id together with the knob. An echo for 7 then leaves the frame at
  // 32, while one for 9 moves it to 63.
  follower->changeParameterId(9);
  gui.setParameter(kParam, 1.0f);
  EXPECT_EQ(follower->getFrameIndex(), 32);
  gui.setParameter(9, 1.0f);
  EXPECT_EQ(follower->getFrameIndex(), 63);
  EXPECT_EQ(follower->getControlPopup().getParameterId(), 9);

  // A deleted knob leaves the registry.
  root.removeDeleteAllComponents();
  // Has no expectation: a knob still registered here would be called after its deletion.
  gui.setParameter(9, 0.0f);
}

TEST_F(KnobTest, HighlightsStrokeAColouredFrameAroundTheKnob) {
  AKnob* lit = knob(64, 0.0f);
  // Taken before a highlight is set, as the colour to expect when no frame is stroked.
  const CColor strip0 = paintedPixel(kLeft, kTop);
  struct Case {
    float highlight;
    CColor colour;
  };
  const Case cases[] = {{0.0f, kRedCColor},  {1.0f, kYellowCColor}, {2.5f, kGreenCColor},
                        {3.0f, kBlueCColor}, {4.0f, strip0},        {-1.0f, strip0}};
  for (const Case& c : cases) {
    lit->setHighlight(c.highlight);
    // The number is cut to a whole one, so 2.5 acts as 2. Values without a colour, 4 and -1, are
    // kept as they are and stroke nothing.
    EXPECT_EQ(lit->getHighlight(), static_cast<int>(c.highlight));
    EXPECT_TRUE(paintedPixel(kLeft, kTop).sameRgb(c.colour)) << c.highlight;
    EXPECT_TRUE(paintedPixel(kLeft + 46, kTop + 37).sameRgb(c.colour)) << c.highlight;
  }
  // Taking the frame away repaints the panel, so that the old frame goes.
  lit->setHighlight(2.0f);
  root.setUpToDate(true);
  lit->setHighlight(-1.0f);
  EXPECT_FALSE(root.isUpToDate());
}

TEST_F(KnobTest, AnOverlayShowsAsAHalfTransparentShadowUnderTheStrip) {
  // Built by hand because knob() passes no overlay. The white picture is 80 high, two frames of 40
  // like the strip.
  style = std::make_unique<AKnobStyle>(strip(3001, 40, 40, 2, true), 40, 40, 2, true,
                                       plain(3010, 40, 80, juce::Colours::white));
  auto* shaded = new AKnob(style.get(), &instrument, kParam, true);
  shaded->setLocation(kLeft, kTop);
  root.addComponent(shaded);
  // In the strip's green hole: white half covered by the panel's background.
  const CColor shadow = paintedPixel(kLeft + 20, kTop + 20);
  // Half white over a background of 40 gives about 147. Red and blue are compared because the hole
  // is green: if it were painted as it is, both would be far lower.
  EXPECT_NEAR(shadow.red, (255 + 40) / 2, 2);
  EXPECT_NEAR(shadow.blue, (255 + 40) / 2, 2);
  // Elsewhere the strip itself.
  EXPECT_EQ(frameOfColour(paintedPixel(kLeft + 2, kTop + 2)), 0);
}

}  // namespace a_knob_test
