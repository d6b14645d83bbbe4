#include "gui/editor/Cable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/editor/Physics.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/support/KitFixture.h"

namespace cable_test {

constexpr int kN = Cable::kNodeCount;

// Idles every 50 ms, as the editor does, for `millis`, starting at `start`.
int64_t idleFor(Cable& cable, int64_t start, int64_t millis) {
  int64_t now = start;
  for (; now <= start + millis; now += 50) cable.idle(now);
  return now;
}

// How far node i lies below the straight line between the ends, along y.
double sagAt(const Cable& cable, int i) {
  const CableNode& a = cable.getNode(0);
  const CableNode& b = cable.getNode(kN - 1);
  return cable.getNode(i).getY() - (a.getY() + (b.getY() - a.getY()) * i / (kN - 1));
}

TEST(CableTest, NewCableLiesStraightWithItsEndsPinnedAndAHalfEllipseOfDepths) {
  Physics physics;
  int jack = 0;
  Cable cable(100, 120, 295, 42, &physics, &jack);
  EXPECT_EQ(cable.getData(), &jack);
  EXPECT_EQ(cable.getFlavor(), 0);
  EXPECT_FALSE(cable.isSelected());
  EXPECT_FALSE(cable.isUnused());
  EXPECT_FALSE(cable.isFingerImmune());
  EXPECT_NEAR(cable.getCableDist(), std::hypot(195.0, 78.0), 1e-9);
  for (int i = 0; i < kN; ++i) {
    SCOPED_TRACE(i);
    const CableNode& node = cable.getNode(i);
    EXPECT_NEAR(node.getX(), 100 + 5.0 * i, 1e-9);
    EXPECT_NEAR(node.getY(), 120 - 2.0 * i, 1e-9);
    const double h = (19.5 - i) / 19.5;
    EXPECT_NEAR(node.getDepth(), 50.0 * std::sqrt(1.0 - h * h), 1e-9);
    EXPECT_EQ(node.isMobile(), i != 0 && i != kN - 1);
  }
  EXPECT_EQ(cable.getNode(0).getDepth(), 0.0);
  EXPECT_GT(cable.getNode(19).getDepth(), 49.9);
}

// Springs of rest length 0 under gravity between pinned ends: at rest node i hangs
// 0.05 * i * (39 - i) pixels below the line between the ends, whatever the line's slope, with
// the ends exactly where they were put. The first idle runs 100 steps: the middle is then about
// 15.7 pixels down, well on its way.
TEST(CableTest, SettlesIntoAParabolaBelowItsEnds) {
  struct Case {
    std::string name;
    double x1, y1, x2, y2;
  };
  const std::vector<Case> cases = {
      {"level", 100, 100, 300, 100},
      {"slanted", 100, 100, 300, 180},
      {"right to left, rising", 700, 500, 420, 380},
      {"upright", 250, 50, 250, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    Cable cable(c.x1, c.y1, c.x2, c.y2, &physics, nullptr);
    cable.idle(1000000);
    EXPECT_NEAR(sagAt(cable, 19), 15.7, 0.1);
    EXPECT_NEAR(sagAt(cable, 20), 15.7, 0.1);
    idleFor(cable, 1000050, 5000);
    EXPECT_EQ(cable.getNode(0).getX(), c.x1);
    EXPECT_EQ(cable.getNode(0).getY(), c.y1);
    EXPECT_EQ(cable.getNode(kN - 1).getX(), c.x2);
    EXPECT_EQ(cable.getNode(kN - 1).getY(), c.y2);
    for (int i = 0; i < kN; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(sagAt(cable, i), 0.05 * i * (39 - i), 0.5);
      EXPECT_NEAR(cable.getNode(i).getX(), c.x1 + (c.x2 - c.x1) * i / (kN - 1), 0.5);
    }
  }
}

// Within ten seconds a new cable comes to rest, within a few thousandths of a pixel of a twin
// that is kept stepping, and then skips its steps: its nodes stay exactly where they are through
// later idles, until something moves it (an end placed elsewhere, a swing, the finger's reach
// changing: immunity), and then it steps again.
TEST(CableTest, ComesToRestAndSkipsItsStepsUntilMoved) {
  struct Case {
    std::string name;
    void (*act)(Cable&);
    bool wakes;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Cable&) {}, false},
      {"end placed where it is", [](Cable& c) { c.setEndPos(300, 180); }, false},
      {"start placed where it is", [](Cable& c) { c.setStartPos(100, 100); }, false},
      {"a swing of nothing", [](Cable& c) { c.move(0, 0); }, false},
      {"immunity as it was", [](Cable& c) { c.setFingerImmunity(false); }, false},
      {"end moved", [](Cable& c) { c.setEndPos(301, 180); }, true},
      {"start moved", [](Cable& c) { c.setStartPos(100, 99); }, true},
      {"swing", [](Cable& c) { c.move(0, 1); }, true},
      {"immune to the finger", [](Cable& c) { c.setFingerImmunity(true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    Cable cable(100, 100, 300, 180, &physics, nullptr);
    Cable twin(100, 100, 300, 180, &physics, nullptr);
    const int64_t start = 1000000;
    int64_t now = start;
    for (; !cable.isResting() && now < start + 10000; now += 50) cable.idle(now);
    ASSERT_TRUE(cable.isResting());
    for (int64_t t = start; t < now + 20000; t += 50) {
      twin.wake();
      twin.idle(t);
    }
    std::vector<CableNode> rested;
    for (int i = 0; i < kN; ++i) {
      EXPECT_NEAR(cable.getNode(i).getX(), twin.getNode(i).getX(), 2e-3) << i;
      EXPECT_NEAR(cable.getNode(i).getY(), twin.getNode(i).getY(), 2e-3) << i;
      rested.push_back(cable.getNode(i));
    }

    cable.idle(now);  // resting: only the time is taken
    c.act(cable);
    EXPECT_EQ(cable.isResting(), !c.wakes);
    const double before = cable.getNode(20).getY();
    cable.idle(now + 10);
    if (c.wakes) {
      // One step for the 10 ms since the last idle, not a long catch-up: the swing of 1 pixel
      // has hardly begun to spring back.
      EXPECT_NEAR(before - rested[20].getY(), c.name == "swing" ? 1.0 : 0.0, 1e-9);
      EXPECT_NEAR(cable.getNode(20).getY(), before, 0.05);
      continue;
    }
    EXPECT_EQ(cable.getNode(20).getY(), before);
    idleFor(cable, now + 100, 5000);
    for (int i = 0; i < kN; ++i) {
      EXPECT_EQ(cable.getNode(i).getX(), rested[i].getX()) << i;
      EXPECT_EQ(cable.getNode(i).getY(), rested[i].getY()) << i;
    }
  }
}

// One step per 10 ms of real time, at least 1 and at most 100 per idle, with 64-bit times: the
// cable after an idle `gap` ms later matches a twin stepped once per idle `steps` times.
TEST(CableTest, IdleRunsOneStepPer10MillisecondsUpTo100) {
  struct Case {
    int64_t start;
    int64_t gap;
    int steps;
  };
  const int64_t late = int64_t{3} * 1000 * 1000 * 1000;  // about 35 days of uptime
  const Case cases[] = {
      {5000, 5, 1},      {5000, 0, 1},     {5000, 10, 1},       {5000, 29, 2},  {5000, 999, 99},
      {5000, 3000, 100}, {5000, -50, 1},   {late, 30, 3},       {late, 5, 1},   {late, 60000, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", gap " << c.gap);
    Physics physics;
    Cable cable(100, 100, 300, 150, &physics, nullptr);
    Cable twin(100, 100, 300, 150, &physics, nullptr);
    cable.idle(c.start);  // both still swinging after their first 100 steps
    twin.idle(c.start);
    cable.idle(c.start + c.gap);
    for (int s = 1; s <= c.steps; ++s) twin.idle(c.start + 10 * s);
    for (int i = 0; i < kN; ++i) {
      ASSERT_EQ(cable.getNode(i).getX(), twin.getNode(i).getX()) << "node " << i;
      ASSERT_EQ(cable.getNode(i).getY(), twin.getNode(i).getY()) << "node " << i;
    }
  }
}

// Moving the free end drags the inner nodes along evenly (node j by j / 39 of the move);
// the view's swing moves the inner nodes by 1 - t², t = (j - 20) / 39.5, the ends not at all.
TEST(CableTest, EndMovesAndSwings) {
  struct Case {
    std::string name;
    void (*act)(Cable&);
    double lastDx, lastDy;              // expected move of the last node
    double (*innerShare)(int j);        // expected move of inner node j, as a share of (dx, dy)
    double dx, dy;
  };
  const auto even = [](int j) { return j / 39.0; };
  const auto swing = [](int j) {
    const double t = (j - 20.0) / 39.5;
    return 1.0 - t * t;
  };
  const std::vector<Case> cases = {
      {"end to the right by 39", [](Cable& c) { c.setEndPos(339, 100); }, 39, 0, even, 39, 0},
      {"end up and left", [](Cable& c) { c.setEndPos(261, 22); }, -39, -78, even, -39, -78},
      {"end where it is", [](Cable& c) { c.setEndPos(300, 100); }, 0, 0, even, 0, 0},
      {"swing down by 2", [](Cable& c) { c.move(0, 2); }, 0, 0, swing, 0, 2},
      {"swing up by 10", [](Cable& c) { c.move(0, -10); }, 0, 0, swing, 0, -10},
      {"swing sideways", [](Cable& c) { c.move(4, 0); }, 0, 0, swing, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    Cable cable(100, 100, 300, 100, &physics, nullptr);
    std::vector<CableNode> before;
    for (int i = 0; i < kN; ++i) before.push_back(cable.getNode(i));
    c.act(cable);
    EXPECT_EQ(cable.getNode(0).getX(), 100);
    EXPECT_EQ(cable.getNode(0).getY(), 100);
    EXPECT_DOUBLE_EQ(cable.getNode(kN - 1).getX(), 300 + c.lastDx);
    EXPECT_DOUBLE_EQ(cable.getNode(kN - 1).getY(), 100 + c.lastDy);
    for (int j = 1; j < kN - 1; ++j) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(cable.getNode(j).getX() - before[j].getX(), c.innerShare(j) * c.dx, 1e-9);
      EXPECT_NEAR(cable.getNode(j).getY() - before[j].getY(), c.innerShare(j) * c.dy, 1e-9);
    }
    const CableNode& last = cable.getNode(kN - 1);
    EXPECT_NEAR(cable.getCableDist(), std::hypot(last.getX() - 100, last.getY() - 100), 1e-9);
  }
  // The nodes next to the ends swing by about 0.77 of the move, the middle by all of it.
  EXPECT_NEAR(swing(1), 0.77, 0.01);
  EXPECT_DOUBLE_EQ(swing(20), 1.0);
}

TEST(CableTest, StartPositionMovesOnlyTheFirstNode) {
  Physics physics;
  Cable cable(100, 100, 300, 100, &physics, nullptr);
  cable.setStartPos(100, 250);
  EXPECT_EQ(cable.getNode(0).getY(), 250);
  EXPECT_EQ(cable.getNode(1).getY(), 100);
  EXPECT_DOUBLE_EQ(cable.getCableDist(), 250.0);
}

// A rebuild finds a cable again when its ends lie exactly at a connection's two jack centres,
// in either order; the cable is then used again and belongs to the rebuild's jack.
TEST(CableTest, RebuildMarksFindCablesByTheirEnds) {
  struct Case {
    std::string name;
    int x1, y1, x2, y2;
    bool found;
  };
  const std::vector<Case> cases = {
      {"same ends", 100, 120, 300, 80, true},
      {"ends swapped", 300, 80, 100, 120, true},
      {"one end a pixel off", 100, 120, 301, 80, false},
      {"first end elsewhere", 100, 121, 300, 80, false},
      {"one end twice", 100, 120, 100, 120, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    int oldJack = 0;
    int newJack = 0;
    Cable cable(100, 120, 300, 80, &physics, &oldJack);
    cable.unused();
    ASSERT_TRUE(cable.isUnused());
    EXPECT_EQ(cable.isUsed(c.x1, c.y1, c.x2, c.y2, &newJack), c.found);
    EXPECT_EQ(cable.isUnused(), !c.found);
    EXPECT_EQ(cable.getData(), c.found ? &newJack : &oldJack);
  }
}

// The finger pushes a cable's middle away from the pointer; a finger switched off, or a cable
// that is immune (the one following a drag), is left alone.
TEST(CableTest, FingerPushesTheCableAside) {
  struct Case {
    std::string name;
    bool fingerActive;
    bool immune;
    bool pushed;
  };
  const std::vector<Case> cases = {
      {"finger on", true, false, true},
      {"finger off", false, false, false},
      {"immune cable", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    Physics untouched;
    Cable cable(100, 100, 300, 100, &physics, nullptr);
    Cable twin(100, 100, 300, 100, &untouched, nullptr);
    int64_t now = idleFor(cable, 1000000, 5000);
    idleFor(twin, 1000000, 5000);
    // The pointer 10 pixels above the middle, which rests 19 pixels low. Both cables have come
    // to rest: their set would wake the one the finger comes near; both are woken here, so that
    // they step alike.
    ASSERT_TRUE(cable.isResting());
    physics.setFingerX(200);
    physics.setFingerY(109);
    physics.setFingerActive(c.fingerActive);
    cable.setFingerImmunity(c.immune);
    cable.wake();
    twin.wake();
    for (int k = 0; k < 10; ++k, now += 50) {
      cable.idle(now);
      twin.idle(now);
    }
    const double pushedDown = cable.getNode(19).getY() - twin.getNode(19).getY();
    if (c.pushed) {
      EXPECT_GT(pushedDown, 2.0);
    } else {
      EXPECT_NEAR(pushedDown, 0.0, 1e-9);
    }
  }
}

TEST(CableTest, FlavourSetsTheColour) {
  struct Case {
    int flavour;
    CColor color;
  };
  const Case cases[] = {
      {1, {180, 32, 0, 255}}, {2, {235, 90, 0, 255}},    {3, {0, 150, 0, 255}},
      {4, {0, 200, 0, 255}},  {5, {180, 180, 180, 255}}, {7, {235, 90, 0, 255}},  // 7 keeps the colour
      {0, {235, 90, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flavour);
    Physics physics;
    Cable cable(100, 100, 300, 100, &physics, nullptr);
    cable.setFlavor(2);
    cable.setFlavor(c.flavour);
    EXPECT_EQ(cable.getFlavor(), c.flavour);
    EXPECT_EQ(cable.getStyle().getShade(255), c.color);
  }
}

using CableCrossingTest = KitFixture;

// Where two drawn cables cross, the one whose crossing part lies higher on its hump lies over the
// other (the depth sums of the deciding segments are 40, 89, 97 and 86 along a cable); of two as
// high the one made later; cables apart do not cross. Either cable tells the same.
TEST_F(CableCrossingTest, CrossingOrderFollowsTheHeightWhereCablesCross) {
  struct Ends {
    double x1, y1, x2, y2;
  };
  struct Case {
    std::string name;
    Ends a, b;  // a is made first
    int aOverB;
  };
  const Ends level{100, 100, 400, 100};
  const std::vector<Case> cases = {
      {"crossing the level cable's middle near the other's end", level, {250, 50, 250, 300}, 1},
      {"crossing near the level cable's end at the other's middle", level, {110, 0, 110, 200}, -1},
      {"apart", level, {100, 300, 200, 300}, 0},
      {"lying on each other: the later one over", level, level, -1},
      {"crossing at both middles: the later one over", level, {250, 0, 250, 200}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    Cable a(c.a.x1, c.a.y1, c.a.x2, c.a.y2, &physics, nullptr);
    Cable b(c.b.x1, c.b.y1, c.b.x2, c.b.y2, &physics, nullptr);
    COffscreenContext context(500, 400);
    a.draw(&context, CRect(0, 0, 500, 400));
    b.draw(&context, CRect(0, 0, 500, 400));
    EXPECT_EQ(a.crossingOrder(&b), c.aOverB);
    EXPECT_EQ(b.crossingOrder(&a), -c.aOverB);
  }
}

// Without ranks from a cable set, the cable made later lies in front; a higher rank lies in front
// whatever the order the cables were made in.
TEST(CableTest, FrontToBackByRankThenByTheOrderCablesWereMade) {
  Physics physics;
  Cable first(100, 100, 400, 100, &physics, nullptr);
  Cable second(100, 100, 400, 100, &physics, nullptr);
  EXPECT_LT(first.getSerial(), second.getSerial());
  EXPECT_TRUE(second.isInFrontOf(&first));
  EXPECT_FALSE(first.isInFrontOf(&second));
  EXPECT_FALSE(first.isInFrontOf(&first));
  first.setDrawingRank(1);
  EXPECT_TRUE(first.isInFrontOf(&second));
  EXPECT_FALSE(second.isInFrontOf(&first));
}

}  // namespace cable_test
