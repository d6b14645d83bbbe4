/*
 * Plays the host for an AFrame: mouse, wheel and idle calls go in, and the outcome is read from
 * the scroll offset, from the lines that TestComponents append to one shared log, and from pixels
 * of the editor's surface. A window point becomes a panel point by taking off the strip and adding
 * the scroll offset, and the coordinates in the expected logs follow from that sum. A gesture runs
 * press, drag, release; what its drags do depends on whether a component took the press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/Surface.h"
#include "tests/support/KitFixture.h"
#include "tools/support/TestComponent.h"
#include "tools/support/TestWindow.h"

namespace a_frame_test {

using Log = std::vector<std::string>;

// The editor's layout: a 920 × 527 window, a 27-pixel strip, below it the frame over a 920 × 1093
// root panel, so 500 rows of it are visible and the scroll offset goes up to 593.
constexpr int kStrip = 27;
constexpr int kLowestOffset = 1093 - 500;

// TearDown releases the editor alone. The frame, the root and the added components are left to
// their holders, so a test must not delete them itself.
class FrameTest : public KitFixture {
 protected:
  void SetUp() override {
    editor = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
    // The top edge is at kStrip, which makes the frame 527 - 27 = 500 rows high. Tests still pass
    // window coordinates, strip included.
    frame = new AFrame(CRect(0, kStrip, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), editor, nullptr, nullptr);
    editor->addView(frame);
    root = new APanel(nullptr, nullptr);
    root->setBounds(0, 0, 920, 1093);
    frame->setContentPanel(root);
    frame->enableScroll(true);
  }
  void TearDown() override { editor->forget(); }

  // With the default `takes` a component refuses a press. All of them write to the same log, so
  // the order of events between two components can be checked as well.
  TestComponent* add(const std::string& name, CRect rect, TestComponent::Takes takes = {}, CColor color = kRedCColor) {
    auto* component = new TestComponent(name, rect, color, takes);
    component->setLog(&log);
    root->addComponent(component);
    return component;
  }
  void press(int x, int y, long buttons = kLButton) {
    CPoint where(x, y);
    editor->onMouseDown(where, buttons);
  }
  void drag(int x, int y, long buttons = kLButton) {
    CPoint where(x, y);
    editor->onMouseMoved(where, buttons);
  }
  void release(int x, int y) {
    CPoint where(x, y);
    editor->onMouseUp(where, kLButton);
  }
  // The host's idle: the frame idles its panels and the kit draws what is dirty.
  void idle() {
    // The frame idles before the editor, so that what its idle changes can still be drawn in the
    // same round.
    CPoint mouse;
    editor->getCurrentMouseLocation(mouse);
    frame->idle(mouse.x, mouse.y);
    editor->idle();
  }
  CColor pixel(int x, int y) const { return editor->getSurface().pixel(x, y); }

  CFrame* editor = nullptr;
  AFrame* frame = nullptr;
  APanel* root = nullptr;
  Log log;
};

// The offset grows by as much as the pointer rises: 300 - 200 = 100, and back at 250 it is 50.
TEST_F(FrameTest, DraggingTheBackgroundScrollsLikePaperWithinThePanel) {
  press(400, 300);
  drag(400, 200);
  EXPECT_EQ(frame->getScrollOffset(), 100);
  drag(400, 250);
  EXPECT_EQ(frame->getScrollOffset(), 50);
  // Asks for an offset of 2000, which is cut to 593; the next drag asks for 300 - 900 = -600,
  // which is cut to 0.
  drag(400, 300 - 2000);
  EXPECT_EQ(frame->getScrollOffset(), kLowestOffset);
  drag(400, 900);
  EXPECT_EQ(frame->getScrollOffset(), 0);
  release(400, 900);
}

struct WheelCase {
  int from;
  float distance;
  int to;
};

TEST_F(FrameTest, TheWheelScrollsThirtyPixelsPerUnitAndNeverReachesTheComponents) {
  TestComponent::Takes all{true, true, true, true};
  add("everywhere", {0, 0, 920, 1093}, all);
  // The offset loses distance × 30, with the step cut towards zero before it is applied: 0.45
  // gives 13.5, hence 13, so 100 goes to 87 one way and 113 the other. Rounding the result instead
  // would break one of the two. 580 + 30 and 10 - 30 stop at the ends of the range.
  const WheelCase cases[] = {
      {100, -1.0f, 130}, {130, 0.5f, 115}, {100, 0.45f, 87}, {100, -0.45f, 113}, {10, 1.0f, 0}, {580, -1.0f, kLowestOffset}, {0, 0.01f, 0},
  };
  for (const WheelCase& c : cases) {
    frame->setScrollOffset(c.from);
    // The wheel counts as taken even when the offset stays where it was, as in the last case.
    EXPECT_TRUE(editor->onWheel(CPoint(400, 300), c.distance, 0));
    EXPECT_EQ(frame->getScrollOffset(), c.to) << c.from << " " << c.distance;
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(FrameTest, ADragThatTheComponentTookNeverScrolls) {
  TestComponent::Takes pressOnly;
  pressOnly.presses = true;
  add("knob", {300, 200, 500, 400}, pressOnly);
  // Row 300 is panel row 273, which is 73 below the knob's top at 200. The later drags land at 173
  // and 73, above the knob, hence -27 and -127.
  press(400, 300);
  drag(400, 200);
  drag(400, 100);
  release(400, 100);
  EXPECT_EQ(frame->getScrollOffset(), 0);
  EXPECT_EQ(log, (Log{"knob focus+", "knob pressed 100,73 2", "knob dragged 100,-27", "knob dragged 100,-127",
                      "knob released 100,-127"}));
}

TEST_F(FrameTest, ADragIsForwardedOnlyWhileTheButtonsOfThePressAreHeld) {
  add("label", {0, 0, 100, 100});
  press(400, 300);
  drag(400, 250, kLButton | kShift);
  EXPECT_EQ(frame->getScrollOffset(), 0);
  // Gives 300 - 240 = 60, measured from the press. Had the ignored drag to 250 moved the reference
  // point, this would be 10.
  drag(400, 240);
  EXPECT_EQ(frame->getScrollOffset(), 60);
  release(400, 240);
}

TEST_F(FrameTest, PointsReachThePanelBelowTheStripAndDownByTheScrollOffset) {
  TestComponent::Takes takes;
  takes.presses = true;
  takes.hover = true;
  add("low", {0, 600, 100, 700}, takes);
  frame->setScrollOffset(593);
  // Window row 37 is frame row 10, panel row 10 + 593 = 603, and so row 3 of the component at 600.
  press(10, kStrip + 10);
  release(10, kStrip + 10);
  EXPECT_EQ(log, (Log{"low focus+", "low pressed 10,3 2", "low released 10,3"}));

  // Hover comes from idle, once per new position and never while a button is held.
  log.clear();
  frame->idle(20, kStrip + 20);
  frame->idle(20, kStrip + 20);
  // No second "focus+" is expected in the log, since the component kept the focus after the first
  // release.
  press(30, kStrip + 30);
  frame->idle(40, kStrip + 40);
  EXPECT_EQ(log, (Log{"low moved 20,13", "low pressed 30,23 2"}));
}

// The hover follows the panel point under the mouse: a mouse over the strip or out of the window
// hovers nothing, and a scroll under a mouse at rest moves the hover to what is now under it.
TEST_F(FrameTest, TheHoverLeavesWithTheMouseAndFollowsAScrollUnderAMouseAtRest) {
  TestComponent::Takes takes;
  takes.hover = true;
  add("upper", {0, 40, 100, 140}, takes);
  add("lower", {0, 140, 100, 240}, takes);
  // The steps build on each other: each starts with the hover the one before it left, so they
  // can't be reordered. At scroll 30 the mouse is on panel row 20 + 30 = 50, row 10 of "upper"; at
  // scroll 130 it is on row 150, row 10 of "lower". The new component hears of the move before the
  // old one hears of the exit.
  const struct {
    const char* name;
    CPoint mouse;
    int scroll;
    Log expected;
  } steps[] = {
      {"over upper", {20, kStrip + 20}, 30, {"upper moved 20,10"}},
      {"at rest", {20, kStrip + 20}, 30, {}},
      {"scrolled under the mouse", {20, kStrip + 20}, 130, {"lower moved 20,10", "upper exited"}},
      {"over the strip", {20, 10}, 130, {"lower exited"}},
      {"back", {20, kStrip + 20}, 130, {"lower moved 20,10"}},
      {"out of the window", CFrame::kNowhere, 130, {"lower exited"}},
      {"still out", CFrame::kNowhere, 130, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    log.clear();
    frame->setScrollOffset(step.scroll);
    frame->idle(step.mouse.x, step.mouse.y);
    EXPECT_EQ(log, step.expected);
  }
}

TEST_F(FrameTest, WithoutAPanelPressesAskForNoMoreEventsAndTheWheelIsNotTaken) {
  // This frame is not added to the editor, so TearDown won't release it and the test has to forget
  // it at the end.
  auto* bare = new AFrame(CRect(0, kStrip, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), nullptr, nullptr, nullptr);
  CPoint where(10, 50);
  EXPECT_EQ(bare->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_FALSE(bare->onWheel(where, 1.0f, 0));
  VstKeyCode key{'a', 0, 0};
  EXPECT_FALSE(bare->keyDown(key));
  bare->forget();
}

TEST_F(FrameTest, TheVisibleBandOfThePanelReachesTheScreen) {
  add("top", {0, 0, 920, 100}, {}, kBlueCColor);
  add("bottom", {0, 1000, 920, 1093}, {}, kGreenCColor);
  idle();
  idle();
  EXPECT_EQ(pixel(5, kStrip + 5), kBlueCColor);
  EXPECT_EQ(pixel(5, kStrip + 150), kBlackCColor);
  EXPECT_EQ(pixel(5, 10), kBlackCColor);  // the strip is not the frame's

  frame->setScrollOffset(kLowestOffset);
  idle();
  // Panel row 1000 shows at window row 27 + 1000 - 593 = 434, so row 433 still belongs to the bare
  // panel above the green component. Row 526 is the panel's last row, 1092.
  EXPECT_EQ(pixel(5, kStrip + 1000 - kLowestOffset), kGreenCColor);
  EXPECT_EQ(pixel(5, kStrip + 1000 - kLowestOffset - 1), kBlackCColor);
  EXPECT_EQ(pixel(5, 526), kGreenCColor);
}

TEST_F(FrameTest, AfterCloseTheNextDrawPaintsEverythingAgain) {
  auto* a = add("a", {0, 0, 100, 100});
  auto* b = add("b", {0, 200, 100, 300});
  // Lets the first paints run out, so that the counts stand still before close() and a later rise
  // by one means exactly one new paint.
  for (int i = 0; i < 4; ++i) idle();
  const int paintsA = a->paintCount();
  const int paintsB = b->paintCount();
  idle();
  EXPECT_EQ(a->paintCount(), paintsA);

  frame->close();
  frame->setDirty(true);
  root->setVisible(true);
  idle();
  EXPECT_EQ(a->paintCount(), paintsA + 1);
  EXPECT_EQ(b->paintCount(), paintsB + 1);
}

TEST_F(FrameTest, DraggingNearTheEdgesScrollsWhileAutoScrollIsOn) {
  TestComponent::Takes takes{true, true, false, false};
  // The component covers the whole panel and takes the press, so the scrolling below can't come
  // from dragging the background.
  add("jack", {0, 0, 920, 1093}, takes);
  root->setAutoScroll(true);
  frame->setScrollOffset(300);
  press(400, 300);
  drag(400, 510);  // 17 pixels above the bottom edge
  // Two drags near the edge add 20, although the pointer moved by one row between them: the step
  // is 10 per drag, not the distance moved. Row 19 is above the frame and takes 10 off again.
  drag(400, 511);
  EXPECT_EQ(frame->getScrollOffset(), 320);
  drag(400, 19);
  EXPECT_EQ(frame->getScrollOffset(), 310);
  drag(400, 300);
  EXPECT_EQ(frame->getScrollOffset(), 310);
  root->setAutoScroll(false);
  drag(400, 5);
  EXPECT_EQ(frame->getScrollOffset(), 310);
  release(400, 5);
}

struct PlacementCase {
  int scroll;
  CRect asked;
  CRect placed;
};

TEST_F(FrameTest, WindowsAreKeptInsideTheVisibleView) {
  // The window keeps its size and is only shifted. In the first case the bottom goes to 527 - 30 =
  // 497 and the top follows to 467; in the fourth the right edge 1042 is 122 too far, so left goes
  // from 850 to 728.
  const PlacementCase cases[] = {
      // Below the view: the bottom edge lands 30 pixels above the view's bottom (527 + scroll).
      {0, {100, 700, 292, 730}, {100, 467, 292, 497}},
      {200, {100, 900, 292, 930}, {100, 667, 292, 697}},
      // Above the view: moved down to its top (27 + scroll); past the right edge: moved left.
      {200, {100, 50, 292, 80}, {100, 227, 292, 257}},
      {0, {850, 100, 1042, 130}, {728, 100, 920, 130}},
      {0, {-20, 100, 172, 130}, {0, 100, 192, 130}},
  };
  for (const PlacementCase& c : cases) {
    frame->setScrollOffset(c.scroll);
    TestWindow window("w", c.asked, kBlueCColor, true);
    ASSERT_TRUE(root->showWindow(&window));
    EXPECT_EQ(window.getRect(), c.placed) << c.scroll << " " << c.asked.top;
    root->hideWindow(&window);
  }
}

TEST_F(FrameTest, AMenuOpensAtTheControlThatAskedForItWhateverTheScroll) {
  TestComponent::Takes takes;
  takes.presses = true;
  auto* chooser = add("chooser", {100, 650, 300, 700}, takes);
  chooser->onPress = [](TestComponent& self, int x, int y, int) {
    const CPoint at(self.getAbsolutePosX(false) + x, self.getAbsolutePosY(false) + y);
    // The frame lets go of the last menu; it owns the new one until it is hidden.
    self.getFrame()->hideMenu(true);
    auto* menu = new COptionMenu(CRect(at, 0, 0), nullptr, 0);
    menu->addEntry("First");
    self.getFrame()->showMenu(menu);
  };
  for (int scroll : {593, 300}) {
    frame->setScrollOffset(scroll);
    // Has to come before the press, because the menu is opened from within onPress.
    ui_.answerMenuCancel();
    // Panel row 660 lies 10 below the chooser's top. It shows at window row 94 for scroll 593 and
    // at 387 for scroll 300, and the menu must open at that same point.
    const CPoint at(150, kStrip + 660 - scroll);
    press(at.x, at.y);
    ASSERT_NE(ui_.lastMenu(), nullptr);
    EXPECT_EQ(ui_.lastMenu()->menu.target.getTopLeft(), at) << scroll;
  }
}

}  // namespace a_frame_test
