/*
 * Checks which engine output each cable value puts on an input, and which connect and disconnect
 * calls this takes. Each test drives the cables object, then reads the result back from the
 * recording engine: the output now on an input, the log of patches, or the count of refused
 * connections. Calls within a test build on the connections left by earlier ones, so their order
 * matters.
 */
#include "plugin/CableConnexions.h"

#include <gtest/gtest.h>

#include <limits>

#include "RecordingEngine.h"

namespace cable_connexions_test {

using Patch = RecordingEngine::Patch;

class CableConnexionsTest : public ::testing::Test {
 protected:
  // Declared before cables, which is built with a reference to it: members are constructed in
  // declaration order.
  RecordingEngine engine;
  CableConnexions cables{engine};
};

// Fractions are cut toward zero, so 5.7 gives 5 and -0.5 gives output 0, not the default. Only -2
// means bypass; NaN, infinities and values outside the outputs fall back to -1, the default.
// Outputs 4, 9 and 14 are turned down on ordinary inputs, yet 9 is accepted on input 5.
TEST_F(CableConnexionsTest, CableValueNamesAnOutputBypassOrDefault) {
  struct Case {
    float value;
    int64_t input;
    int64_t source;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {5.7f, 0, 5},  {-0.5f, 0, 0},   {-2.5f, 0, -2}, {-2.0f, 0, -2}, {-3.0f, 0, -1},  {-1.0f, 0, -1},
      {62.0f, 0, 62}, {62.9f, 0, 62}, {63.0f, 0, -1}, {1e9f, 0, -1},  {-1e9f, 0, -1},  {nan, 0, -1},
      {9.0f, 0, -1}, {4.0f, 23, -1},  {14.0f, 40, -1}, {9.0f, 5, 9},  {std::numeric_limits<float>::infinity(), 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CableConnexions::source(c.value, c.input), c.source) << c.value;
}

TEST_F(CableConnexionsTest, DefaultBypassAndCableOnOneInput) {
  cables.GestionConnection(-1.0f, 1.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), 54);
  cables.GestionConnection(-2.0f, 1.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), -1);
  cables.GestionConnection(-1.0f, 1.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), 54);
  cables.GestionConnection(27.0f, 1.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), 27);
  cables.GestionConnection(-3.0f, 1.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), 54);
  EXPECT_EQ(engine.refusedConnections(), 0);
  // Going from 54 to 27 logs a disconnect first, then the connect; an empty input is connected
  // directly.
  const std::vector<Patch> expected{
      {Patch::Connect, 0, 54},   {Patch::Disconnect, 0, -1}, {Patch::Connect, 0, 54},
      {Patch::Disconnect, 0, -1}, {Patch::Connect, 0, 27},   {Patch::Disconnect, 0, -1},
      {Patch::Connect, 0, 54}};
  EXPECT_EQ(engine.patches(), expected);
}

TEST_F(CableConnexionsTest, NothingHappensWhenTheInputIsAlreadyRight) {
  cables.GestionConnection(12.0f, 1.0f, 3);
  // Empties the log, so that only the calls below can fill it; 12.3 still means output 12.
  engine.clear();
  cables.GestionConnection(12.3f, 0.5f, 3);
  cables.GestionConnection(-1.0f, 1.0f, 4);  // input 4 has no default and no cable
  cables.GestionConnection(-2.0f, 1.0f, 4);
  EXPECT_TRUE(engine.patches().empty());
}

// On an empty input a zero level logs no patch at all, while on a connected one it removes the
// cable, as the last call shows.
TEST_F(CableConnexionsTest, ZeroLevelKeepsTheInputUnconnected) {
  cables.GestionConnection(27.0f, 0.0f, 0);
  cables.GestionConnection(-1.0f, 0.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), -1);
  EXPECT_TRUE(engine.patches().empty());
  cables.GestionConnection(27.0f, std::numeric_limits<float>::quiet_NaN(), 0);  // NaN counts as non-zero
  EXPECT_EQ(engine.connectedOutput(0), 27);
  cables.GestionConnection(27.0f, 0.0f, 0);
  EXPECT_EQ(engine.connectedOutput(0), -1);
}

// From a choice of 0.5 up, input 27 takes 57 whatever the common cable says, and input 26 uses 57
// as its default. Below that, both fall back on the common cable, whose own default is 28. The
// adsr cable, bypass included, overrides input 26 alone: 0, -2, 30 gives -1 and 30.
TEST_F(CableConnexionsTest, EnvelopeTriggerRule) {
  struct Case {
    float choice, adsr, common;
    int64_t input26, input27;
  };
  const Case cases[] = {
      {1.0f, -1.0f, -1.0f, 57, 57},  {1.0f, -1.0f, 30.0f, 57, 57}, {1.0f, 30.0f, -1.0f, 30, 57},
      {1.0f, -2.0f, 30.0f, -1, 57},  {0.0f, -1.0f, -1.0f, 28, 28}, {0.0f, -1.0f, -2.0f, -1, -1},
      {0.0f, 30.0f, -2.0f, 30, -1},  {0.0f, -1.0f, 30.0f, 30, 30}, {0.0f, 31.0f, 30.0f, 31, 30},
      {0.0f, -2.0f, 30.0f, -1, 30},  {0.49f, -1.0f, 44.0f, 44, 44}, {0.5f, -1.0f, 44.0f, 57, 57},
  };
  for (const Case& c : cases) {
    cables.envelopeTriggers(c.choice, c.adsr, c.common);
    EXPECT_EQ(engine.connectedOutput(26), c.input26) << c.choice << " " << c.adsr << " " << c.common;
    EXPECT_EQ(engine.connectedOutput(27), c.input27) << c.choice << " " << c.adsr << " " << c.common;
  }
  EXPECT_EQ(engine.refusedConnections(), 0);
}

// A bypass of -2 does not count as a cable: with -2 and -1 the clock input is cut even though its
// own cable names 48.
TEST_F(CableConnexionsTest, SwitchClockOnlyWithACableIntoAOrB) {
  cables.switchClock(-1.0f, -1.0f, -1.0f);
  EXPECT_EQ(engine.connectedOutput(46), -1);
  cables.switchClock(12.0f, -1.0f, -1.0f);
  EXPECT_EQ(engine.connectedOutput(46), 28);
  cables.switchClock(-2.0f, 3.0f, 48.0f);
  EXPECT_EQ(engine.connectedOutput(46), 48);
  cables.switchClock(-2.0f, -1.0f, 48.0f);
  EXPECT_EQ(engine.connectedOutput(46), -1);
}

TEST_F(CableConnexionsTest, SwitchConnectionsOfSyncAndKeyboardRepeat) {
  cables.oscillator1Sync(true);
  EXPECT_EQ(engine.connectedOutput(5), 9);
  cables.oscillator1Sync(false);
  EXPECT_EQ(engine.connectedOutput(5), -1);
  for (float repeat : {0.0f, 0.3f, 0.7f, 1.0f}) {
    cables.keyboardRepeat(repeat);
    EXPECT_EQ(engine.connectedOutput(69), 42) << repeat;
  }
  // The middle position starts at exactly one third and still holds at 0.66; 0.3 and 0.7 lie
  // outside it.
  for (float repeat : {1.0f / 3.0f, 0.5f, 0.66f}) {
    cables.keyboardRepeat(repeat);
    EXPECT_EQ(engine.connectedOutput(69), -1) << repeat;
  }
}

}  // namespace cable_connexions_test
