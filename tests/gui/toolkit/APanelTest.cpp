/*
 * Exercises an APanel without a frame around it: events are called on it directly, and painting
 * goes to a recording context that keeps the filled rectangles. TestComponents log what reaches
 * them, which shows the order in which children are asked. The repaint tests first settle the
 * panel, then change one thing and compare both the area that update() reports and the fills it
 * made. The last tests cover the single open window, which the root panel holds and paints
 * separately after its children.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "tests/support/gui/RecordingDrawContext.h"
#include "tools/support/TestComponent.h"
#include "tools/support/TestWindow.h"

namespace a_panel_test {

using Log = std::vector<std::string>;

constexpr CColor kBackground{40, 40, 40, 255};

// A panel that paints a plain background, so that repaints of bare areas show in the record.
class BackgroundPanel : public APanel {
 public:
  BackgroundPanel() : APanel(nullptr, nullptr) {}
  // Fills exactly the area asked for and ignores offset and alpha, so a recorded background fill
  // equals the area the panel wanted repainted.
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    context->setFillColor(kBackground);
    context->fillRect(area);
  }
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { panel.setBounds(0, 0, 200, 200); }

  // Children added later lie on top of earlier ones, so the order of the add() calls in a test
  // matters.
  TestComponent* add(const std::string& name, CRect rect, TestComponent::Takes takes = {}) {
    auto* component = new TestComponent(name, rect, kRedCColor, takes);
    component->setLog(&log);
    panel.addComponent(component);
    return component;
  }
  // Brings the panel and its children up to date and forgets what that drew.
  void settle() {
    // One update may leave the panel not up to date, so several are allowed. The limit of 10 turns
    // a panel that never settles into a failure instead of an endless loop.
    for (int pass = 0; pass < 10 && !panel.isUpToDate(); ++pass) {
      CRect painted = kEmptyRect;
      panel.update(&context, 0, 0, painted);
    }
    ASSERT_TRUE(panel.isUpToDate());
    context.forget();
    log.clear();
  }
  CRect update() {
    // Starts empty and is grown by the panel to cover what it painted; an empty result means that
    // nothing was drawn.
    CRect painted = kEmptyRect;
    panel.update(&context, 0, 0, painted);
    return painted;
  }

  BackgroundPanel panel;
  RecordingDrawContext context{200, 200};
  Log log;
};

TEST_F(PanelTest, PressGoesToTheTopMostVisibleChildAndFallsThroughWhenRefused) {
  TestComponent::Takes takes;
  takes.presses = true;
  add("low", {0, 0, 100, 100}, takes);
  add("high", {50, 50, 150, 150});
  auto* hidden = add("hidden", {0, 0, 200, 200}, takes);
  hidden->setVisible(false);

  // "high" gets the focus before it is asked, and loses it once "low" has taken over. The hidden
  // child lies on top and would take the press, but is passed over. The point (60, 70) is (10, 20)
  // in "high".
  EXPECT_TRUE(panel.mousePressed(60, 70, kLButton));
  EXPECT_EQ(log, (Log{"high focus+", "high pressed 10,20 2", "low focus+", "high focus-", "low pressed 60,70 2"}));

  // The pressed child keeps the drags and the release, in its own coordinates, wherever they are.
  log.clear();
  // False is the child's own answer, as it takes presses but not drags; it is called all the same.
  EXPECT_FALSE(panel.mouseDragged(300, -5));
  EXPECT_TRUE(panel.mouseReleased(310, -6));
  EXPECT_EQ(log, (Log{"low dragged 300,-5", "low released 310,-6"}));
}

TEST_F(PanelTest, PressThatNoChildTakesClearsThePressedChildAndRepaintsThePanel) {
  TestComponent::Takes takes;
  takes.presses = true;
  add("button", {0, 0, 50, 50}, takes);
  add("label", {100, 100, 150, 150});
  settle();
  ASSERT_TRUE(panel.mousePressed(10, 10, kLButton));
  log.clear();

  // The label refuses and gives up the focus it was just given, so in the end neither child has
  // it. The button pressed earlier must not get the drag and release that follow.
  EXPECT_FALSE(panel.mousePressed(120, 120, kLButton));
  EXPECT_EQ(log, (Log{"label focus+", "button focus-", "label pressed 20,20 2", "label focus-"}));
  EXPECT_FALSE(panel.isUpToDate());
  log.clear();
  EXPECT_FALSE(panel.mouseDragged(5, 5));
  EXPECT_FALSE(panel.mouseReleased(5, 5));
  EXPECT_TRUE(log.empty());
  // The panel itself was marked, not one of its children, so its whole area is painted.
  EXPECT_EQ(update(), CRect(0, 0, 200, 200));
}

TEST_F(PanelTest, ChildrenThatLeaveAreNoLongerPressedOrHovered) {
  TestComponent::Takes takes;
  takes.presses = true;
  takes.hover = true;
  auto* gone = add("gone", {0, 0, 50, 50}, takes);
  ASSERT_TRUE(panel.mousePressed(10, 10, kLButton));
  ASSERT_TRUE(panel.mouseMoved(10, 10));

  // Removing hands the child back to the caller, who deletes it. If the panel kept it as its
  // pressed or hovered child, the calls below would reach a deleted object.
  panel.removeComponent(gone);
  delete gone;
  EXPECT_FALSE(panel.mouseDragged(12, 12));
  // True even though no child is hovered any more.
  EXPECT_TRUE(panel.mouseExited());

  add("rebuilt", {0, 0, 50, 50}, takes);
  ASSERT_TRUE(panel.mousePressed(10, 10, kLButton));
  // Unlike removeComponent() this deletes the child too, so the test must not.
  panel.removeDeleteAllComponents();
  EXPECT_FALSE(panel.mouseReleased(12, 12));
  EXPECT_FALSE(panel.mouseMoved(10, 10));
}

TEST_F(PanelTest, HoverGoesToTheTopMostChildThatTakesItHiddenOrNot) {
  TestComponent::Takes hover;
  hover.hover = true;
  add("under", {0, 0, 100, 100}, hover);
  add("deaf", {0, 0, 100, 100});
  auto* hidden = add("hidden", {150, 150, 200, 200}, hover);
  hidden->setVisible(false);

  // "deaf" lies above but refuses, so the move falls through to "under".
  EXPECT_TRUE(panel.mouseMoved(10, 10));
  // Presses skip hidden children, but hover does not: "hidden" is reached at (160 - 150, 170 -
  // 150). It hears the move before "under" hears the exit.
  EXPECT_TRUE(panel.mouseMoved(160, 170));
  EXPECT_FALSE(panel.mouseMoved(120, 10));
  EXPECT_EQ(log, (Log{"under moved 10,10", "hidden moved 10,20", "under exited", "hidden exited"}));
}

TEST_F(PanelTest, KeysGoToTheChildrenFirstToLastUntilOneTakesThem) {
  TestComponent::Takes keys;
  keys.keys = true;
  add("first", {0, 0, 10, 10});
  add("second", {0, 0, 10, 10}, keys);
  add("third", {0, 0, 10, 10}, keys);
  VstKeyCode key{'a', 0, 0};
  EXPECT_TRUE(panel.onKeyDown(key));
  // "second" comes before "third" in the list and ends the search, the reverse of the order for
  // presses, where the last child is asked first.
  EXPECT_EQ(log, (Log{"second key a"}));
  EXPECT_FALSE(panel.onKeyUp(key));
}

TEST_F(PanelTest, ComponentAtAPointIsTheInnermostInListOrder) {
  auto* inner = new APanel(nullptr, nullptr);
  // setBounds() takes a position and a size, whereas a CRect holds edges: this panel spans 100 to
  // 200 both ways.
  inner->setBounds(100, 100, 100, 100);
  auto* deep = new TestComponent("deep", {10, 10, 20, 20}, kRedCColor);
  inner->addComponent(deep);
  auto* first = add("first", {0, 0, 50, 50});
  add("second", {0, 0, 50, 50});
  panel.addComponent(inner);

  // Both children cover the point and the earlier one wins, although a press would go to the later
  // one.
  EXPECT_EQ(panel.getComponentAt(5, 5), first);
  // (115, 115) is (15, 15) in the inner panel and so inside the deep child; (105, 105) is (5, 5)
  // and misses it, which leaves the inner panel itself.
  EXPECT_EQ(panel.getComponentAt(115, 115), deep);
  EXPECT_EQ(panel.getComponentAt(105, 105), inner);
  EXPECT_EQ(panel.getComponentAt(75, 75), &panel);
}

TEST_F(PanelTest, AChildThatAddsAChildDuringIdleEndsThePass) {
  Log idles;
  auto* grower = add("grower", {0, 0, 10, 10});
  auto* next = add("next", {20, 0, 30, 10});
  bool grown = false;
  grower->onIdle = [&](TestComponent& self) {
    idles.push_back("grower");
    // Adds once only. Adding on every call would end every pass at this child, and "next" would
    // never get its turn.
    if (!grown) {
      grown = true;
      panel.addComponent(new TestComponent("child", {40, 0, 50, 10}, kBlueCColor));
    }
  };
  next->onIdle = [&](TestComponent&) { idles.push_back("next"); };

  panel.idle();
  // "next" is left out because the list of children changed while it was being walked; it is idled
  // in the following pass.
  EXPECT_EQ(idles, (Log{"grower"}));
  panel.idle();
  EXPECT_EQ(idles, (Log{"grower", "grower", "next"}));
}

TEST_F(PanelTest, ComponentsOutsideAnyPanelHaveNoFrameAndNoPosition) {
  TestComponent loose("loose", {30, 40, 50, 60}, kRedCColor);
  EXPECT_EQ(loose.getFrame(), nullptr);
  // Without a parent the position is 0, not the 30 and 40 of its rectangle.
  EXPECT_EQ(loose.getAbsolutePosX(false), 0);
  EXPECT_EQ(loose.getAbsolutePosY(true), 0);

  auto* inner = new APanel(nullptr, nullptr);
  inner->setBounds(100, 50, 100, 100);
  panel.addComponent(inner);
  auto* placed = new TestComponent("placed", {7, 9, 10, 10}, kRedCColor);
  inner->addComponent(placed);
  // The offsets of the panels add up: 100 + 7 and 50 + 9.
  EXPECT_EQ(placed->getAbsolutePosX(false), 107);
  EXPECT_EQ(placed->getAbsolutePosY(false), 59);
  EXPECT_EQ(placed->getParentPanel(), inner);
}

TEST_F(PanelTest, FlagsChangeOnlyWithTheirValue) {
  auto* child = add("child", {0, 0, 10, 10});
  settle();
  // Both flags already have these values, so nothing is marked for repainting.
  child->setEnabled(true);
  child->setVisible(true);
  EXPECT_TRUE(panel.isUpToDate());
  child->setEnabled(false);
  EXPECT_FALSE(panel.isUpToDate());
  settle();
  child->setVisible(false);
  EXPECT_FALSE(child->isUpToDate());

  // A component added up to date is drawn at the next update all the same.
  auto* late = new TestComponent("late", {50, 50, 60, 60}, kRedCColor);
  // Set on purpose before adding, to show that addComponent() clears it.
  late->setUpToDate(true);
  panel.addComponent(late);
  EXPECT_FALSE(late->isUpToDate());
}

TEST_F(PanelTest, UpdateRepaintsOnlyTheChildThatChanged) {
  auto* a = add("a", {0, 0, 40, 40});
  auto* b = add("b", {100, 100, 140, 140});
  settle();

  EXPECT_TRUE(update().isEmpty());
  EXPECT_TRUE(context.drawn().empty());

  b->repaint();
  // The painted area is the child's rectangle alone, and no background is filled beneath it.
  EXPECT_EQ(update(), CRect(100, 100, 140, 140));
  EXPECT_EQ(context.filledAreas(), (std::vector<CRect>{{100, 100, 140, 140}}));
  EXPECT_EQ(a->paintCount(), 2);  // the first full paint and the first update
  EXPECT_EQ(b->paintCount(), 3);
}

TEST_F(PanelTest, LaterChildrenOverlappingARepaintAreRepaintedOverIt) {
  auto* under = add("under", {0, 0, 60, 60});
  add("over", {50, 50, 110, 110});
  add("touching", {110, 0, 150, 50});  // touches "over" at x = 110: counts as overlapping
  add("apart", {160, 160, 200, 200});
  settle();

  under->repaint();
  // "touching" doesn't meet "under"; it is painted because "over" was painted before it. The
  // result is the union of the three, 150 wide and 110 high, and "apart" at 160 stays outside.
  EXPECT_EQ(update(), CRect(0, 0, 150, 110));
  EXPECT_EQ(context.filledAreas(), (std::vector<CRect>{{0, 0, 60, 60}, {50, 50, 110, 110}, {110, 0, 150, 50}}));
}

TEST_F(PanelTest, RemovingAChildRepaintsExactlyItsFormerRectangle) {
  add("under", {0, 0, 60, 60});
  auto* removed = add("removed", {40, 40, 100, 100});
  add("over", {90, 90, 120, 120});
  add("elsewhere", {150, 0, 200, 40});
  settle();

  panel.removeComponent(removed);
  EXPECT_FALSE(panel.isUpToDate());
  // May be deleted before the update, since the panel repaints from the remembered rectangle and
  // not from the child.
  delete removed;

  EXPECT_EQ(update(), CRect(40, 40, 100, 100));
  // The background, then each child that overlaps the area, clipped to it.
  EXPECT_EQ(context.filledAreas(),
            (std::vector<CRect>{{40, 40, 100, 100}, {40, 40, 60, 60}, {90, 90, 100, 100}}));
  EXPECT_TRUE(panel.isUpToDate());
}

TEST_F(PanelTest, TwoRemovalsBeforeAnUpdateAreBothRepainted) {
  auto* first = add("first", {0, 0, 20, 20});
  auto* second = add("second", {100, 100, 120, 130});
  settle();
  panel.removeComponent(first);
  panel.removeComponent(second);
  delete first;
  delete second;
  // The result is one rectangle around both places, from the corner of the first to the far corner
  // of the second.
  EXPECT_EQ(update(), CRect(0, 0, 120, 130));
}

TEST_F(PanelTest, APanelThatIsNotUpToDateIsPaintedWhole) {
  add("a", {0, 0, 40, 40});
  add("b", {20, 20, 80, 80});
  settle();
  panel.repaint();
  EXPECT_EQ(update(), CRect(0, 0, 200, 200));
  // The background comes first and then the children in list order, unclipped, so that "b" ends up
  // over "a".
  EXPECT_EQ(context.filledAreas(), (std::vector<CRect>{{0, 0, 200, 200}, {0, 0, 40, 40}, {20, 20, 80, 80}}));
}

TEST_F(PanelTest, NestedPanelsPaintTheirChildrenAtTheirPlace) {
  auto* inner = new APanel(nullptr, nullptr);
  inner->setBounds(100, 50, 80, 80);
  auto* knob = new TestComponent("knob", {10, 20, 30, 40}, kRedCColor);
  inner->addComponent(knob);
  panel.addComponent(inner);
  settle();

  knob->repaint();
  EXPECT_FALSE(panel.isUpToDate());
  // The inner panel's place is added to the child's: 100 + 10 and 50 + 20.
  EXPECT_EQ(update(), CRect(110, 70, 130, 90));
  EXPECT_EQ(context.filledAreas(), (std::vector<CRect>{{110, 70, 130, 90}}));

  // A removal inside the inner panel repaints the area with the background the inner panel asks
  // of its parent.
  inner->removeComponent(knob);
  delete knob;
  context.forget();
  EXPECT_EQ(update(), CRect(110, 70, 130, 90));
  EXPECT_EQ(context.filledAreas(), (std::vector<CRect>{{110, 70, 130, 90}}));
  // The rectangle is the same as that of the child's own paint above, so the colour is what proves
  // that the background was drawn.
  EXPECT_EQ(context.drawn().front().color, kBackground);
}

struct WindowCase {
  const char* what;
  bool openAutoHides;
  bool newAutoHides;
  bool shown;
};

TEST_F(PanelTest, AWindowThatCannotAutoHideIsNeverDisplacedByOneThatCan) {
  // The new window is refused in one combination: the open one cannot auto-hide and the new one
  // can.
  const WindowCase cases[] = {
      {"popup over popup", true, true, true},
      {"editor over popup", true, false, true},
      {"popup over editor", false, true, false},
      {"editor over editor", false, false, true},
  };
  for (const WindowCase& c : cases) {
    TestWindow open("open", {0, 0, 50, 50}, kBlueCColor, c.openAutoHides);
    TestWindow next("next", {60, 60, 100, 100}, kGreenCColor, c.newAutoHides);
    ASSERT_TRUE(panel.showWindow(&open));
    // Showing the window that is already open succeeds, whichever kind it is.
    EXPECT_TRUE(panel.showWindow(&open)) << c.what;
    EXPECT_EQ(panel.showWindow(&next), c.shown) << c.what;
    EXPECT_EQ(panel.getWindow(), c.shown ? &next : &open) << c.what;
    // With null the window that is open is closed, whichever it is; the next case then starts
    // without one.
    panel.hideWindow(nullptr);
    EXPECT_EQ(panel.getWindow(), nullptr);
  }
}

TEST_F(PanelTest, WindowsLiveOnTheRootPanelAndTakeEveryEventOverThem) {
  TestComponent::Takes takes;
  takes.presses = true;
  takes.hover = true;
  add("under", {0, 0, 200, 200}, takes);
  auto* inner = new APanel(nullptr, nullptr);
  inner->setBounds(20, 30, 100, 100);
  panel.addComponent(inner);
  settle();

  TestWindow window("window", {5, 5, 45, 35}, kBlueCColor, true);
  window.setLog(&log);
  ASSERT_TRUE(inner->showWindow(&window));
  // Shown through the inner panel, the window is moved by that panel's origin, (20, 30), into the
  // root's coordinates, and the root becomes its parent.
  EXPECT_EQ(window.getRect(), CRect(25, 35, 65, 65));
  EXPECT_EQ(inner->getWindow(), &window);
  EXPECT_EQ(window.getParentPanel(), &panel);

  EXPECT_TRUE(panel.mousePressed(30, 40, kLButton));
  EXPECT_TRUE(panel.mouseMoved(31, 41));
  // "under" covers both points and takes presses and hover, yet logs nothing: the window above it
  // took the two events.
  EXPECT_EQ(log, (Log{"window opening"}));

  // Another window than the open one is not hidden; the open one leaves its area to repaint.
  TestWindow other("other", {0, 0, 10, 10}, kGreenCColor, true);
  // Must have no effect, because this window was not the one shown.
  inner->hideWindow(&other);
  EXPECT_EQ(panel.getWindow(), &window);
  inner->hideWindow(&window);
  EXPECT_EQ(panel.getWindow(), nullptr);
  EXPECT_EQ(window.getParentPanel(), nullptr);
  EXPECT_FALSE(panel.isUpToDate());
  EXPECT_EQ(update(), CRect(25, 35, 65, 65));
}

TEST_F(PanelTest, AWindowDeletedWhileOpenLeavesThePanelAndItsAreaIsRepainted) {
  add("under", {0, 0, 200, 200});
  settle();
  auto* window = new TestWindow("window", {10, 20, 60, 40}, kBlueCColor, true);
  ASSERT_TRUE(panel.showWindow(window));
  // Presses on the window first, so that deleting it has to clear the running press as well as the
  // open window.
  ASSERT_TRUE(panel.mousePressed(15, 25, kLButton));
  delete window;
  EXPECT_EQ(panel.getWindow(), nullptr);
  EXPECT_FALSE(panel.mouseDragged(16, 26));
  CRect painted = update();
  // With no window left this adds nothing, so the area is still just the place the deleted window
  // had.
  panel.paintWindow(&context, 0, 0, painted);
  EXPECT_EQ(painted, CRect(10, 20, 60, 40));

  // A window still open when its panel goes is left alone by the panel, and the reverse.
  auto* root = new APanel(nullptr, nullptr);
  TestWindow outliving("outliving", {0, 0, 10, 10}, kBlueCColor, true);
  ASSERT_TRUE(root->showWindow(&outliving));
  // The window lives on the stack and must not be deleted by the panel. The panel has to clear the
  // window's parent, or the window would later refer to a panel that is gone.
  delete root;
  EXPECT_EQ(outliving.getParentPanel(), nullptr);
}

TEST_F(PanelTest, TheOpenWindowIsPaintedOverEverythingOnEveryDraw) {
  add("under", {0, 0, 200, 200});
  settle();
  TestWindow window("window", {10, 10, 50, 50}, kBlueCColor, true);
  ASSERT_TRUE(panel.showWindow(&window));
  for (int draw = 0; draw < 2; ++draw) {
    CRect painted = update();
    // Has to follow update(), so that the window lands on top of the children. It extends
    // `painted` by the window's rectangle in the second round too, when nothing has changed since
    // the first.
    panel.paintWindow(&context, 0, 0, painted);
    EXPECT_EQ(painted, CRect(10, 10, 50, 50));
  }
}

}  // namespace a_panel_test
