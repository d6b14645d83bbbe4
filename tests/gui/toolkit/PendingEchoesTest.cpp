/*
 * Exercises the hand-over of parameter echoes to the GUI thread. The tests feed values in through
 * echo or post, and the GUI interface fans them out to a receptor that logs one id=value line per
 * call. A value echoed on the GUI thread is logged at once, while one from another thread stays
 * pending until deliver runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/PendingEchoes.h"

namespace pending_echoes_test {

using Log = std::vector<std::string>;

class Receptor : public AParameterReceptor {
 public:
  explicit Receptor(Log& log) : log_(log) {}
  void setParameter(int id, float value) override {
    char line[32];
    std::snprintf(line, sizeof line, "%d=%g", id, value);
    log_.push_back(line);
  }
  void setHighlight(float) override {}

 private:
  Log& log_;
};

class PendingEchoesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only these ids have a listener, so an echo for another id would leave no line; 280 is the
    // last id of a set of 281.
    for (int id : {0, 63, 64, 200, 280}) gui.addParameterListener(id, &receptor);
  }
  void fromAnotherThread(int id, float value) {
    // Joined before returning, so the captured references stay valid and the echo is complete when
    // the test goes on.
    std::thread([&] { echoes.echo(gui, id, value); }).join();
  }

  Log log;
  Receptor receptor{log};
  GuiInterface gui;
  PendingEchoes echoes{281};
};

TEST_F(PendingEchoesTest, AnEchoOnTheGuiThreadFansOutAtOnce) {
  echoes.echo(gui, 63, 0.5f);
  EXPECT_EQ(log, (Log{"63=0.5"}));
  echoes.deliver(gui);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(PendingEchoesTest, EchoesFromOtherThreadsWaitForTheGuiThreadAndTheLastValueWins) {
  fromAnotherThread(64, 0.1f);
  fromAnotherThread(280, 0.2f);
  fromAnotherThread(64, 0.3f);
  fromAnotherThread(0, 0.0f);
  EXPECT_TRUE(log.empty());

  echoes.deliver(gui);
  // Delivery follows ascending ids, not arrival: 64 was echoed first yet comes second, and its 0.1
  // was replaced by 0.3. The zero for id 0 is a value like the others, not a sign of nothing
  // pending.
  EXPECT_EQ(log, (Log{"0=0", "64=0.3", "280=0.2"}));
  log.clear();
  echoes.deliver(gui);
  EXPECT_TRUE(log.empty());
}

TEST_F(PendingEchoesTest, IdsOutsideTheSetAreDropped) {
  EXPECT_FALSE(echoes.post(281, 1.0f));
  EXPECT_FALSE(echoes.post(-1, 1.0f));
  EXPECT_TRUE(echoes.post(200, 1.0f));
  echoes.deliver(gui);
  EXPECT_EQ(log, (Log{"200=1"}));
}

TEST_F(PendingEchoesTest, TheGuiThreadIsTheOneThatLastClaimedIt) {
  std::thread([&] {
    echoes.setGuiThread();
    echoes.echo(gui, 63, 1.0f);
  }).join();
  EXPECT_EQ(log, (Log{"63=1"}));
  EXPECT_FALSE(echoes.onGuiThread());
  echoes.echo(gui, 63, 0.0f);
  EXPECT_EQ(log.size(), 1u);
  echoes.setGuiThread();
  echoes.deliver(gui);
  EXPECT_EQ(log, (Log{"63=1", "63=0"}));
}

}  // namespace pending_echoes_test
