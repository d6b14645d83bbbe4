#include "gui/editor/CableNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/Physics.h"

namespace cable_node_test {

constexpr double kMass = 0.01;

Physics withoutFinger() {
  Physics physics;
  physics.setFingerActive(false);
  return physics;
}

// Links the nodes into a chain, first to last.
void chain(std::vector<CableNode*> nodes) {
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    nodes[i]->setNext(nodes[i + 1]);
    nodes[i + 1]->setPrec(nodes[i]);
  }
}

TEST(CableNodeTest, NormaliseGivesUnitVectorsAndZeroForVeryShortOnes) {
  struct Case {
    CableNode::vect in;
    CableNode::vect expected;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6, 0.8, 0}},
      {{0, -2, 0}, {0, -1, 0}},
      {{0, 0, 5}, {0, 0, 1}},
      {{2e-4, 0, 0}, {1, 0, 0}},
      {{9e-5, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
    CableNode::vect out{7, 7, 7};
    CableNode::normalise(c.in, out);
    EXPECT_NEAR(out.x, c.expected.x, 1e-12);
    EXPECT_NEAR(out.y, c.expected.y, 1e-12);
    EXPECT_NEAR(out.z, c.expected.z, 1e-12);
  }
}

// The bending term pushes the neighbours of a bent node toward the straight continuation of the
// chain; an end bends against a virtual neighbour one pixel below it.
TEST(CableNodeTest, BendingTermPushesTheNeighbours) {
  struct Case {
    std::string name;
    double b;
    bool withPrevious;
    double nextX, nextY;             // the middle node lies at (1, 0), the previous one at (0, 0)
    double prevForceX, prevForceY;   // expected accumulators after the middle node's initTorseur
    double nextForceX, nextForceY;
  };
  const std::vector<Case> cases = {
      {"right angle", 2.0, true, 1, 1, 0, -2, 2, 0},
      {"straight chain", 2.0, true, 2, 0, 0, 0, 0, 0},
      {"no coefficient", 0.0, true, 1, 1, 0, 0, 0, 0},
      {"an end bends against a virtual node below it", 2.0, false, 2, 0, 0, 0, 0, -2},
  };
  const Physics physics = withoutFinger();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CableNode previous(0, 0, 0, kMass, nullptr);
    CableNode middle(1, 0, 0, kMass, nullptr);
    CableNode next(c.nextX, c.nextY, 0, kMass, nullptr);
    if (c.withPrevious) chain({&previous, &middle, &next});
    else chain({&middle, &next});
    middle.setBendingCoefficient(c.b);
    middle.initTorseur(physics);
    EXPECT_NEAR(previous.getForceX(), c.prevForceX, 1e-12);
    EXPECT_NEAR(previous.getForceY(), c.prevForceY, 1e-12);
    EXPECT_NEAR(next.getForceX(), c.nextForceX, 1e-12);
    EXPECT_NEAR(next.getForceY(), c.nextForceY, 1e-12);
    EXPECT_EQ(middle.getForceX(), 0.0);
    EXPECT_EQ(middle.getForceY(), 0.0);
    // The position update empties the accumulator.
    next.moveB(physics);
    EXPECT_EQ(next.getForceX(), 0.0);
    EXPECT_EQ(next.getForceY(), 0.0);
  }
}

// One velocity update: springs to both neighbours, damping, gravity and the accumulated force,
// integrated with the time step; a pinned node neither accelerates nor reports a force.
TEST(CableNodeTest, VelocityUpdateSumsTheForces) {
  const Physics physics = withoutFinger();
  CableNode previous(0, 0, 0, kMass, nullptr);
  CableNode node(10, 4, 0, kMass, nullptr);
  CableNode next(30, 4, 0, kMass, nullptr);
  chain({&previous, &node, &next});
  // Spring 10: (-10 + 20) * 10 across, (-4 + 0) * 10 down; gravity 100 * 0.01.
  node.moveA(physics);
  EXPECT_NEAR(node.getLastForceX(), 100.0, 1e-9);
  EXPECT_NEAR(node.getLastForceY(), -40.0 + 1.0, 1e-9);
  EXPECT_NEAR(node.getVelocityX(), 100.0 / kMass * 0.01, 1e-9);
  EXPECT_NEAR(node.getVelocityY(), -39.0 / kMass * 0.01, 1e-9);
  // The second update sees the same positions and damps the velocity it gained.
  node.moveA(physics);
  EXPECT_NEAR(node.getLastForceX(), 100.0 - 0.04 * 100.0, 1e-9);
  node.moveB(physics);
  EXPECT_NEAR(node.getX(), 10 + 0.01 * node.getVelocityX(), 1e-9);

  previous.setMobile(false);
  previous.moveA(physics);
  previous.moveB(physics);
  EXPECT_EQ(previous.getLastForceX(), 0.0);
  EXPECT_EQ(previous.getLastForceY(), 0.0);
  EXPECT_EQ(previous.getX(), 0.0);
  EXPECT_EQ(previous.getY(), 0.0);

  // A node of (nearly) no mass has no inverse mass and never accelerates.
  CableNode weightless(5, 5, 0, 1e-30, nullptr);
  chain({&weightless, &next});
  weightless.moveA(physics);
  EXPECT_EQ(weightless.getVelocityX(), 0.0);
  EXPECT_EQ(weightless.getVelocityY(), 0.0);
}

// A velocity that only decays (no force left but damping) stops short of the denormal range,
// where arithmetic is slow.
TEST(CableNodeTest, DecayingVelocityNeverBecomesDenormal) {
  const Physics physics = withoutFinger();
  CableNode anchor(10, 0, 0, kMass, nullptr);
  CableNode node(0, 0, 0, kMass, nullptr);
  node.setNext(&anchor);
  node.moveA(physics);
  ASSERT_GT(node.getVelocityX(), 50.0);
  node.setNext(nullptr);
  // Damping alone takes 4% per update: 100 * 0.96^18000 would be about 1e-317, a denormal.
  for (int i = 0; i < 18000; ++i) node.moveA(physics);
  EXPECT_NE(std::fpclassify(node.getVelocityX()), FP_SUBNORMAL);
  EXPECT_LT(std::abs(node.getVelocityX()), 1e-60);
  EXPECT_NE(std::fpclassify(node.getX()), FP_SUBNORMAL);
}

// The finger pushes a node away from the pointer, with a force that falls from its strength at
// the centre to 0 at its radius; it sees the node in perspective, shifted away from the
// perspective centre by depth × factor.
TEST(CableNodeTest, FingerPushesAwayFromThePointerInPerspective) {
  struct Case {
    std::string name;
    double pers;
    double fingerX, fingerY;
    double pushX, pushY;  // expected finger force on the node at (500, 400), depth 50
  };
  const double s10 = (1.0 - 10.0 / 50.0) * 30.0;
  const double s5 = (1.0 - 5.0 / 50.0) * 30.0;
  const std::vector<Case> cases = {
      {"pointer above pushes down", 0.0, 500, 390, 0, s10},
      {"pointer to the right pushes left", 0.0, 510, 400, -s10, 0},
      {"pointer at the radius does nothing", 0.0, 550, 400, 0, 0},
      {"pointer on the node does nothing", 0.0, 500, 400, 0, 0},
      {"perspective: the node is seen 5 pixels lower", 0.001, 500, 400, 0, s5},
      {"perspective: pointer on the seen node does nothing", 0.001, 500, 405, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics physics;
    physics.setPers(c.pers);
    physics.setPersX(500);
    physics.setPersY(300);
    physics.setFingerX(c.fingerX);
    physics.setFingerY(c.fingerY);
    Cable owner(0, 0, 10, 0, &physics, nullptr);
    CableNode node(500, 400, 50, kMass, &owner);
    node.moveA(physics);
    const double gravity = 100.0 * kMass;
    EXPECT_NEAR(node.getLastForceX(), c.pushX, 1e-9);
    EXPECT_NEAR(node.getLastForceY(), gravity + c.pushY, 1e-9);
  }
}

}  // namespace cable_node_test
