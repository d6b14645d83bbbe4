#include "gui/editor/CableSetView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/CableDisplayFilter.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/support/KitFixture.h"

namespace cable_set_view_test {

class CableSetViewTest : public KitFixture {
 protected:
  // Cable i runs from (10 i, 100) to (10 i + 200, 100) and carries &data[i].
  Cable* add(int i) { return set.addCable(10 * i, 100, 10 * i + 200, 100, &data[static_cast<size_t>(i)]); }
  std::vector<Cable*> order() const {
    std::vector<Cable*> cables;
    for (int i = 0; i < set.getCount(); ++i) cables.push_back(set.getCable(i));
    return cables;
  }
  // Every cable drawn where it is now.
  void draw() { set.draw(&context, 500, 300, 0.001, CRect(0, 0, 1000, 1000)); }

  CableSetView set;
  std::vector<int> data = std::vector<int>(CableSetView::kCapacity + 1);
  COffscreenContext context{1000, 1000};
};

TEST_F(CableSetViewTest, ARebuildKeepsTheCablesWhoseEndsStayAndDeletesTheOthers) {
  Cable* a = add(0);
  Cable* b = add(1);
  Cable* c = add(2);
  Cable* d = add(3);
  ASSERT_EQ(order(), (std::vector<Cable*>{a, b, c, d}));  // each new cable on top
  EXPECT_TRUE(set.hasChanged());                          // new cables were never drawn
  for (Cable* cable : order()) cable->setFlavor(1);
  a->idle(1000000);
  draw();

  const double swinging = a->getNode(20).getY();
  set.startCableCheck();
  int other = 0;
  // The same ends in the other order find the same cable, which takes the new data.
  EXPECT_EQ(set.addCable(200, 100, 0, 100, &other), a);
  EXPECT_EQ(a->getData(), &other);
  EXPECT_EQ(add(2), c);
  set.endCableCheck();
  // b and d went in the same rebuild; a kept its motion; the others keep their order.
  EXPECT_EQ(order(), (std::vector<Cable*>{a, c}));
  EXPECT_EQ(a->getNode(20).getY(), swinging);
  EXPECT_TRUE(set.hasChanged());

  // A rebuild that claims every cable leaves the set as it was.
  draw();
  set.startCableCheck();
  set.addCable(0, 100, 200, 100, &other);
  add(2);
  set.endCableCheck();
  EXPECT_EQ(order(), (std::vector<Cable*>{a, c}));
  EXPECT_FALSE(set.hasChanged());
}

TEST_F(CableSetViewTest, HoldsFiveHundredCablesAtMost) {
  for (int i = 0; i < CableSetView::kCapacity; ++i) ASSERT_NE(add(i), nullptr) << i;
  EXPECT_EQ(add(CableSetView::kCapacity), nullptr);
  EXPECT_EQ(set.getCount(), CableSetView::kCapacity);
  EXPECT_EQ(add(7), set.getCable(7));  // a cable already there is still found
}

TEST_F(CableSetViewTest, TheTopmostShownCableUnderThePointerIsFound) {
  Cable* under = set.addCable(100, 100, 300, 100, nullptr);
  Cable* over = set.addCable(120, 100, 280, 100, nullptr);
  under->setFlavor(1);
  over->setFlavor(2);
  draw();
  EXPECT_EQ(set.getCableAt(200, 101), over);
  EXPECT_EQ(set.getCableAt(200, 110), nullptr);
  EXPECT_EQ(set.getCableAt(100, 100), nullptr);  // the segment at the jack does not count
  // A cable whose flavour the filter hides is passed over.
  over->setFlavor(7);
  EXPECT_EQ(set.getCableAt(200, 101), under);
  under->setFlavor(0);
  EXPECT_EQ(set.getCableAt(200, 101), nullptr);
}

TEST_F(CableSetViewTest, TheFilterShowsTheFiveFlavoursOnly) {
  CableDisplayFilter filter;
  Physics physics;
  Cable cable(0, 0, 100, 0, &physics, nullptr);
  for (int flavour = -1; flavour <= 7; ++flavour) {
    cable.setFlavor(flavour);
    EXPECT_EQ(filter.isFiltered(&cable), flavour < 1 || flavour > 5) << flavour;
  }
}

TEST_F(CableSetViewTest, SelectingMarksOneCableAndRedrawsEverything) {
  Cable* a = add(0);
  Cable* b = add(1);
  draw();
  set.setSelectedCable(b);
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  EXPECT_EQ(set.getFilter().getSelectedCable(), b);
  CRect range;
  set.getChangeRange(range);
  EXPECT_EQ(range, CableSetView::kWholeArea);
  draw();
  set.getChangeRange(range);
  EXPECT_TRUE(range.isEmpty());
  set.setSelectedCable(nullptr);
  EXPECT_FALSE(b->isSelected());
  // A selected cable that goes leaves no selection behind.
  set.setSelectedCable(a);
  set.startCableCheck();
  set.endCableCheck();
  EXPECT_EQ(set.getFilter().getSelectedCable(), nullptr);
  EXPECT_EQ(set.getCount(), 0);
}

// After a draw only the cables that moved count: the range is the box of where each was drawn
// and of where it goes, grown by 5, all of them united; a range reaching left of the panel is
// left out.
TEST_F(CableSetViewTest, TheChangeRangeCoversTheCablesThatMoved) {
  Cable* still = set.addCable(100, 100, 300, 100, nullptr);
  Cable* low = set.addCable(400, 500, 600, 520, nullptr);
  Cable* left = set.addCable(2, 50, 80, 50, nullptr);
  for (Cable* cable : order()) cable->setFlavor(1);
  draw();
  EXPECT_FALSE(set.hasChanged());
  CRect range;
  set.getChangeRange(range);
  EXPECT_TRUE(range.isEmpty());

  // The low cable's nodes near its lower end go 2 pixels below it.
  low->move(0, 3);
  EXPECT_TRUE(set.hasChanged());
  set.getChangeRange(range);
  EXPECT_EQ(range, CRect(395, 495, 605, 527));
  left->move(0, 3);
  set.getChangeRange(range);
  EXPECT_EQ(range, CRect(395, 495, 605, 527));
  still->move(0, 3);
  set.getChangeRange(range);
  EXPECT_EQ(range, CRect(95, 95, 605, 527));
}

TEST_F(CableSetViewTest, OneSortStepEvery500Milliseconds) {
  // `high` crosses `low` at its hump, where `low` lies near its foot; `apart` crosses nothing and
  // is the shortest: the order to come is apart, low, high.
  Cable* high = set.addCable(250, 100, 250, 300, nullptr);
  Cable* low = set.addCable(100, 200, 300, 200, nullptr);
  Cable* apart = set.addCable(600, 600, 700, 600, nullptr);
  for (Cable* cable : order()) cable->setFlavor(1);
  draw();

  const int64_t now = 1000000;
  set.idle(now);  // the first step: high goes past low, then past apart
  EXPECT_EQ(order(), (std::vector<Cable*>{low, apart, high}));
  set.idle(now + 500);  // not yet
  set.idle(now + 501);  // the second step finds the last two in order
  EXPECT_EQ(order(), (std::vector<Cable*>{low, apart, high}));
  set.idle(now + 1001);  // not yet
  EXPECT_EQ(order(), (std::vector<Cable*>{low, apart, high}));
  set.idle(now + 1002);  // the third starts again from the first two
  EXPECT_EQ(order(), (std::vector<Cable*>{apart, low, high}));
}

TEST_F(CableSetViewTest, SortStepsBringTheCableInFrontAboveAndThenSettle) {
  // `high` crosses `low` at its hump, where `low` lies near its foot; `apart` crosses nothing
  // and is the shortest, so it sinks below both.
  Cable* high = set.addCable(250, 100, 250, 300, nullptr);
  Cable* low = set.addCable(100, 200, 300, 200, nullptr);
  Cable* apart = set.addCable(600, 600, 700, 600, nullptr);
  for (Cable* cable : order()) cable->setFlavor(1);
  draw();
  ASSERT_EQ(high->crossingOrder(low), 1);
  ASSERT_EQ(apart->crossingOrder(high), 0);
  for (int step = 0; step < 6; ++step) set.cableSort();
  EXPECT_EQ(order(), (std::vector<Cable*>{apart, low, high}));
  for (int step = 0; step < 6; ++step) set.cableSort();
  EXPECT_EQ(order(), (std::vector<Cable*>{apart, low, high}));
}

// Two cables crossing where they are equally high: the one made later stays in front, and the
// sort never swaps them.
TEST_F(CableSetViewTest, CablesEquallyHighWhereTheyCrossStayInTheirOrder) {
  Cable* first = set.addCable(100, 100, 400, 100, nullptr);
  Cable* second = set.addCable(250, 0, 250, 200, nullptr);
  for (Cable* cable : order()) cable->setFlavor(1);
  draw();
  ASSERT_EQ(second->crossingOrder(first), 1);
  for (int step = 0; step < 4; ++step) {
    set.cableSort();
    EXPECT_EQ(order(), (std::vector<Cable*>{first, second})) << step;
  }
}

// Resting cables stay asleep while the finger moves far from them; one wakes when the finger
// comes within its reach, moves within it or leaves it; all wake when the finger is switched on
// or off or the perspective changes, and none for a finger switched off.
TEST_F(CableSetViewTest, TheFingerWakesTheRestingCablesItReaches) {
  Cable* near = set.addCable(100, 100, 300, 100, nullptr);
  Cable* far = set.addCable(100, 600, 300, 600, nullptr);
  for (Cable* cable : order()) cable->setFlavor(1);
  draw();
  int64_t now = 1000000;
  const auto rest = [&] {
    for (const int64_t end = now + 30000; now < end && !(near->isResting() && far->isResting()); now += 50) {
      set.idle(now);
    }
    return near->isResting() && far->isResting();
  };
  struct Step {
    std::string name;
    std::function<void()> act;
    bool nearWakes, farWakes;
  };
  const std::vector<Step> steps = {
      {"finger far from both", [&] { set.setFingerPosition(600, 300); }, false, false},
      {"finger at the same place", [&] { set.setFingerPosition(600, 300); }, false, false},
      // The near cable's middle hangs at y 119 and its perspective lifts it to 110.
      {"finger over the near cable", [&] { set.setFingerPosition(200, 110); }, true, false},
      {"finger moving within its reach", [&] { set.setFingerPosition(205, 110); }, true, false},
      {"finger leaving it", [&] { set.setFingerPosition(600, 300); }, true, false},
      {"finger switched off", [&] { set.setFingerActive(false); }, true, true},
      {"switched-off finger over the near cable", [&] { set.setFingerPosition(200, 110); }, false, false},
      {"finger switched on over it", [&] { set.setFingerActive(true); }, true, true},
      {"finger switched on again", [&] { set.setFingerActive(true); }, false, false},
      {"the perspective changes", [&] { set.draw(&context, 400, 300, 0.001, CRect(0, 0, 1000, 1000)); }, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(rest());
    step.act();
    EXPECT_EQ(!near->isResting(), step.nearWakes);
    EXPECT_EQ(!far->isResting(), step.farWakes);
  }
}

TEST_F(CableSetViewTest, SortingFewerThanTwoCablesDoesNothing) {
  set.cableSort();
  Cable* only = add(0);
  for (int step = 0; step < 3; ++step) set.cableSort();
  EXPECT_EQ(order(), (std::vector<Cable*>{only}));
}

}  // namespace cable_set_view_test
