/*
 * Drives a 100 by 100 frame through its mouse, wheel, key and idle calls, and judges it by two
 * records: the log each probe view keeps of the events it got, and the pixels of the frame's
 * surface. Input acts at once, so logs are compared right after it, whereas drawing waits for an
 * idle, so a pixel check needs frame->idle() first. Time stands still until a test advances
 * clock_, which makes the tooltip delay exact. Message boxes and button states come from ui_,
 * scripted before the press that needs them.
 */
#include "platform/gui/CFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/gui/CTooltipSupport.h"
#include "tests/platform/gui/KitViews.h"
#include "tests/support/KitFixture.h"

namespace c_frame_test {

using Log = std::vector<std::string>;

class CFrameTest : public KitFixture {
 protected:
  CFrameTest() : frame(new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr)) {}
  // The frame is given up with forget() rather than delete. The tests leave the views they added
  // to it, so they rely on the frame to release them.
  ~CFrameTest() override { frame->forget(); }

  // The returned pointer is borrowed: it may be used only as long as the view stays in the frame.
  ProbeView* add(const CRect& size, CMouseEventResult answer, CColor colour = kRedCColor) {
    auto* view = new ProbeView(size, answer, colour);
    frame->addView(view);
    return view;
  }
  void down(int x, int y, long buttons = kLButton) {
    CPoint p(x, y);
    frame->onMouseDown(p, buttons);
  }
  void moved(int x, int y, long buttons) {
    CPoint p(x, y);
    frame->onMouseMoved(p, buttons);
  }
  void up(int x, int y) {
    CPoint p(x, y);
    frame->onMouseUp(p, kLButton);
  }
  // Reads the surface as the last drawing left it; nothing is drawn by asking.
  CColor at(int x, int y) const { return frame->getSurface().pixel(x, y); }

  CFrame* frame;
};

TEST_F(CFrameTest, TheViewThatTakesAPressKeepsTheMouseUntilTheRelease) {
  ProbeView* a = add({10, 10, 40, 40}, kMouseEventHandled);
  ProbeView* b = add({50, 10, 90, 40}, kMouseEventHandled);
  // The press at (20, 20) makes a the holder of the mouse. The move to (70, 20) lies inside b and
  // the one to (95, 99) in neither view, yet both reach a as drags. After the release, the same
  // point with no button down is a hover for b.
  down(20, 20);
  moved(70, 20, kLButton);
  moved(95, 99, kLButton);
  up(70, 20);
  moved(70, 20, 0);
  EXPECT_EQ(a->log, (Log{"down 20,20", "drag 70,20", "drag 95,99", "up 70,20"}));
  EXPECT_EQ(b->log, (Log{"hover 70,20"}));

  // Inside a container the view gets the container's coordinates.
  auto* container = new CViewContainer(CRect(0, 50, 100, 100), frame);
  frame->addView(container);
  auto* inner = new ProbeView({10, 0, 40, 30}, kMouseEventHandled);
  container->addView(inner);
  // The container starts at (0, 50), so (20, 60) arrives as (20, 10) and (95, 99) as (95, 49). The
  // inner view's own left edge at 10 is not subtracted, and a release above the container gives a
  // negative y.
  down(20, 60);
  moved(95, 99, kLButton);
  up(0, 0);
  EXPECT_EQ(inner->log, (Log{"down 20,10", "drag 95,49", "up 0,-50"}));
}

TEST_F(CFrameTest, PressesFallThroughAndMayAskForNoFurtherEvents) {
  ProbeView* lower = add({10, 10, 60, 60}, kMouseEventHandled);
  ProbeView* upper = add({30, 30, 80, 80}, kMouseEventNotHandled);
  ProbeView* oneShot = add({85, 85, 95, 95}, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  // (40, 40) lies in both views. The upper one, added later, is asked first and declines, so the
  // lower one takes the press and is the only one to get the release.
  down(40, 40);
  up(40, 40);
  EXPECT_EQ(upper->log, (Log{"down 40,40"}));
  EXPECT_EQ(lower->log, (Log{"down 40,40", "up 40,40"}));
  // This answer accepts the press without holding the mouse: the move and the release that follow
  // must not be logged, even though both are inside the view.
  down(90, 90);
  moved(91, 91, kLButton);
  up(91, 91);
  EXPECT_EQ(oneShot->log, (Log{"down 90,90"}));
}

TEST_F(CFrameTest, AViewTakenOutWhileItHoldsTheMouseIsLetGo) {
  ProbeView* a = add({10, 10, 40, 40}, kMouseEventHandled);
  down(20, 20);
  frame->removeView(a);  // deletes it once the frame lets go
  // The pointer a is dead from here on, so no log can be checked. The move and release only have
  // to pass without reaching the deleted view.
  moved(30, 30, kLButton);
  up(30, 30);
  EXPECT_EQ(frame->getNbViews(), 0);
}

TEST_F(CFrameTest, AReleaseSwallowedByAModalLoopIsDeliveredAfterIt) {
  ProbeView* a = add({10, 10, 40, 40}, kMouseEventHandled);
  // The box runs inside the view's press handler, so frame->onMouseDown has not returned while it
  // is shown.
  a->onDown = [this] { ui_.showMessage(UiService::Icon::Info, "Busy", "while pressed"); };
  // The button goes up while the box is shown: the view gets its release once the box is gone.
  ui_.setMouseButtonsDown(true);
  ui_.setWhileShown([this] { ui_.setMouseButtonsDown(false); });
  // Both events are logged by the time this returns, the release at the place of the press. The
  // later up(25, 25) finds no holder and adds nothing.
  down(20, 20);
  EXPECT_EQ(a->log, (Log{"down 20,20", "up 20,20"}));
  up(25, 25);
  EXPECT_EQ(a->log.size(), 2u);

  // Still held after the box: the release comes as usual.
  ui_.setWhileShown(nullptr);
  // The callback above left the buttons up, so they must be set down again; otherwise the frame
  // would deliver the release after the box once more.
  ui_.setMouseButtonsDown(true);
  down(20, 20);
  EXPECT_EQ(a->log.back(), "down 20,20");
  up(22, 22);
  EXPECT_EQ(a->log.back(), "up 22,22");
}

TEST_F(CFrameTest, WheelAndKeysReachTheirViews) {
  ProbeView* lower = add({0, 0, 50, 50}, kMouseEventHandled);
  ProbeView* upper = add({20, 20, 70, 70}, kMouseEventHandled);
  upper->takesWheel = false;
  // The upper view logs the wheel but does not take it, so it goes on to the lower one. Where no
  // view lies, the answer is false.
  EXPECT_TRUE(frame->onWheel({30, 30}, 1.0f, 0));
  EXPECT_EQ(upper->log, (Log{"wheel 30,30"}));
  EXPECT_EQ(lower->log, (Log{"wheel 30,30"}));
  EXPECT_FALSE(frame->onWheel({90, 90}, 1.0f, 0));

  // Without a focus view a key goes unhandled. Moving the focus tells the old view, which is why
  // lower's log ends with "unfocus".
  VstKeyCode key{'k', 0, 0};
  EXPECT_FALSE(frame->onKeyDown(key));
  frame->setFocusView(lower);
  EXPECT_TRUE(frame->onKeyDown(key));
  frame->setFocusView(upper);
  EXPECT_EQ(lower->log, (Log{"wheel 30,30", "focus", "key k", "unfocus"}));
  // A press outside the focus view takes the focus away; removing the view would too.
  down(90, 90);
  EXPECT_EQ(upper->log.back(), "unfocus");
  EXPECT_EQ(frame->getFocusView(), nullptr);
  // No release followed the press at (90, 90), so the left button still counts as down.
  CPoint where;
  frame->getCurrentMouseLocation(where);
  EXPECT_EQ(where, CPoint(90, 90));
  EXPECT_EQ(frame->getCurrentMouseButtons(), kLButton);
}

TEST_F(CFrameTest, IdleDrawsTheDirtyViewsAndOnlyThem) {
  ProbeView* red = add({10, 10, 30, 30}, kMouseEventHandled, kRedCColor);
  ProbeView* blue = add({50, 10, 70, 30}, kMouseEventHandled, kBlueCColor);
  frame->idle();
  EXPECT_TRUE(at(15, 15).sameRgb(kRedCColor));
  EXPECT_TRUE(at(55, 15).sameRgb(kBlueCColor));
  EXPECT_TRUE(at(90, 90).sameRgb(kBlackCColor));
  EXPECT_EQ(red->draws, 1);
  EXPECT_EQ(blue->draws, 1);

  red->colour = kGreenCColor;
  red->setDirty();
  EXPECT_TRUE(at(15, 15).sameRgb(kRedCColor));  // nothing is drawn outside the idle
  frame->idle();
  EXPECT_TRUE(at(15, 15).sameRgb(kGreenCColor));
  EXPECT_EQ(red->draws, 2);
  EXPECT_EQ(blue->draws, 1);

  // A hidden view leaves its parent's background.
  blue->setVisible(false);
  frame->idle();
  EXPECT_TRUE(at(55, 15).sameRgb(kBlackCColor));

  ASSERT_TRUE(frame->setSize(120, 60));
  frame->idle();
  EXPECT_EQ(frame->getSurface().getWidth(), 120);
  EXPECT_TRUE(at(15, 15).sameRgb(kGreenCColor));
}

// The frame looks through its views only when one was marked dirty since it last looked: a view
// marked anywhere, by any thread, is drawn at the next idle, and idles with nothing marked draw
// nothing.
TEST_F(CFrameTest, AViewMarkedDirtyAnywhereIsDrawnAtTheNextIdle) {
  auto* box = new CViewContainer(CRect(50, 50, 90, 90), nullptr);
  auto* inner = new ProbeView({5, 5, 15, 15}, kMouseEventHandled, kBlueCColor);
  box->addView(inner);
  frame->addView(box);
  ProbeView* top = add({10, 10, 30, 30}, kMouseEventHandled);
  frame->idle();
  // The counts are taken after the first idle, so the checks below compare differences and don't
  // depend on how often the first drawing ran.
  const int innerDraws = inner->draws;
  const int topDraws = top->draws;
  for (int idle = 0; idle < 3; ++idle) frame->idle();
  EXPECT_EQ(inner->draws, innerDraws);
  EXPECT_EQ(top->draws, topDraws);

  const struct {
    const char* how;
    std::function<void()> mark;
    ProbeView* view;
  } cases[] = {
      {"in a container", [&] { inner->setDirty(); }, inner},
      {"on another thread", [&] { std::thread([&] { top->setDirty(); }).join(); }, top},
      {"hidden, then shown again",
       [&] {
         // The idle while hidden must not draw the view: the count was taken before the mark, and
         // the whole case may add only one.
         top->setVisible(false);
         frame->idle();
         top->setVisible(true);
       },
       top},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const int before = c.view->draws;
    c.mark();
    frame->idle();
    EXPECT_EQ(c.view->draws, before + 1);
  }
}

TEST_F(CFrameTest, TooltipsShowAfterTheDelayAndGoOnAPress) {
  ProbeView* a = add({10, 10, 40, 40}, kMouseEventHandled, kRedCColor);
  a->setTooltipText("Explains A");
  // A local, so it is destroyed before the fixture gives up the frame it was made with.
  CTooltipSupport tips(frame, 1000);
  frame->idle();
  moved(20, 20, 0);
  // 999 is one short of the delay and shows nothing; one more makes exactly 1000, which is enough.
  clock_.advance(999);
  frame->idle();
  EXPECT_FALSE(tips.isShowing());
  clock_.advance(1);
  frame->idle();
  ASSERT_TRUE(tips.isShowing());
  EXPECT_EQ(tips.getShownText(), "Explains A");
  // Copied while the tooltip is shown, because the same pixel is read again after it has gone,
  // when the frame's black background must be back.
  const CRect shown = tips.getShownRect();
  EXPECT_GT(shown.top, 20);
  const CColor inside = at(shown.right - 2, shown.top + 2);
  EXPECT_FALSE(inside.sameRgb(kBlackCColor));
  down(20, 20);
  up(20, 20);
  frame->idle();
  EXPECT_FALSE(tips.isShowing());
  EXPECT_TRUE(at(shown.right - 2, shown.top + 2).sameRgb(kBlackCColor));
}

// A mouse that leaves the window takes the tooltip with it, shown or still waiting for its delay,
// and is nowhere over the frame until it moves over it again.
TEST_F(CFrameTest, TooltipsGoWhenTheMouseLeavesTheWindow) {
  ProbeView* a = add({10, 10, 40, 40}, kMouseEventHandled, kRedCColor);
  a->setTooltipText("Explains A");
  CTooltipSupport tips(frame, 1000);
  moved(20, 20, 0);
  clock_.advance(1000);
  frame->idle();
  ASSERT_TRUE(tips.isShowing());
  frame->onMouseLeft();
  frame->idle();
  EXPECT_FALSE(tips.isShowing());
  CPoint where;
  frame->getCurrentMouseLocation(where);
  EXPECT_EQ(where, CFrame::kNowhere);
  EXPECT_FALSE(frame->getViewSize().pointInside(where));

  // The second case leaves before the delay is over: advancing by 2000, twice the delay, must not
  // bring up the abandoned tooltip.
  moved(25, 25, 0);
  frame->onMouseLeft();
  clock_.advance(2000);
  frame->idle();
  EXPECT_FALSE(tips.isShowing());
}

}  // namespace c_frame_test
