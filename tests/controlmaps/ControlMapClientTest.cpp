/*
 * Checks how moved controls become parameter values, how bindings are learnt, and how named
 * configurations are created, shared and removed. The fixture initialises the shared repository in
 * a temporary folder before each test, and clients reach it without being handed it. Work comes in
 * two stages: processControl sets a target that processMapping approaches one step per call, and
 * learn raises a request that handleAssignmentRequest carries out. A RecordingHandler keeps the
 * parameter and value pairs that come out.
 */
#include "controlmaps/ControlMapClient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controlmaps/ControlMapAlreadyExists.h"
#include "controlmaps/ControlMapInvalidName.h"
#include "controlmaps/ControlMapNotFound.h"
#include "controlmaps/ControlMapRepository.h"
#include "controlmaps/ControlManager.h"
#include "controlmaps/ControlSmoothing.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace control_map_client_test {
class ControlMapClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(repository->init(folder.file("control"))); }

  // Selects a fresh configuration holding parameter bound to (type, id) with a range.
  void bind(ControlMapClient& client, Type type, int id, int parameter, float min, float max) {
    // create also selects the new map. setMin and setMax act on the learnt parameter's current
    // binding, so assign and setLearntParameter have to come first.
    client.create("test");
    client.assign(type, id, parameter);
    client.setLearntParameter(parameter);
    client.setMin(min);
    client.setMax(max);
  }

  // Declared before repository, so it is destroyed after the fixture's reference to the repository
  // is released.
  TempFolder folder;
  std::shared_ptr<ControlMapRepository> repository = ControlMapRepository::acquire();
};

class NullListener : public MidiNRPNListener {
 public:
  void receivedNRPN(int, int) override {}
  void receivedPitchBendRange(int) override {}
};

TEST_F(ControlMapClientTest, JumpGlidesFastThenSlowAndSnapsToTheTarget) {
  ControlMapClient client;
  bind(client, Type::cc, 7, 3, 0.0f, 1.0f);
  client.processControl(Type::cc, 7, 1.0f);
  RecordingHandler handler;
  float previous = 0.0f;
  int fastSteps = 0;
  for (int block = 0; block < 2000; ++block) {
    const size_t before = handler.calls.size();
    client.processMapping(handler);
    // A call that reports nothing means the glide has ended; 2000 only bounds the loop.
    if (handler.calls.size() == before) break;
    ASSERT_EQ(handler.calls.size(), before + 1);  // one step per call
    const float value = handler.calls.back().second;
    // The last step jumps to the target instead of covering a share, so it skips the share check
    // and previous keeps the value before the jump.
    if (value == 1.0f) break;
    // Each step covers a fixed share of what remains: 2.24 % while more than 0.05 remains.
    const float remaining = 1.0f - previous;
    // From 0 the first step reaches about 0.0224 and the second 0.0224 + 0.9776 x 0.0224, about
    // 0.0443.
    const float share = (value - previous) / remaining;
    const bool fast = remaining > ControlSmoothing::kSmoothingCoeffThreshold;
    EXPECT_NEAR(share, fast ? 0.0224206f : 0.0028305f, 2e-5f) << block;
    fastSteps += fast ? 1 : 0;
    previous = value;
  }
  ASSERT_FALSE(handler.calls.empty());
  EXPECT_EQ(handler.calls.back().second, 1.0f);
  EXPECT_GE(1.0f - previous, 0.0f);
  // One more slow step from the last value before the jump would leave less than 0.005, which is
  // the condition for taking the target at once.
  EXPECT_LT(1.0f - previous - (1.0f - previous) * ControlSmoothing::sSmoothingCoeffSlow, 0.005f);
  // The fast phase ends once 0.05 or less remains; the slow one once less than 0.005 would.
  const double fast = std::ceil(std::log(0.05) / std::log(1.0 - ControlSmoothing::sSmoothingCoeffFast));
  const double left = std::pow(1.0 - ControlSmoothing::sSmoothingCoeffFast, fast);
  const double slow = std::ceil(std::log(0.005 / left) / std::log(1.0 - ControlSmoothing::sSmoothingCoeffSlow));
  EXPECT_NEAR(fastSteps, fast, 1);
  EXPECT_NEAR(static_cast<double>(handler.calls.size()), fast + slow, 1);
  // At rest: no further calls.
  const size_t done = handler.calls.size();
  client.processMapping(handler);
  EXPECT_EQ(handler.calls.size(), done);
}

// The whole move of 0.004 is below the 0.005 at which a glide ends, so the first call delivers the
// target and the second reports nothing.
TEST_F(ControlMapClientTest, SmallMoveTakesTheTargetInOneStep) {
  ControlMapClient client;
  bind(client, Type::cc, 7, 3, 0.0f, 0.004f);
  client.processControl(Type::cc, 7, 1.0f);
  RecordingHandler handler;
  client.processMapping(handler);
  client.processMapping(handler);
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0], (std::pair<int, float>{3, 0.004f}));
}

TEST_F(ControlMapClientTest, ControllerAndNrpnMoveTheParameterWithinItsRange) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> controllers;
    Type type;
    int id;
    float min, max, value;
  };
  // value is the control's position from 0 to 1. The targets are 0.2 + 0.4 x 1 = 0.6, 0.9 - 0.6 x
  // 0 = 0.9 and 0.25 + 0.5 x 100/127, about 0.644. NRPN 1/2 is number 1 x 128 + 2 = 130, bound
  // here under id 258.
  const Case cases[] = {
      {"controller 74 at 127", {{74, 127}}, Type::cc, 74, 0.2f, 0.6f, 1.0f},
      {"controller 74 at 0, reversed range", {{74, 0}}, Type::cc, 74, 0.9f, 0.3f, 0.0f},
      {"NRPN 1/2 at 100", {{99, 1}, {98, 2}, {6, 100}}, Type::nrpn, 128 + 130, 0.25f, 0.75f, 100.0f / 127.0f},
  };
  for (const auto& c : cases) {
    struct Listener : NullListener {
      ControlManager* manager = nullptr;
      // Hands the decoded NRPN back to the manager, which is how it reaches the mapping in this
      // test.
      void receivedNRPN(int number, int value) override { manager->handleNRPN(number, value); }
    } listener;
    RecordingHandler handler;
    ControlManager manager(&listener, handler);
    // The manager needs the listener at construction, so the pointer back is set afterwards,
    // before the first message is sent.
    listener.manager = &manager;
    bind(manager.getClient(), c.type, c.id, 40, c.min, c.max);
    // A message the NRPN handling declines, such as controller 74, goes on as a plain controller.
    for (const auto& [number, value] : c.controllers)
      if (!manager.handleNRPNCtrlMessage(number, value)) manager.handleController(number, value);
    // Well above the roughly 940 steps of a full glide from 0 to 1, so the last recorded value is
    // the target.
    for (int block = 0; block < 2000; ++block) manager.applyMapping();
    ASSERT_FALSE(handler.calls.empty()) << c.what;
    const float target = c.min + (c.max - c.min) * c.value;
    EXPECT_FLOAT_EQ(handler.calls.back().second, target) << c.what;
    // A glide from rest at 0 towards the target: never past it.
    for (const auto& [parameter, value] : handler.calls) {
      EXPECT_EQ(parameter, 40);
      EXPECT_LE(std::fabs(value), std::fabs(target) + 1e-6f) << c.what;
    }
  }
}

TEST_F(ControlMapClientTest, ManagerReportsTheSelectedAndDefaultIds) {
  NullListener listener;
  RecordingHandler handler;
  ControlManager manager(&listener, handler);
  EXPECT_EQ(manager.getSelectedMapId(), -1);
  EXPECT_EQ(manager.getDefaultMapId(), -1);
  manager.getClient().create("A");
  manager.getClient().create("B");
  const int idA = repository->get("A")->getId();
  manager.selectMap(idA);
  EXPECT_EQ(manager.getSelectedMapId(), idA);
  manager.selectMap(99);
  EXPECT_EQ(manager.getSelectedMapId(), -1);  // the empty map
  // Set on the repository, not through the manager, which reads the shared default.
  repository->setDefault("B");
  EXPECT_EQ(manager.getDefaultMapId(), repository->get("B")->getId());
}

TEST_F(ControlMapClientTest, LearnBindsTheMovedControlAtTheNextIdle) {
  ControlMapClient client;
  client.create("learn");
  client.setLearnMode(true);
  client.setLearntParameter(12);
  client.learn(Type::cc, 7, 0.5f);
  client.learn(Type::cc, 7, 0.6f);  // same control: nothing more
  const auto map = client.getCurrentMap();
  EXPECT_FALSE(map->isMapped(12));  // not before the idle
  client.handleAssignmentRequest();
  EXPECT_TRUE(map->hasEntry(Type::cc, 7, 12));

  // The value that raised the request is not applied; the next one is.
  RecordingHandler handler;
  client.processMapping(handler);
  EXPECT_TRUE(handler.calls.empty());
  client.processControl(Type::cc, 7, 1.0f);
  client.processMapping(handler);
  EXPECT_EQ(handler.calls.size(), 1u);

  // Already bound to the moved control: no request.
  client.setLearntParameter(12);
  client.learn(Type::cc, 7, 0.2f);
  // With -1 no parameter waits for a control, so moving controller 11 raises no request and the
  // idle leaves the map as it was.
  client.setLearntParameter(-1);
  client.learn(Type::cc, 11, 0.2f);
  client.handleAssignmentRequest();
  EXPECT_EQ(client.getControlId(12), 7);
  EXPECT_TRUE(map->getEntries(Type::cc, 11).empty());
}

TEST_F(ControlMapClientTest, TwoControlsMovedBeforeTheIdleLeaveTheLastOne) {
  ControlMapClient client;
  client.create("learn");
  client.setLearnMode(true);
  client.setLearntParameter(13);
  client.learn(Type::cc, 7, 0.5f);
  // A newer request replaces one that has not been carried out yet, so only controller 10 gets
  // bound.
  client.learn(Type::cc, 10, 0.7f);
  client.handleAssignmentRequest();
  const auto map = client.getCurrentMap();
  EXPECT_TRUE(map->hasEntry(Type::cc, 10, 13));
  EXPECT_TRUE(map->getEntries(Type::cc, 7).empty());
}

// Before create or load, the current map is null: setters do nothing, getters return -1,
// Type::none or the range 0..1, and remove and save return quietly. This differs from the empty
// map selected by an unknown id, on which remove throws.
TEST_F(ControlMapClientTest, NoSelectedMapDoesNothing) {
  ControlMapClient client;
  client.setLearnMode(true);
  client.setLearntParameter(5);
  EXPECT_EQ(client.getLearntParameter(), -1);
  client.assign(Type::cc, 1, 5);
  client.learn(Type::cc, 1, 1.0f);
  EXPECT_EQ(client.getControlId(5), -1);
  EXPECT_EQ(client.getControlType(5), Type::none);
  EXPECT_FLOAT_EQ(client.getMin(Type::cc, 1, 5), 0.0f);
  EXPECT_FLOAT_EQ(client.getMax(Type::cc, 1, 5), 1.0f);
  EXPECT_EQ(client.getCurrentMap(), nullptr);
  client.remove();
  client.save();
}

TEST_F(ControlMapClientTest, RangesGoToTheLearntBindingOrToTheDefaultRange) {
  ControlMapClient client;
  client.create("r");
  client.setLearntParameter(8);
  // Parameter 8 has no binding yet, so this sets its default range, read back with Type::none and
  // id -1.
  client.setMin(0.2f);
  EXPECT_FLOAT_EQ(client.getMin(Type::none, -1, 8), 0.2f);
  client.assign(Type::cc, 3, 8);
  EXPECT_FLOAT_EQ(client.getMin(Type::cc, 3, 8), 0.0f);  // new bindings start at 0..1
  client.setMax(0.4f);
  EXPECT_FLOAT_EQ(client.getMax(Type::cc, 3, 8), 0.4f);
  // Once the binding is gone, moving controller 3 below no longer reaches the parameter.
  client.clear(8);
  EXPECT_EQ(client.getControlType(8), Type::none);
  RecordingHandler handler;
  client.processControl(Type::cc, 3, 1.0f);
  client.processMapping(handler);
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(ControlMapClientTest, ConfigurationsAreCreatedDuplicatedAndRemoved) {
  ControlMapClient client;
  // Without a selected map, duplicate still creates the named configuration and selects it.
  client.duplicate("copy of nothing");
  EXPECT_TRUE(repository->exists("copy of nothing"));
  EXPECT_EQ(client.getCurrentMap()->getName(), "copy of nothing");

  client.create("A");
  client.assign(Type::cc, 1, 1);
  client.duplicate("A2");
  EXPECT_TRUE(repository->get("A2")->hasEntry(Type::cc, 1, 1));
  EXPECT_NE(repository->get("A2")->getId(), repository->get("A")->getId());
  EXPECT_THROW(client.duplicate("A"), ControlMapAlreadyExists);
  // A refused duplicate must leave the selection where it was.
  EXPECT_EQ(client.getCurrentMap()->getName(), "A2");
  EXPECT_THROW(client.create("../A"), ControlMapInvalidName);
  EXPECT_THROW(client.duplicate(""), ControlMapInvalidName);

  client.create("A2");  // an existing name is emptied
  EXPECT_FALSE(repository->get("A2")->isMapped(1));
  // These are "copy of nothing", A and A2; refused names and the second create of A2 add none.
  EXPECT_EQ(client.getConfigCount(), 3);

  repository->setDefault("A");
  // Removing the selected configuration falls back to the default, which was set to A just above.
  client.remove();
  EXPECT_FALSE(repository->exists("A2"));
  EXPECT_EQ(client.getCurrentMap()->getName(), "A");
  EXPECT_TRUE(client.isCurrent(*repository->get("A")));

  // An unknown id selects the shared empty map instead of null; that map cannot be removed, so the
  // count stays at 2.
  client.load(-5);
  EXPECT_EQ(client.getCurrentMap(), ControlMapRepository::getEmptyMap());
  EXPECT_THROW(client.remove(), ControlMapNotFound);
  EXPECT_EQ(client.getConfigCount(), 2);
}

TEST_F(ControlMapClientTest, ClientsShareTheSelectedMap) {
  ControlMapClient first;
  ControlMapClient second;
  first.create("shared");
  // Loading by name yields the map the first client edits, not a copy, so its later assignment
  // shows up here.
  second.load("shared");
  first.assign(Type::cc, 20, 2);
  EXPECT_EQ(second.getControlId(2), 20);
  // Removed by one client, still valid for the other.
  first.remove();
  EXPECT_EQ(second.getControlId(2), 20);
}
}  // namespace control_map_client_test
